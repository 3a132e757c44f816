// The request filter as the request layer meets it: the namespace registration, the factory's
// CreateInstance rules and Start's decision against the page hosts of every window.
#include "filter/ClassIds.h"
#include "filter/Main.h"
#include "support/FilterHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::ComPtr;
using testsupport::FilterHarness;
using testsupport::Outcome;
using testsupport::OutcomeName;
using testsupport::SettingsFile;
using testsupport::StartRequest;

// Sends scripted requests to the filter's protocol object and checks each outcome against the
// pages the scripted browser windows show. The fixture stores the settings, then opens a window,
// then takes the protocol from the harness, so requests run under known settings. Tests change the
// page through the browsers and send URLs through the protocol; the two meet inside the filter,
// because a request names no window. The factory and the remaining protocol methods are called
// directly to pin down their return codes.
constexpr DWORD kDirect = BINDF_DIRECT_READ | BINDF_ASYNCHRONOUS;
constexpr DWORD kNotDirect = BINDF_ASYNCHRONOUS | BINDF_PULLDATA;

class RequestFilterTest : public ::testing::Test {
protected:
    // Has to run before first_ or protocol_ is used, as both are null until then. The settings are
    // stored ahead of OpenWindow so that the window starts under them. The return type must stay
    // void, since gtest's ASSERT macros leave the function with a plain return.
    void Start(SettingsFile& settings) {
        ASSERT_TRUE(harness_.Store(settings));
        first_ = harness_.OpenWindow();
        protocol_ = harness_.Protocol();
        ASSERT_TRUE(protocol_);
    }
    void StartDefault() {
        SettingsFile settings;
        settings.Banners(true);
        Start(settings);
    }
    Outcome Request(const char* url, DWORD bindFlags = kDirect, DWORD piFlags = 0) {
        return StartRequest(protocol_.Get(), url, bindFlags, piFlags).outcome;
    }

    // Declared first and therefore destroyed last: the browser and protocol pointers below drop
    // their references while the harness still exists.
    FilterHarness harness_;
    ComPtr<testsupport::ScriptedBrowser> first_;
    ComPtr<IInternetProtocol> protocol_;
};

TEST_F(RequestFilterTest, RegistersTheFilterForHttpOnly) {
    StartDefault();
    const auto calls = harness_.host.Session()->Calls();
    // One registration is expected, for http. Start still judges https URLs that are passed to it
    // directly, as the case ForeignHttps shows.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, testsupport::ScriptedInternetSession::Call::Kind::Register);
    EXPECT_EQ(calls[0].ns, "http");
    EXPECT_EQ(calls[0].clsid, filter::CLSID_Main);
    EXPECT_EQ(calls[0].patternCount, 0u);
    // The filter is its own class factory. The cast selects its IClassFactory base, so that the
    // same interface pointer is compared.
    EXPECT_EQ(calls[0].factory, static_cast<IClassFactory*>(harness_.filter.Get()));
}

struct RequestCase {
    const char* name;
    const char* pageUrl;  // the window's page; null: none opened
    const char* requestUrl;
    DWORD bindFlags;
    DWORD piFlags;
    Outcome expected;
    // gtest finds this by argument-dependent lookup and prints the case name in place of the
    // struct's raw bytes.
    friend void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }
};

class RequestDecisionTest : public RequestFilterTest,
                            public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RequestDecisionTest, DecidesLikeTheRule) {
    const RequestCase& c = GetParam();
    StartDefault();
    // StartDefault has opened the window in either case; a null pageUrl leaves it without a page,
    // so no host can match and the request is refused.
    if (c.pageUrl) {
        ASSERT_TRUE(first_->Navigate(c.pageUrl));
    }
    const auto result = StartRequest(protocol_.Get(), c.requestUrl, c.bindFlags, c.piFlags);
    EXPECT_EQ(result.outcome, c.expected)
        << "got " << OutcomeName(result.outcome) << " (hr " << std::hex << result.hr << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RequestDecisionTest,
    ::testing::Values(
        RequestCase{"SameHost", "http://www.example.com/", "http://www.example.com/a.png", kDirect,
                    0, Outcome::HandedOn},
        RequestCase{"PageWithW", "http://www.example.com/", "http://example.com/a.png", kDirect, 0,
                    Outcome::HandedOn},
        RequestCase{"RequestWithW", "http://example.com/", "http://www.example.com/a.png", kDirect,
                    0, Outcome::HandedOn},
        RequestCase{"Foreign", "http://www.example.com/", "http://ads.example.net/b.gif", kDirect,
                    0, Outcome::Refused},
        RequestCase{"ForeignWithoutDirectRead", "http://www.example.com/",
                    "http://ads.example.net/b.gif", kNotDirect, 0, Outcome::HandedOn},
        RequestCase{"ForeignParseOnly", "http://www.example.com/", "http://ads.example.net/b.gif",
                    kDirect, PI_PARSE_URL, Outcome::ParseOnlyRefused},
        RequestCase{"ForeignHttps", "http://www.example.com/", "https://ads.example.net/b.gif",
                    kDirect, 0, Outcome::Refused},
        RequestCase{"SameSiteHttps", "https://www.example.com/", "https://example.com/x.js",
                    kDirect, 0, Outcome::HandedOn},
        RequestCase{"SiblingSubdomain", "http://www.example.com/", "http://img.example.com/x",
                    kDirect, 0, Outcome::Refused},
        RequestCase{"NoPageYet", nullptr, "http://www.example.com/", kDirect, 0, Outcome::Refused},
        RequestCase{"NotHttp", "http://www.example.com/", "ftp://ads.example.net/b.gif", kDirect, 0,
                    Outcome::HandedOn},
        RequestCase{"Unparsable", "http://www.example.com/", "::not a url::", kDirect, 0,
                    Outcome::HandedOn},
        RequestCase{"FilePageForeignRequest", "file:///home/u/a.html",
                    "http://ads.example.net/b.gif", kDirect, 0, Outcome::Refused}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RequestFilterTest, TheOpeningPageCountsBeforeItCompletes) {
    StartDefault();
    // BeforeNavigate2 records the host before the page's own request starts.
    EXPECT_FALSE(first_->BeforeNavigate2("http://news.example.org/"));
    // Only BeforeNavigate2 has run, and its false means the navigation was not cancelled. If the
    // host were recorded on completion instead, the page's own document would be refused here, as
    // in the case NoPageYet.
    EXPECT_EQ(Request("http://news.example.org/"), Outcome::HandedOn);
    EXPECT_EQ(Request("http://www.news.example.org/style.css"), Outcome::HandedOn);
}

TEST_F(RequestFilterTest, TwoWindowsOnTwoSitesServeEachOthersResources) {
    StartDefault();
    const auto second = harness_.OpenWindow();
    ASSERT_TRUE(first_->Navigate("http://www.alpha.example/"));
    ASSERT_TRUE(second->Navigate("http://beta.example/"));
    EXPECT_EQ(Request("http://alpha.example/a.png"), Outcome::HandedOn);
    EXPECT_EQ(Request("http://www.beta.example/b.png"), Outcome::HandedOn);
    // The first two requests each match one of the windows; gamma.example matches neither, which
    // shows that having several windows does not loosen the rule.
    EXPECT_EQ(Request("http://gamma.example/c.png"), Outcome::Refused);
    // A window that has quit no longer counts.
    ASSERT_TRUE(harness_.CloseWindow(*second));
    // The same URL was handed on above while its window was open, so the change comes from closing
    // that window.
    EXPECT_EQ(Request("http://www.beta.example/b.png"), Outcome::Refused);
}

TEST_F(RequestFilterTest, AfterACancelledNavigationThePreviousPageStillCounts) {
    SettingsFile settings;
    settings.Banners(true).DisBanned(true).Banned({"bad.example"});
    Start(settings);
    ASSERT_TRUE(first_->Navigate("http://good.example/"));
    // False means the ban cancelled the navigation. The host of a cancelled navigation must not
    // replace the recorded one, or the page still on display would lose its own resources.
    EXPECT_FALSE(first_->Navigate("http://bad.example/"));
    EXPECT_EQ(Request("http://good.example/next.png"), Outcome::HandedOn);
    EXPECT_EQ(Request("http://bad.example/x.png"), Outcome::Refused);
}

TEST_F(RequestFilterTest, BannerBlockingOffOrInactiveHandsEverythingOn) {
    // The first pass turns banner blocking off; the second turns it on but disables the filter
    // through its schedule. Each pass builds its own harness because the settings are stored
    // before the window opens. The request is the one refused in the case Foreign, so either
    // switch alone must be enough to let it through.
    for (const bool inactive : {false, true}) {
        SCOPED_TRACE(inactive ? "inactive" : "banners off");
        FilterHarness harness;
        SettingsFile settings;
        settings.Banners(inactive);  // banners on, but the filter inactive
        if (inactive) settings.SelfSchedule(config::DisableAlways);
        ASSERT_TRUE(harness.Store(settings));
        const auto browser = harness.OpenWindow();
        ASSERT_TRUE(browser->Navigate("http://www.example.com/"));
        const auto protocol = harness.Protocol();
        ASSERT_TRUE(protocol);
        EXPECT_EQ(StartRequest(protocol.Get(), "http://ads.example.net/b.gif", kDirect).outcome,
                  Outcome::HandedOn);
    }
}

TEST_F(RequestFilterTest, MissingUrlOrBindInfoHandsOn) {
    StartDefault();
    const auto sink = platform::MakeComObject<testsupport::ScriptedProtocolSink>();
    const auto bindInfo = platform::MakeComObject<testsupport::ScriptedBindInfo>(kDirect);
    // No page has been opened, so a complete request with kDirect would be refused. Being handed
    // on here therefore comes from the missing URL or bind info and not from a host match.
    EXPECT_EQ(protocol_->Start(nullptr, sink.Get(), bindInfo.Get(), 0, 0),
              INET_E_USE_DEFAULT_PROTOCOLHANDLER);
    EXPECT_EQ(protocol_->Start("http://ads.example.net/", sink.Get(), nullptr, 0, 0),
              INET_E_USE_DEFAULT_PROTOCOLHANDLER);
    // From here the same bind info object reports failure, which must end like a missing one.
    bindInfo->Fail(true);
    EXPECT_EQ(protocol_->Start("http://ads.example.net/", sink.Get(), bindInfo.Get(), 0, 0),
              INET_E_USE_DEFAULT_PROTOCOLHANDLER);
    EXPECT_EQ(bindInfo->LastSizeAsked(), 84u);
    // Handing a request on must leave the sink untouched, because the default handler then takes
    // over the request.
    EXPECT_EQ(sink->Reports(), 0);
}

TEST_F(RequestFilterTest, FactoryAnswersOnlyWithAnOuterObject) {
    StartDefault();
    IClassFactory* factory = harness_.filter.Get();
    const auto outer = testsupport::MakeOuterObject();
    // Starts non-null so that the check for nullptr below proves the factory cleared it when it
    // failed.
    void* result = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(outer.Get(), IID_IInternetProtocol, nullptr), E_POINTER);
    // The reverse of what the error code suggests: it is the call without an outer object that
    // gets CLASS_E_NOAGGREGATION.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IInternetProtocol, &result),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(result, nullptr);
    ComPtr<IInternetProtocol> protocol;
    ASSERT_EQ(factory->CreateInstance(outer.Get(), IID_IInternetProtocol, protocol.PutVoid()),
              S_OK);
    // Every request of the process goes through the one filter object.
    EXPECT_TRUE(platform::IsSameObject(protocol.Get(), static_cast<IClassFactory*>(factory)));
}

TEST_F(RequestFilterTest, OtherProtocolMethodsDoNothing) {
    StartDefault();
    // The buffer and the count start with marker values, so the checks after Read show that it
    // wrote to neither. S_FALSE tells the caller that there is no more data.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    ULONG read = 77;
    EXPECT_EQ(protocol_->Read(buffer, sizeof buffer, &read), S_FALSE);
    EXPECT_EQ(read, 77u);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(protocol_->Seek(LARGE_INTEGER{0}, 0, nullptr), E_NOTIMPL);
    PROTOCOLDATA data{};
    EXPECT_EQ(protocol_->Continue(&data), S_OK);
    EXPECT_EQ(protocol_->Abort(E_ABORT, 0), S_OK);
    EXPECT_EQ(protocol_->Terminate(0), S_OK);
    EXPECT_EQ(protocol_->Suspend(), S_OK);
    EXPECT_EQ(protocol_->Resume(), S_OK);
    EXPECT_EQ(protocol_->LockRequest(0), S_OK);
    EXPECT_EQ(protocol_->UnlockRequest(), S_OK);
}

}  // namespace
