// The answers of the automation channel against a browser object without a window.
#include "browser/AutomationDispatcher.h"
#include "browser/AutomationProtocol.h"

#include "support/RecordingBrowser.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using browser::automation::AutomationDispatcher;
using testsupport::RecordingBrowser;

struct RequestRow {
    const char* name;
    const char* request;
    const char* answer;
    const char* call;  // what the browser object was asked, "" for nothing
};

void PrintTo(const RequestRow& row, std::ostream* out) { *out << row.name; }

class Requests : public ::testing::TestWithParam<RequestRow> {};

TEST_P(Requests, AnswerAsPinned) {
    const RequestRow& row = GetParam();
    auto browser = platform::MakeComObject<RecordingBrowser>();
    AutomationDispatcher dispatcher(
        browser.Get(), [](HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd) == 7; });
    EXPECT_EQ(dispatcher.Answer(row.request), QByteArray(row.answer));
    if (row.call[0] == '\0') {
        EXPECT_TRUE(browser->calls.empty());
    } else {
        ASSERT_EQ(browser->calls.size(), 1u);
        EXPECT_EQ(browser->calls.front(), row.call);
    }
}

const RequestRow kRows[] = {
    {"Visible", "get_Visible", "OK 0", "get_Visible"},
    {"Show", "put_Visible 1", "OK", "put_Visible 1"},
    {"BadVisible", "put_Visible 2", "ERR 80070057", ""},
    {"Handle", "get_HWND", "OK 4242", "get_HWND"},
    {"LiveWindow", "IsWindow 7", "OK 1", ""},
    {"GoneWindow", "IsWindow 8", "OK 0", ""},
    {"BadWindow", "IsWindow x", "ERR 80070057", ""},
    {"Home", "GoHome", "OK", "GoHome"},
    {"Location", "get_LocationURL", "OK about:blank", "get_LocationURL"},
    {"Quit", "Quit", "OK", "Quit"},
    {"NavigateWeb", "Navigate http://www.example.com/", "OK", "Navigate http://www.example.com/"},
    {"NavigateBareHost", "Navigate www.example.com", "OK", "Navigate www.example.com"},
    {"NavigateFile", "Navigate file:///tmp/a.html", "OK", "Navigate file:///tmp/a.html"},
    {"NavigateBlank", "Navigate about:blank", "OK", "Navigate about:blank"},
    {"NavigateNothing", "Navigate", "ERR 80070057", ""},
    // One request used to crash the whole browser.
    {"NavigateBrowserCrash", "Navigate chrome://inducebrowsercrashforrealz", "ERR 80070005", ""},
    {"NavigateKill", "Navigate chrome://kill", "ERR 80070005", ""},
    {"NavigateEnginePage", "Navigate chrome://gpu", "ERR 80070005", ""},
    {"NavigateScript", "Navigate javascript:alert(1)", "ERR 80070005", ""},
    {"NavigateViewSource", "Navigate view-source:chrome://crash", "ERR 80070005", ""},
    {"Unknown", "Frobnicate", "ERR 80004001", ""},
    {"Empty", "", "ERR 80004001", ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, Requests, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AutomationDispatcher, WithoutABrowserOnlyIsWindowAnswers) {
    AutomationDispatcher dispatcher(nullptr, nullptr);
    EXPECT_EQ(dispatcher.Answer("IsWindow 7"), QByteArray("OK 0"));
    EXPECT_EQ(dispatcher.Answer("GoHome"), QByteArray("ERR 80004005"));
}

// The fuzz target found it: a NUL cut the address the browser object read short of the
// one the rule had checked.
TEST(AutomationDispatcher, AnAddressHoldingANulIsRefused) {
    auto browser = platform::MakeComObject<RecordingBrowser>();
    AutomationDispatcher dispatcher(browser.Get(), nullptr);
    EXPECT_EQ(dispatcher.Answer(QByteArray("Navigate http://\0a.example/", 27)),
              QByteArray("ERR 80070057"));
    EXPECT_EQ(dispatcher.Answer(QByteArray("Navigate http://a.example/\0chrome://kill", 40)),
              QByteArray("ERR 80070057"));
    EXPECT_TRUE(browser->calls.empty());
}

TEST(AutomationDispatcher, ALocationWithALineEndIsNoAnswer) {
    auto browser = platform::MakeComObject<RecordingBrowser>();
    browser->location = "http://a.example/\nOK 1";
    AutomationDispatcher dispatcher(browser.Get(), nullptr);
    EXPECT_EQ(dispatcher.Answer("get_LocationURL"), QByteArray("ERR 80004005"));
}

// The client's reading of the answers, including the ones that are none.
TEST(AutomationAnswers, ParseAsWritten) {
    using browser::automation::ParseAnswer;
    QByteArray value = "untouched";
    EXPECT_EQ(ParseAnswer("OK", &value), S_OK);
    EXPECT_EQ(value, QByteArray());
    EXPECT_EQ(ParseAnswer("OK http://a.example/ b", &value), S_OK);
    EXPECT_EQ(value, QByteArray("http://a.example/ b"));
    EXPECT_EQ(ParseAnswer("ERR 80070005", &value), E_ACCESSDENIED);
    EXPECT_EQ(ParseAnswer("ERR 80004001"), E_NOTIMPL);
    // An "error" code that is no failure would read as success; garbage reads as failure.
    EXPECT_EQ(ParseAnswer("ERR 0"), E_FAIL);
    EXPECT_EQ(ParseAnswer("ERR 1"), E_FAIL);
    EXPECT_EQ(ParseAnswer("ERR"), E_FAIL);
    EXPECT_EQ(ParseAnswer("ERR 8007000G"), E_FAIL);
    EXPECT_EQ(ParseAnswer("ERR 180070005"), E_FAIL);
    EXPECT_EQ(ParseAnswer("OKAY"), E_FAIL);
    EXPECT_EQ(ParseAnswer(""), E_FAIL);
    EXPECT_EQ(ParseAnswer(browser::automation::ErrorAnswer(E_INVALIDARG)), E_INVALIDARG);
    EXPECT_EQ(ParseAnswer(browser::automation::OkAnswer("x"), &value), S_OK);
    EXPECT_EQ(value, QByteArray("x"));
}

}  // namespace
