// The browser hosting a helper object, end to end on real pages: the test's own helper
// library is registered and loaded the normal way and records what the browser gave it.
#include "BrowserTestEnvironment.h"
#include "HostedBrowserFixture.h"
#include "fakehelper/FakeHelperControl.h"

#include "browser/BrowserPage.h"
#include "browser/HelperObjectHost.h"
#include "browser/WebBrowserObject.h"
#include "platform/InternetOption.h"
#include "platform/Module.h"
#include "platform/WinUser.h"

#include <gmock/gmock.h>

#include <QPointer>
#include <algorithm>
#include <cstdlib>

namespace testsupport {

using namespace browser;  // the code under test
namespace {

using ::testing::HasSubstr;

// The frame lives on another host than the page around it, so its events and requests cannot be
// confused with those of the top page.
const char kFramePage[] =
    "<html><body><p id=t>top</p>"
    "<iframe src='http://frames.example.org/frame.html'></iframe></body></html>";

// Base of the helper tests. The fake helper and the test share one control block inside the
// library: the helper writes down its calls and events there, and the test reads them and sets
// switches that change how the helper answers. Tests set these switches before the step they
// should affect.
class HelperHostingTest : public HostedBrowserFixture {
protected:
    void BeforeEngine() override {
        ASSERT_TRUE(RegisterHelperObject(fakehelper::kClassId, FAKE_HELPER_PATH));
        // Our own load keeps the library (and its record) alive across the engine's unloads.
        module_ = LoadLibraryA(FAKE_HELPER_PATH);
        ASSERT_NE(module_, nullptr) << platform::LastModuleError();
        auto get =
            platform::GetProcAddressAs<fakehelper::GetControlProc>(module_, "FakeHelperGetControl");
        ASSERT_NE(get, nullptr);
        // Points into the library, so it is valid only while module_ holds the library loaded.
        control_ = get();
        // The library may still be loaded from an earlier test, so its record is cleared before
        // this one starts.
        control_->Reset();
    }
    // The base goes first, so the library is let go only once the base has finished. After that
    // control_ must not be used any more.
    void TearDown() override {
        HostedBrowserFixture::TearDown();
        if (module_) FreeLibrary(module_);
    }

    // Compares whole lines, so a line with something added, such as a cancelled event, is not
    // taken for the plain one.
    bool SawEvent(const std::string& line) const {
        const auto& e = control_->events;
        return std::find(e.begin(), e.end(), line) != e.end();
    }
    // Position of the first such line, or -1 if there is none. As -1 is less than any real
    // position, a comparison with less-than passes for a missing event on its left; the tests
    // check for that separately.
    std::ptrdiff_t IndexOf(const std::string& line) const {
        const auto& e = control_->events;
        auto it = std::find(e.begin(), e.end(), line);
        return it == e.end() ? -1 : it - e.begin();
    }
    // Copied under the lock, so the caller can go through the list while requests go on adding to
    // it.
    std::vector<fakehelper::ProtocolStart> Starts() {
        std::lock_guard lock(control_->protocolMutex);
        return control_->protocolStarts;
    }
    const fakehelper::ProtocolStart* StartFor(const std::string& url) {
        starts_ = Starts();
        for (const auto& s : starts_)
            if (s.url == url) return &s;
        return nullptr;
    }

    HMODULE module_ = nullptr;
    fakehelper::Control* control_ = nullptr;
    std::vector<fakehelper::ProtocolStart> starts_;
};

TEST_F(HelperHostingTest, EveryWindowGetsItsOwnHelperWithTheWindowsBrowserAsSite) {
    server_.SetHtml("www.example.com", "/", "<html><body>one</body></html>");
    StartEngine();
    BrowserWindow* first = OpenWindow("http://www.example.com/");
    ASSERT_NE(first, nullptr);
    BrowserWindow* second = OpenWindow("about:blank");
    ASSERT_NE(second, nullptr);
    // One call per window: a helper shared between windows, or a second one for the same window,
    // would not fit the two recorded entries.
    EXPECT_EQ(control_->setSiteCalls, 2);
    ASSERT_EQ(control_->windows.size(), 2u);
    EXPECT_EQ(control_->windows[0], first->Handle());
    EXPECT_EQ(control_->windows[1], second->Handle());
    EXPECT_TRUE(IsWindow(first->Handle()));
    EXPECT_TRUE(control_->malformed.empty());

    // Closing a window: OnQuit, then the site is taken back and the helper released.
    QPointer<BrowserWindow> closing(second);
    second->close();
    ASSERT_TRUE(WaitFor([&] { return closing.isNull(); }));
    EXPECT_TRUE(SawEvent("OnQuit"));
    // Only the closed window's helper gives its site back; the first window's helper is the one
    // object still alive.
    EXPECT_EQ(control_->nullSiteCalls, 1);
    EXPECT_EQ(control_->liveObjects, 1);
    // The recorded handle is used because the window object itself is gone by now.
    EXPECT_FALSE(IsWindow(control_->windows[1]));
}

TEST_F(HelperHostingTest, TopLevelAndFrameEventsArriveInOrderWithTheirShapes) {
    server_.SetHtml("www.example.com", "/page.html", kFramePage);
    server_.SetHtml("frames.example.org", "/frame.html", "<html><body>frame</body></html>");
    StartEngine();
    BrowserWindow* window = OpenWindow("http://www.example.com/page.html");
    ASSERT_TRUE(
        WaitFor([&] { return SawEvent("DocumentComplete top http://www.example.com/page.html"); }));
    EXPECT_TRUE(control_->malformed.empty()) << control_->malformed.front();

    // The positions are read once, after DocumentComplete has arrived, so events that come later
    // cannot change the comparison.
    auto before = IndexOf("BeforeNavigate2 top http://www.example.com/page.html");
    auto committed = IndexOf("NavigateComplete2 top http://www.example.com/page.html");
    auto complete = IndexOf("readystate complete");
    auto loaded = IndexOf("load");
    auto done = IndexOf("DocumentComplete top http://www.example.com/page.html");
    // This check carries the chain below it. With before at 0 or more, each later position has to
    // be greater still, so none of them can be the -1 of a missing event. The load event is
    // compared only with the end, so it needs a check of its own.
    ASSERT_GE(before, 0);
    EXPECT_LT(before, committed);
    EXPECT_LT(committed, complete);
    EXPECT_LT(complete, done);
    EXPECT_LT(loaded, done);
    EXPECT_GE(loaded, 0);
    // The frame's navigation comes with another object than the browser.
    EXPECT_TRUE(SawEvent("BeforeNavigate2 frame http://frames.example.org/frame.html"));
    EXPECT_TRUE(SawEvent("DocumentComplete frame http://frames.example.org/frame.html"));
    // The frame's address must not also be reported as a navigation of the top page.
    EXPECT_FALSE(SawEvent("BeforeNavigate2 top http://frames.example.org/frame.html"));

    // Leaving the page fires its before-unload handler.
    server_.SetHtml("www.example.com", "/next.html", "<html><body>next</body></html>");
    window->Navigate(QUrl("http://www.example.com/next.html"));
    ASSERT_TRUE(
        WaitFor([&] { return SawEvent("DocumentComplete top http://www.example.com/next.html"); }));
    EXPECT_LT(IndexOf("beforeunload"),
              IndexOf("NavigateComplete2 top http://www.example.com/next.html"));
    // Needed because a handler that never ran would give -1 and pass the comparison above.
    EXPECT_GE(IndexOf("beforeunload"), 0);
}

// The helper refuses the host only as a top-level address. Reaching the server in the last step,
// through a frame, shows that the earlier silence came from the refusal and not from a page that
// could not be fetched.
TEST_F(HelperHostingTest, ACancelledTopLevelNavigationNeverReachesTheNetwork) {
    server_.SetHtml("www.example.com", "/",
                    "<html><body><a id=l href='http://banned.example.org/'>x</a></body></html>");
    server_.SetHtml("banned.example.org", "/", "<html><body>banned</body></html>");
    server_.SetHtml("www.example.com", "/framed.html",
                    "<html><body><iframe src='http://banned.example.org/'></iframe></body></html>");
    StartEngine();
    // The helper consults this list while the browser runs, so setting it before the first window
    // is early enough.
    control_->cancelTopUrls = {"banned.example.org"};
    BrowserWindow* window = OpenWindow("http://www.example.com/");
    ASSERT_TRUE(WaitForLoad(window));
    // The navigation is started by the page, so the refusal has to work for a followed link and
    // not just for an address given by the window.
    RunScript(window->Page(), "document.getElementById('l').click(); true");
    ASSERT_TRUE(
        WaitFor([&] { return SawEvent("BeforeNavigate2 top http://banned.example.org/"); }));
    // The browser shows its own page instead; this helper is no Palisar whose settings could
    // say why, so the page says only that the address was blocked.
    EXPECT_EQ(WaitForBlockPage(window, QUrl("http://banned.example.org/")),
              "This address was blocked by Palisar.");
    EXPECT_FALSE(server_.WasRequested("banned.example.org", "/"));
    EXPECT_FALSE(SawEvent("BeforeNavigate2 top " + window->Page()->url().toString().toStdString()))
        << "the block page is not offered to the helper";
    // Its Back button returns to the page before it.
    RunScript(window->Page(), "document.getElementById('back').click(); true");
    EXPECT_TRUE(WaitForPage(window, QUrl("http://www.example.com/")));
    EXPECT_EQ(AddressBar(window), "http://www.example.com/");

    // The same host in a frame is a frame navigation: the top-level rule does not stop it.
    window->Navigate(QUrl("http://www.example.com/framed.html"));
    ASSERT_TRUE(WaitForPage(window, QUrl("http://www.example.com/framed.html")));
    EXPECT_TRUE(WaitFor([&] { return server_.WasRequested("banned.example.org", "/"); }));
}

// Both windows ask for the same page, first from a script during the load and then from a link.
// Between the two only the helper's switch changes, so the different outcome is due to its answer.
TEST_F(HelperHostingTest, ACancelledNewWindowIsNeverMadeAndAnAllowedOneGetsAHelper) {
    server_.SetHtml(
        "www.example.com", "/",
        "<html><body><a id=l target=_blank href='http://www.example.com/pop.html'>x</a>"
        "<script>window.open('http://www.example.com/pop.html')</script></body></html>");
    server_.SetHtml("www.example.com", "/pop.html", "<html><body>pop</body></html>");
    StartEngine();
    control_->cancelNewWindows = true;
    BrowserWindow* window = OpenWindow("http://www.example.com/");
    ASSERT_TRUE(WaitForLoad(window));
    ASSERT_TRUE(WaitFor([&] { return SawEvent("NewWindow2 cancelled"); }));
    EXPECT_EQ(engine_->Windows().size(), 1u);
    EXPECT_FALSE(server_.WasRequested("www.example.com", "/pop.html"));

    // Takes effect on the running helper; the window and its page are not reloaded.
    control_->cancelNewWindows = false;
    RunScript(window->Page(), "document.getElementById('l').click(); true");
    ASSERT_TRUE(WaitFor([&] { return engine_->Windows().size() == 2; }));
    // The earlier line ended in a further word, so this can be met only by a request that was let
    // through.
    EXPECT_TRUE(SawEvent("NewWindow2"));
    // Two in all: the opener and the new window. The refused window never got as far as having a
    // helper.
    EXPECT_EQ(control_->setSiteCalls, 2);
    ASSERT_TRUE(WaitFor([&] { return server_.WasRequested("www.example.com", "/pop.html"); }));
    // The new window's first navigation must be offered to its helper too, or a pop-up could go
    // where a normal window may not.
    EXPECT_TRUE(
        WaitFor([&] { return SawEvent("BeforeNavigate2 top http://www.example.com/pop.html"); }));
}

TEST_F(HelperHostingTest, TheRequestLayerOffersEveryRequestWithItsKindOfBindFlags) {
    server_.SetHtml("www.example.com", "/",
                    "<html><head><script src='http://www.example.com/app.js'></script></head><body>"
                    "<img src='http://ads.example.net/banner.png'>"
                    "<img src='http://example.com/logo.png'>"
                    "<img src='http://www.example.com/photo.png'></body></html>");
    server_.SetPage("www.example.com", "/app.js", {"application/javascript", "var x = 1;", 200});
    server_.SetImage("ads.example.net", "/banner.png");
    server_.SetImage("example.com", "/logo.png");
    server_.SetImage("www.example.com", "/photo.png");
    StartEngine();
    // Only the foreign host is to be answered with nothing. The other images pass, which shows
    // that the rest of the page is still fetched as usual.
    control_->emptyRequestUrls = {"ads.example.net"};
    BrowserWindow* window = OpenWindow("http://www.example.com/");
    ASSERT_TRUE(WaitForLoad(window));

    // The refused banner arrives empty (a broken image) and never reaches the server.
    EXPECT_EQ(ImageWidth(window, 0), 0);
    EXPECT_EQ(ImageWidth(window, 1), 1);
    // Images 1 and 2 really loaded, so the zero width of the first is the refusal and not a
    // general failure to show pictures.
    EXPECT_EQ(ImageWidth(window, 2), 1);
    EXPECT_FALSE(server_.WasRequested("ads.example.net", "/banner.png"));

    const auto* top = StartFor("http://www.example.com/");
    const auto* script = StartFor("http://www.example.com/app.js");
    const auto* banner = StartFor("http://ads.example.net/banner.png");
    ASSERT_TRUE(top && script && banner);
    EXPECT_EQ(top->bindFlags & BINDF_DIRECT_READ, 0u);
    EXPECT_EQ(script->bindFlags & BINDF_DIRECT_READ, 0u);
    EXPECT_NE(banner->bindFlags & BINDF_DIRECT_READ, 0u);
    EXPECT_TRUE(top->hadOuter && banner->hadOuter);
}

TEST_F(HelperHostingTest, MarkupInsertedAtDocumentCompleteEndsTheBody) {
    server_.SetHtml("www.example.com", "/", "<html><body><p>content</p></body></html>");
    StartEngine();
    // Written the way the browser gives markup back, with lower-case tags and double quotes,
    // because the test compares the text character by character.
    control_->footerHtml = "<p align=\"center\"><a href=\"http://www.example.com/\">Footer</a></p>";
    BrowserWindow* window = OpenWindow("http://www.example.com/");
    ASSERT_TRUE(WaitFor([&] { return SawEvent("DocumentComplete top http://www.example.com/"); }));
    QString last;
    // Polled, since the markup may reach the page only after the event has been recorded. The
    // variable keeps the last element seen for the comparison that follows.
    ASSERT_TRUE(WaitFor([&] {
        last = LastBodyElement(window);
        return last.contains(QStringLiteral("Footer"));
    }));
    EXPECT_EQ(last, QString::fromStdString(control_->footerHtml));
}

TEST_F(HelperHostingTest, WindowsStillOpenAtShutdownQuitAndGiveTheirSitesBack) {
    StartEngine();
    ASSERT_NE(OpenWindow("about:blank"), nullptr);
    ASSERT_NE(OpenWindow("about:blank"), nullptr);
    // Destroys the engine with both windows open. The record can still be read afterwards because
    // the test holds the library loaded itself.
    engine_.reset();
    // Counted rather than searched for, because a single OnQuit would satisfy a search while the
    // other window stayed silent.
    EXPECT_EQ(std::count(control_->events.begin(), control_->events.end(), "OnQuit"), 2);
    EXPECT_EQ(control_->nullSiteCalls, 2);
    // No object left means that both helpers were released as well, not only told to let go of
    // their sites.
    EXPECT_EQ(control_->liveObjects, 0);
}

TEST_F(HelperHostingTest, QuitFromTheHelperClosesTheWindowAfterOnQuit) {
    server_.SetHtml("www.example.com", "/", "<html><body>bye</body></html>");
    StartEngine();
    // The helper asks the browser to quit from within an event, so the window has to survive until
    // that call is over.
    control_->quitOnComplete = true;
    bool lastClosed = false;
    QObject::connect(engine_.get(), &BrowserEngine::LastWindowClosed, [&] { lastClosed = true; });
    QPointer<BrowserWindow> window = OpenWindow("http://www.example.com/");
    // Copied while the window exists, as the pointer is null by the time the handle is checked.
    HWND handle = window->Handle();
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_TRUE(SawEvent("OnQuit"));
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_TRUE(lastClosed);
}

TEST_F(HelperHostingTest, OfflineFetchesNothingFromTheNetworkAndSaysSo) {
    server_.SetHtml("www.example.com", "/", "<html><body>online</body></html>");
    std::string file = ProcessScratchFolder() + "/local.html";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("<html><body><p id=local>local page</p></body></html>", f);
    std::fclose(f);
    // Already offline when the engine starts, so the state has to be picked up without any change
    // to announce it.
    ASSERT_TRUE(platform::SetWorkingOffline(true));
    StartEngine();
    BrowserWindow* window = OpenWindow("http://www.example.com/");
    ASSERT_TRUE(WaitFor([&] { return window->StatusText().contains("Working offline"); }));
    // A full second in which a request that slipped through would reach the server.
    WaitFor([] { return false; }, 1000);
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_THAT(RunScript(window->Page(), "document.title").toString().toStdString(),
                HasSubstr("Working offline"));

    // Being offline concerns the network only; a file on disk must open as before.
    window->Navigate(QUrl::fromLocalFile(QString::fromStdString(file)));
    ASSERT_TRUE(WaitForLoad(window));
    EXPECT_EQ(RunScript(window->Page(), "document.getElementById('local').textContent").toString(),
              "local page");

    // Back online (as another program would switch it): the network is used again.
    ASSERT_TRUE(platform::SetWorkingOffline(false));
    window->Navigate(QUrl("http://www.example.com/"));
    ASSERT_TRUE(WaitForLoad(window));
    EXPECT_TRUE(server_.WasRequested("www.example.com", "/"));
    // The note must go away again, not stay from the earlier page.
    EXPECT_FALSE(window->StatusText().contains("Working offline"));
}

// Goes through three stages: the library refuses, then another window's object keeps it, and at
// last nothing does. The test has loaded the library too, so a null module here means that the
// browser has dropped its own hold and not that the code has left the process.
TEST_F(HelperHostingTest, ALibraryIsUnloadedOnlyAfterItSaidItCanBe) {
    StartEngine();
    // A reference, so each later look at the module shows the current state and not a copy from
    // the start.
    const auto& helper = engine_->Helpers().Classes().at(0);
    ASSERT_NE(helper.module, nullptr);

    control_->refuseUnload = true;
    QPointer<BrowserWindow> first = OpenWindow("about:blank");
    first->close();
    ASSERT_TRUE(WaitFor([&] { return first.isNull(); }));
    // Shows that the library was really asked. Otherwise a browser that never tries to unload
    // would pass the next check too.
    EXPECT_GT(control_->canUnloadCalls, 0);
    EXPECT_NE(helper.module, nullptr);

    // Objects still alive keep it too: the library's own count says so.
    control_->refuseUnload = false;
    QPointer<BrowserWindow> second = OpenWindow("about:blank");
    QPointer<BrowserWindow> third = OpenWindow("about:blank");
    second->close();
    ASSERT_TRUE(WaitFor([&] { return second.isNull(); }));
    // The third window is still open, and its helper keeps the library in place although the
    // refusal has been lifted.
    EXPECT_NE(helper.module, nullptr);
    third->close();
    ASSERT_TRUE(WaitFor([&] { return third.isNull(); }));
    EXPECT_EQ(helper.module, nullptr);

    // A later window loads it again and gets its helper.
    int before = control_->setSiteCalls;
    ASSERT_NE(OpenWindow("about:blank"), nullptr);
    EXPECT_NE(engine_->Helpers().Classes().at(0).module, nullptr);
    EXPECT_EQ(control_->setSiteCalls, before + 1);
}

// Here the library turns the process away, so it is not loaded by the test itself. That leaves
// module_ and control_ null: a test on this base must not use the record, and TearDown skips the
// unloading.
class RefusingHelperTest : public HelperHostingTest {
protected:
    void BeforeEngine() override {
        ::setenv(fakehelper::kRefuseVariable, "1", 1);
        ASSERT_TRUE(RegisterHelperObject(fakehelper::kClassId, FAKE_HELPER_PATH));
    }
};

TEST_F(RefusingHelperTest, ALibraryThatRefusesTheProcessIsNotAttached) {
    StartEngine();
    // The class stays in the list, marked as refused, instead of vanishing from it.
    ASSERT_EQ(engine_->Helpers().Classes().size(), 1u);
    EXPECT_TRUE(engine_->Helpers().Classes()[0].refused);
    EXPECT_EQ(engine_->Helpers().Classes()[0].module, nullptr);
    BrowserWindow* window = OpenWindow("about:blank");
    ASSERT_NE(window, nullptr);
    // The window opens all the same, only without a helper listening to its events.
    EXPECT_EQ(window->Browser().SinkCount(), 0u);
}

}  // namespace
}  // namespace testsupport
