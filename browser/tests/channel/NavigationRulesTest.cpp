// Which addresses the browser opens on whose behalf: the engine's debug pages for no one,
// and for other programs and the home page only web pages, files and about:blank.
#include "browser/NavigationRules.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct AddressRow {
    const char* name;
    const char* text;  // as typed, sent or stored
    bool debug;        // refused for every load the browser starts
    bool forOthers;    // opened for another program and as the home page
};

void PrintTo(const AddressRow& row, std::ostream* out) { *out << row.name; }

class AddressRules : public ::testing::TestWithParam<AddressRow> {};

TEST_P(AddressRules, DecideAsPinned) {
    const AddressRow& row = GetParam();
    const QUrl url = browser::UrlFromText(QString::fromUtf8(row.text));
    EXPECT_EQ(browser::IsEngineDebugUrl(url), row.debug) << url.toString().toStdString();
    EXPECT_EQ(browser::IsOpenableForOthers(url), row.forOthers) << url.toString().toStdString();
}

const AddressRow kRows[] = {
    // What other programs and the home page may open.
    {"Http", "http://www.example.com/a.html", false, true},
    {"Https", "https://www.example.com/", false, true},
    {"BareHostIsHttp", "www.example.com", false, true},
    {"File", "file:///home/u/page.html", false, true},
    {"AboutBlank", "about:blank", false, true},
    {"AboutBlankCapitals", "ABOUT:BLANK", false, true},
    // Engine pages a person may type, but no other program may open.
    {"EngineGpuPage", "chrome://gpu", false, false},
    {"EngineQtPage", "chrome://qt", false, false},
    {"AboutSrcdoc", "about:srcdoc", false, false},
    {"Javascript", "javascript:alert(1)", false, false},
    {"Data", "data:text/html,<b>hi</b>", false, false},
    {"ViewSourceOfWeb", "view-source:http://www.example.com/", false, false},
    {"Ftp", "ftp://ftp.example.com/", false, false},
    {"HttpWithoutHost", "http://", false, false},
    // The engine's crash, hang and kill pages, however written.
    {"BrowserCrash", "chrome://inducebrowsercrashforrealz", true, false},
    {"BrowserCrashWithSlash", "chrome://inducebrowsercrashforrealz/", true, false},
    {"Crash", "chrome://crash", true, false},
    {"CrashCapitals", "CHROME://CRASH/", true, false},
    {"CrashEscaped", "chrome://cr%61sh", true, false},
    {"CrashTrailingDot", "chrome://crash.", true, false},
    {"CrashWithoutSlashes", "chrome:crash", true, false},
    {"CrashThreeSlashes", "chrome:///crash", true, false},
    {"CrashAfterUserInfo", "chrome://x@crash/", true, false},
    {"CrashWithPort", "chrome://crash:80/", true, false},
    {"CrashRust", "chrome://crash/rust", true, false},
    {"CrashBlanks", "  chrome://crash  ", true, false},
    {"Kill", "chrome://kill", true, false},
    {"Hang", "chrome://hang", true, false},
    {"ShortHang", "chrome://shorthang", true, false},
    {"GpuCrash", "chrome://gpucrash", true, false},
    {"GpuHang", "chrome://gpuhang", true, false},
    {"GpuClean", "chrome://gpuclean", true, false},
    {"MemoryExhaust", "chrome://memory-exhaust", true, false},
    {"Dcheck", "chrome://inducebrowserdcheckforrealz", true, false},
    {"UiThreadHang", "chrome://uithreadhang", true, false},
    {"UnknownCrashName", "chrome://newcrashpage", true, false},
    {"ViewSourceOfCrash", "view-source:chrome://kill", true, false},
    {"ViewSourceTwice", "view-source:view-source:chrome://crash", true, false},
    {"AboutCrash", "about:crash", true, false},
    {"AboutKillCapitals", "about:KILL", true, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, AddressRules, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
