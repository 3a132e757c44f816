// Browser event handling through a scripted browser: top-level navigation decisions, the
// pop-up rule, page hooking, the footer and quitting.
#include "filter/BrowserSink.h"
#include "filter/TypeLib.h"
#include "support/FilterHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using platform::ComPtr;
using testsupport::FilterHarness;
using testsupport::ScriptedBrowser;
using testsupport::SettingsFile;

// Compared as a whole with the inserted HTML, so a change to the footer's markup has to be
// repeated here.
const std::string kFooter = std::string("<p align=\"center\"><a href=\"") +
                            PALISAR_TEST_SITE_ADDRESS + "\">With Palisar</a></p>";

class BrowserSinkTest : public ::testing::Test {
protected:
    // Opens one window on settings banning ADS.EXAMPLE.NET and WWW.BANNED.EXAMPLE.
    void Open(SettingsFile& settings) {
        // The settings are stored before the window opens, so its sink works under them from the
        // first event.
        ASSERT_TRUE(harness_.Store(settings));
        browser_ = harness_.OpenWindow();
        // Exactly one subscription is the starting point for the quit tests, which watch this
        // count stay at 1 or fall to 0.
        ASSERT_EQ(browser_->SinkCount(), 1u);
    }
    // Turns on both the banned list and the pop-up rule. The hosts are given in lower case, while
    // the tests also ask for them in mixed case.
    void OpenDefault() {
        SettingsFile settings;
        settings.Mode(config::VisualMode)
            .DisBanned(true)
            .Popup(true)
            .Banned({"ads.example.net", "www.banned.example"});
        Open(settings);
    }

    // Members are destroyed in reverse order, so the reference to the window is given up before
    // the harness that owns the filter goes.
    FilterHarness harness_;
    ComPtr<ScriptedBrowser> browser_;
};

TEST_F(BrowserSinkTest, BannedTopLevelNavigationIsCancelledAndFramesAreNot) {
    OpenDefault();
    EXPECT_TRUE(browser_->BeforeNavigate2("http://www.banned.example/index.html"));
    EXPECT_TRUE(browser_->BeforeNavigate2("HTTPS://WWW.Banned.Example/"));
    EXPECT_FALSE(browser_->BeforeNavigate2("http://banned.example/"));
    EXPECT_FALSE(browser_->BeforeNavigate2("http://sub.www.banned.example/"));
    // The URL is the same banned one as above; only the frame object passed as the event's source
    // makes the difference between cancelling and letting it through.
    const auto frame = platform::MakeComObject<testsupport::ScriptedFrame>();
    EXPECT_FALSE(browser_->BeforeNavigate2("http://www.banned.example/", frame.Get()));
    EXPECT_FALSE(browser_->BeforeNavigate2("file:///www.banned.example/"));
}

TEST_F(BrowserSinkTest, CancelledNavigationLeavesNoPendingHost) {
    OpenDefault();
    ASSERT_TRUE(browser_->Navigate("http://www.example.com/"));
    // The order matters: a page is open first, then a second navigation is cancelled, and only
    // then do the requests show which host the filter still connects with the window.
    auto protocol = harness_.Protocol();
    ASSERT_TRUE(protocol);
    EXPECT_FALSE(browser_->Navigate("http://ads.example.net/landing"));
    // The previous page still counts for its resources, the cancelled one never did.
    EXPECT_EQ(
        testsupport::StartRequest(protocol.Get(), "http://example.com/logo.png", BINDF_DIRECT_READ)
            .outcome,
        testsupport::Outcome::HandedOn);
    // If the cancelled navigation had left its host behind, this image would look like a resource
    // of the window's own page. The refusal shows that it is judged by the banned list alone.
    EXPECT_EQ(
        testsupport::StartRequest(protocol.Get(), "http://ads.example.net/b.gif", BINDF_DIRECT_READ)
            .outcome,
        testsupport::Outcome::Refused);
}

TEST_F(BrowserSinkTest, OnlyAllowedSitesCancelsEverythingElse) {
    SettingsFile settings;
    settings.Mode(config::OnlyAllowedSites).Allowed({"www.example.com"});
    Open(settings);
    EXPECT_FALSE(browser_->BeforeNavigate2("http://www.example.com/a"));
    EXPECT_TRUE(browser_->BeforeNavigate2("http://example.com/a"));
    EXPECT_TRUE(browser_->BeforeNavigate2("https://other.example/"));
    EXPECT_FALSE(browser_->BeforeNavigate2("about:blank")) << "only http(s) is judged";
}

TEST_F(BrowserSinkTest, InactiveFilterCancelsNothing) {
    SettingsFile settings;
    // The schedule outranks the mode and the pop-up setting, both of which would otherwise cancel
    // the two events below.
    settings.Mode(config::OnlyAllowedSites).Popup(true).SelfSchedule(config::DisableAlways);
    Open(settings);
    EXPECT_FALSE(browser_->BeforeNavigate2("http://not.allowed.example/"));
    // Must follow the http navigation above. A sink that has seen no navigation ignores NewWindow2
    // anyway, and the check would then say nothing about the schedule.
    EXPECT_FALSE(browser_->NewWindow2());
}

// One row: the page's state when it asks for a new window, and whether the window opens.
struct PopupCase {
    const char* name;
    bool popupSetting;
    int stage;  // 0 navigation begun, 1 loading, 2 interactive, 3 complete (readyState),
                // 4 after DocumentComplete, 5 while unloading, 6 next page loading
    bool cancelled;
    // Lets GoogleTest print the row's name in a failure message instead of the raw bytes of the
    // struct.
    friend void PrintTo(const PopupCase& c, std::ostream* os) { *os << c.name; }
};

// Joins the window fixture with the parameter interface, so each row runs with a harness and a
// browser of its own.
class PopupRuleTest : public BrowserSinkTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(PopupRuleTest, NewWindowsFollowTheLoadingState) {
    const PopupCase& c = GetParam();
    SettingsFile settings;
    settings.Popup(c.popupSetting);
    Open(settings);
    ASSERT_FALSE(browser_->BeforeNavigate2("http://www.example.com/"));
    // Stages build on each other where the test is >= and stand alone where it is ==. Stage 5, for
    // example, begins the page, turns interactive, finishes and then fires onbeforeunload, while
    // stage 3 sets complete without finishing.
    if (c.stage >= 1) {
        ASSERT_TRUE(browser_->BeginNavigation("http://www.example.com/page"));
    }
    // Fetched at every stage but used only from stage 2 on, when a navigation has certainly begun;
    // at stage 0 there has been no more than a BeforeNavigate2.
    const auto document = browser_->Document();
    if (c.stage >= 2) document->SetReadyState("interactive");
    if (c.stage == 3) document->SetReadyState("complete");
    if (c.stage >= 4) browser_->FinishNavigation();
    // Works through the handler the sink put on the page, so this row also depends on the page
    // having been hooked.
    if (c.stage == 5) document->Window()->onbeforeunload.Fire();
    if (c.stage == 6) {
        ASSERT_TRUE(browser_->BeginNavigation("http://www.example.com/next"));
    }
    EXPECT_EQ(browser_->NewWindow2(), c.cancelled);
}

// With the setting on, windows are cancelled until the page is complete and again once it unloads
// or the next page loads. The two Off rows repeat stages 1 and 5, which would cancel otherwise.
// Row names become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stages, PopupRuleTest,
                         ::testing::Values(PopupCase{"NavigationBegun", true, 0, true},
                                           PopupCase{"Loading", true, 1, true},
                                           PopupCase{"Interactive", true, 2, true},
                                           PopupCase{"ReadyStateComplete", true, 3, false},
                                           PopupCase{"DocumentComplete", true, 4, false},
                                           PopupCase{"Unloading", true, 5, true},
                                           PopupCase{"NextPageLoading", true, 6, true},
                                           PopupCase{"OffWhileLoading", false, 1, false},
                                           PopupCase{"OffWhileUnloading", false, 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrowserSinkTest, NewWindowsOfNonHttpPagesAreNeverCancelled) {
    SettingsFile settings;
    // The pop-up rule is on, so the results below come from the page's scheme and not from a
    // disabled setting.
    settings.Popup(true);
    Open(settings);
    // A fresh sink has no scheme yet: NewWindow2 is ignored and the browser's Cancel stays.
    EXPECT_FALSE(browser_->NewWindow2());
    ASSERT_TRUE(browser_->BeginNavigation("file:///home/user/page.html"));
    EXPECT_FALSE(browser_->NewWindow2());
    browser_->FinishNavigation();
    EXPECT_FALSE(browser_->NewWindow2());
    const auto document = browser_->Document();
    EXPECT_TRUE(document->Body()->Insertions().empty()) << "no footer on a file page";
    EXPECT_TRUE(document->onreadystatechange.History().empty()) << "file pages are not hooked";
}

TEST_F(BrowserSinkTest, EveryFinishedHttpPageGetsOneFooterAlsoWhenInactive) {
    SettingsFile settings;
    settings.SelfSchedule(config::DisableAlways);  // inactive: the footer does not ask the settings
    Open(settings);
    // Covers both http and https. Each page is expected to hold a single insertion, so the count
    // starts afresh with every navigation.
    for (const char* url : {"http://www.example.com/", "https://secure.example.org/x?y=1"}) {
        ASSERT_TRUE(browser_->Navigate(url));
        const auto insertions = browser_->Document()->Body()->Insertions();
        ASSERT_EQ(insertions.size(), 1u) << url;
        EXPECT_EQ(insertions[0].where, "beforeEnd");
        EXPECT_EQ(insertions[0].html, kFooter);
    }
    // A page that completes twice gets two footers.
    browser_->DocumentComplete("https://secure.example.org/x?y=1");
    EXPECT_EQ(browser_->Document()->Body()->Insertions().size(), 2u);
}

TEST_F(BrowserSinkTest, FramesAndBodilessPagesGetNoFooter) {
    OpenDefault();
    ASSERT_TRUE(browser_->BeginNavigation("http://www.example.com/"));
    const auto frame = platform::MakeComObject<testsupport::ScriptedFrame>();
    // Only the frame reports completion here; the page itself has not finished, so a footer at
    // this point could only come from the frame's event.
    browser_->DocumentComplete("http://www.example.com/frame.html", frame.Get());
    EXPECT_TRUE(browser_->Document()->Body()->Insertions().empty());
    // The second argument leaves the page without a body, so there is nothing to insert the footer
    // into.
    ASSERT_TRUE(browser_->BeginNavigation("http://www.example.com/nobody", false));
    browser_->DocumentComplete("http://www.example.com/nobody");  // must not crash
}

TEST_F(BrowserSinkTest, HttpPagesAreHookedAndHandlersRemoveThemselves) {
    OpenDefault();
    ASSERT_TRUE(browser_->BeginNavigation("http://www.example.com/"));
    const auto document = browser_->Document();
    // The history lists each assignment to the event property: "dispatch" when a handler is set
    // and "null" when it is cleared. A single entry means hooked once and not yet removed.
    EXPECT_EQ(document->onreadystatechange.History(), std::vector<std::string>{"dispatch"});
    EXPECT_EQ(document->Window()->onload.History(), std::vector<std::string>{"dispatch"});
    EXPECT_EQ(document->Window()->onbeforeunload.History(), std::vector<std::string>{"dispatch"});
    browser_->FinishNavigation();  // fires onload, which removes itself
    EXPECT_EQ(document->Window()->onload.History(), (std::vector<std::string>{"dispatch", "null"}));
    document->Window()->onbeforeunload.Fire();
    EXPECT_EQ(document->Window()->onbeforeunload.History(),
              (std::vector<std::string>{"dispatch", "null"}));
    // A handler's Invoke without an argument block is refused.
    const auto handler = document->onreadystatechange.Handler();
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr,
                              nullptr),
              E_INVALIDARG);
}

TEST_F(BrowserSinkTest, UnreadableReadyStateChangesNothing) {
    SettingsFile settings;
    settings.Popup(true);
    Open(settings);
    ASSERT_TRUE(browser_->Navigate("http://www.example.com/"));
    // Establishes that the page counts as finished. Without it, the same result after the failed
    // read would prove nothing.
    ASSERT_FALSE(browser_->NewWindow2());
    const auto document = browser_->Document();
    // The event still reaches the handler, but the state cannot be read. Treating that as loading
    // would make the next NewWindow2 cancel, so the last known state has to stand.
    document->FailReadyState(true);
    document->onreadystatechange.Fire();
    EXPECT_FALSE(browser_->NewWindow2());
}

TEST_F(BrowserSinkTest, MalformedEventsAreIgnored) {
    OpenDefault();
    ASSERT_TRUE(browser_->Navigate("http://www.example.com/"));
    const ComPtr<IDispatch> sink = browser_->FirstSink();
    ASSERT_TRUE(sink);
    EXPECT_EQ(sink->Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr,
                           nullptr, nullptr),
              E_INVALIDARG);
    std::vector<platform::ComVariant> none;
    // BeforeNavigate2 with the URL by value instead of by reference: ignored, not cancelled.
    VARIANT_BOOL cancel = VARIANT_FALSE;
    // Arguments are in COM order, last first: cancel at 0, four empty ones at 1 to 4, the URL at 5
    // and the browser at 6.
    std::vector<platform::ComVariant> args;
    args.push_back(platform::ComVariant::BoolRef(&cancel));
    for (int i = 0; i < 4; ++i) args.push_back(platform::ComVariant());
    // The host is banned on purpose: a sink that accepted a URL by value would set cancel and fail
    // the check.
    args.push_back(platform::ComVariant::String("http://www.banned.example/"));
    args.push_back(platform::ComVariant::Dispatch(static_cast<IWebBrowser2*>(browser_.Get())));
    browser_->Fire(DISPID_BEFORENAVIGATE2, args);
    EXPECT_EQ(cancel, VARIANT_FALSE);
    // Too few arguments.
    args.erase(args.begin() + 1);
    browser_->Fire(DISPID_BEFORENAVIGATE2, args);
    EXPECT_EQ(cancel, VARIANT_FALSE);
    // NewWindow2 whose Cancel is not a VARIANT_BOOL by reference.
    std::vector<platform::ComVariant> newWindow;
    // There is no flag to inspect afterwards; the event only has to be survived, with the sink
    // still working at the end of the test.
    newWindow.push_back(platform::ComVariant::Int(0));
    newWindow.push_back(platform::ComVariant());
    browser_->Fire(DISPID_NEWWINDOW2, newWindow);
    // An unknown event.
    browser_->Fire(999, none);
    // The page is still followed.
    EXPECT_TRUE(browser_->BeforeNavigate2("http://www.banned.example/"));
}

// Quitting has two steps for an http page: the filter stops counting the window at once, but the
// sink stays subscribed until the window itself is destroyed.
TEST_F(BrowserSinkTest, QuitOfAnHttpPageKeepsTheSubscriptionUntilTheWindowIsGone) {
    OpenDefault();
    ASSERT_TRUE(browser_->Navigate("http://www.example.com/"));
    browser_->OnQuit();
    EXPECT_EQ(harness_.filter->WindowCount(), 0u);
    EXPECT_EQ(browser_->SinkCount(), 1u);
    // Gives an early unsubscription from another thread time to happen, so that the repeated count
    // can catch it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(browser_->SinkCount(), 1u) << "the window still exists";
    browser_->DestroyWindow();
    // The subscription may end some time after the window does, so this waits up to a limit
    // instead of checking once.
    EXPECT_TRUE(browser_->WaitForNoSinks(2000));
}

TEST_F(BrowserSinkTest, QuitOfAnotherSchemeUnsubscribesAtOnce) {
    OpenDefault();
    ASSERT_TRUE(browser_->Navigate("about:blank"));
    browser_->OnQuit();
    // Checked without waiting: for a page that is not http, the subscription has to end before
    // OnQuit returns.
    EXPECT_EQ(browser_->SinkCount(), 0u);
    EXPECT_EQ(harness_.filter->WindowCount(), 0u);
}

TEST_F(BrowserSinkTest, SinkDescribesItselfByTheBrowserEvents) {
    OpenDefault();
    const ComPtr<IDispatch> sink = browser_->FirstSink();
    ASSERT_TRUE(sink);
    UINT count = 0;
    EXPECT_EQ(sink->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(sink->GetTypeInfo(0, 0, info.Put()), S_OK);
    const filter::TypeDescription* description = filter::Describe(info.Get());
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->guid, DIID_DWebBrowserEvents2);
    // With a count of 1, index 0 is the only valid one, so 1 is the first value out of range.
    EXPECT_EQ(sink->GetTypeInfo(1, 0, info.Put()), filter::DISP_E_BADINDEX);
    // A writable array, because LPOLESTR points to non-const characters and a string literal does
    // not convert to that.
    char name[] = "DocumentComplete";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    EXPECT_EQ(sink->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, DISPID_DOCUMENTCOMPLETE);
    char unknown[] = "Navigate";
    names[0] = unknown;
    EXPECT_EQ(sink->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    // The id still held DocumentComplete's value from the lookup before, so this proves that a
    // failed lookup overwrites it.
    EXPECT_EQ(id, DISPID_UNKNOWN);
}

}  // namespace
