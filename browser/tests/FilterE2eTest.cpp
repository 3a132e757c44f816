// The real filter library, registered and loaded the normal way, inside the real browser
// against real pages.
#include "BrowserTestEnvironment.h"
#include "FilterSetup.h"
#include "HostedBrowserFixture.h"

#include "browser/BlockScheme.h"
#include "browser/BrowserPage.h"
#include "browser/RequestInterceptor.h"
#include "config/ConfigDocument.h"
#include "platform/InternetOption.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtHostServices.h"
#include "platform/qt/TemplateDialog.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineView>
#include <ctime>

namespace testsupport {

using namespace browser;  // the code under test
namespace {

// The macro must expand to a string literal, because it initializes a character array.
constexpr char kFooterSite[] = PALISAR_SITE_ADDRESS;

// Base of the filter tests. A test puts pages on the local server, calls Configure to register the
// filter, write its settings and start the engine, and then opens windows. Most tests check both
// ends: what the window shows, and whether the server was ever asked for the refused address.
class FilterTest : public HostedBrowserFixture {
protected:
    // The library is registered and the settings are written before the engine starts, so both are
    // there when the engine looks for helpers. A failed assertion leaves only this method: the
    // test body goes on, but without a started engine. A null edit asks for no particular change
    // to the settings.
    void Configure(const std::function<void(config::ConfigDocument&)>& edit) {
        ASSERT_TRUE(RegisterFilterLibrary(PALISAR_FILTER_PATH));
        // Kept because later steps need the same file: one test hands the path to another process,
        // and another checks that a second write went to the same place.
        settingsPath_ = ConfigureSettings(edit);
        ASSERT_FALSE(settingsPath_.empty());
        StartEngine();
    }
    std::size_t WindowCount() const { return engine_->Windows().size(); }
    // Waits long enough for a refused navigation or window to have shown itself.
    static void Settle(int ms = 1000) {
        // The condition never holds, so the wait lasts its full time. This is for checks that
        // something did not happen, which have no event to wait for.
        WaitFor([] { return false; }, ms);
    }
    // The footer as the filter writes it, read back from the page's DOM.
    QString Footer(BrowserWindow* window) {
        // Gives the link's target and text joined by a bar, or an empty string unless the last
        // element of the body is a centred paragraph whose single child element is a link. A
        // footer that is missing, misplaced or differently built therefore fails the comparison in
        // the same way.
        return RunScript(window->Page(),
                         "(function(){var p=document.body&&document.body.lastElementChild;"
                         "if(!p||p.tagName!=='P'||p.getAttribute('align')!=='center'||"
                         "p.children.length!==1) return '';"
                         "var a=p.firstElementChild; if(a.tagName!=='A') return '';"
                         "return a.getAttribute('href')+'|'+a.textContent;})()")
            .toString();
    }
    // Same target-bar-text form that Footer returns, so the two can be compared directly.
    QString ExpectedFooter() const { return QString::fromLatin1(kFooterSite) + "|With Palisar"; }

    std::string settingsPath_;
};

// The ban names the bare host. The www host must stay open, and the bare host itself must still
// load inside a frame; only opening it as the page of the window is refused.
TEST_F(FilterTest, ABannedHostIsRefusedAtTopLevelWhileTheSameHostLoadsInAFrame) {
    server_.SetHtml("www.banned.example.org", "/",
                    "<html><body><p>allowed site</p>"
                    "<iframe src='http://banned.example.org/frame.html'></iframe></body></html>");
    server_.SetHtml("banned.example.org", "/frame.html", "<html><body>framed</body></html>");
    server_.SetHtml("banned.example.org", "/", "<html><body>banned</body></html>");
    Configure([](config::ConfigDocument& d) { d.AddBanned("banned.example.org"); });
    BrowserWindow* window = OpenWindow("http://www.banned.example.org/");
    ASSERT_TRUE(WaitForLoad(window));
    EXPECT_TRUE(server_.WasRequested("banned.example.org", "/frame.html"));
    EXPECT_EQ(Footer(window), ExpectedFooter());

    // The page's own icon request comes after its load; it must not count as the block
    // page's.
    WaitFor([&] { return server_.WasRequested("www.banned.example.org", "/favicon.ico"); }, 2000);
    // From here on the request list covers only what happens after the refusal, so it can be
    // expected to be completely empty.
    server_.ClearRequests();
    window->Navigate(QUrl("http://banned.example.org/"));
    EXPECT_EQ(WaitForBlockPage(window, QUrl("http://banned.example.org/")),
              "This address was blocked by Palisar: banned.example.org is a banned site.");
    EXPECT_EQ(window->windowTitle(), "Blocked by Palisar - Palisar Browser");
    // Gives a stray request for an icon or a style sheet time to reach the server before the list
    // is checked.
    Settle(500);
    EXPECT_TRUE(server_.Requests().empty())
        << "the block page fetched nothing: " << ::testing::PrintToString(server_.Requests());

    // A picture of it, for a person to look at.
    window->resize(800, 500);
    Settle(500);
    QString shot = QString::fromStdString(ProcessScratchFolder()) + "/block-page.png";
    QByteArray keep = qgetenv("PALISAR_BLOCK_PAGE_SCREENSHOT");
    // The variable names the file to write instead of the one in the scratch folder. Saving must
    // succeed in both cases.
    if (!keep.isEmpty()) shot = QString::fromLocal8Bit(keep);
    EXPECT_TRUE(window->grab().save(shot));

    // The page before it stays in the history: Back returns there, Forward to the block page.
    RunScript(window->Page(), "document.getElementById('back').click(); true");
    ASSERT_TRUE(WaitForPage(window, QUrl("http://www.banned.example.org/")));
    EXPECT_EQ(AddressBar(window), "http://www.banned.example.org/");
    // Going forward must be refused afresh and show the same reason, not load the banned page from
    // the history.
    window->Page()->triggerAction(QWebEnginePage::Forward);
    EXPECT_EQ(WaitForBlockPage(window, QUrl("http://banned.example.org/")),
              "This address was blocked by Palisar: banned.example.org is a banned site.");
    // Covers both the first attempt and the Forward step, since the list was last cleared before
    // either of them.
    EXPECT_FALSE(server_.WasRequested("banned.example.org", "/"));
}

// In this mode a host that is merely not on the list is refused, with a reason of its own. The
// page has one link to an unlisted host and one to its own listed host, so both outcomes are seen
// from the same window.
TEST_F(FilterTest, OnlyAllowedSitesOpenInThatMode) {
    server_.SetHtml("www.example.com", "/",
                    "<html><body><a id=out href='http://other.example.org/'>out</a>"
                    "<a id=in href='http://www.example.com/more.html'>in</a></body></html>");
    server_.SetHtml("www.example.com", "/more.html", "<html><body>more</body></html>");
    server_.SetHtml("other.example.org", "/", "<html><body>other</body></html>");
    Configure([](config::ConfigDocument& d) {
        d.SetInt("Palisar/general/mode", config::OnlyAllowedSites);
        d.AddAllowed("www.example.com");
    });
    BrowserWindow* window = OpenWindow("http://www.example.com/");
    ASSERT_TRUE(WaitForLoad(window));
    // A click starts the navigation from within the page, unlike Navigate, which comes from the
    // window. The filter has to see both.
    RunScript(window->Page(), "document.getElementById('out').click(); true");
    EXPECT_EQ(WaitForBlockPage(window, QUrl("http://other.example.org/")),
              "This address was blocked by Palisar: only allowed sites may be opened.");
    EXPECT_FALSE(server_.WasRequested("other.example.org", "/"));
    RunScript(window->Page(), "document.getElementById('back').click(); true");
    ASSERT_TRUE(WaitForPage(window, QUrl("http://www.example.com/")));
    // Followed after returning from a block page, so this also shows that a refusal leaves the
    // window usable.
    RunScript(window->Page(), "document.getElementById('in').click(); true");
    EXPECT_TRUE(
        WaitFor([&] { return window->LocationUrl() == QUrl("http://www.example.com/more.html"); }));
}

// Three images tell the cases apart: one from a foreign host, one from the bare domain of the
// site, and one from the page's own www host. The bare domain counts as the site's own although
// its host name differs from the page's.
TEST_F(FilterTest, AForeignImageArrivesEmptyWhileTheSitesOwnImagesLoad) {
    server_.SetHtml("www.example.com", "/",
                    "<html><body><img src='http://ads.example.net/banner.png'>"
                    "<img src='http://example.com/logo.png'>"
                    "<img src='http://www.example.com/photo.png'></body></html>");
    server_.SetImage("ads.example.net", "/banner.png");
    server_.SetImage("example.com", "/logo.png");
    server_.SetImage("www.example.com", "/photo.png");
    Configure(nullptr);
    BrowserWindow* window = OpenWindow("http://www.example.com/");
    ASSERT_TRUE(WaitForLoad(window));
    // The index is the image's position in the page. A width of 0 means that no picture was
    // decoded, while 1 is the width of the image the server hands out.
    EXPECT_EQ(ImageWidth(window, 0), 0);
    EXPECT_EQ(ImageWidth(window, 1), 1);
    EXPECT_EQ(ImageWidth(window, 2), 1);
    EXPECT_FALSE(server_.WasRequested("ads.example.net", "/banner.png"));
    EXPECT_TRUE(server_.WasRequested("example.com", "/logo.png"));
    // A lower bound, so that other emptied requests during the load do not break the test.
    EXPECT_GE(engine_->Interceptor().Stats().emptied, 1u);
}

// The refused image has a fixed size and alternative text, so an empty answer alone would still
// leave a 120 by 60 box on the page. The collapse has to hide that box, and the refused frame as
// well, without touching the site's own image.
TEST_F(FilterTest, AnElementWhoseRequestWasRefusedIsCollapsed) {
    server_.SetHtml("www.example.com", "/",
                    "<html><body><p>before</p>"
                    "<img id=ad src='http://ads.example.net/banner.png' width=120 height=60 "
                    "alt='An advertisement'>"
                    "<iframe id=adframe src='http://ads.example.net/frame.html'></iframe>"
                    "<img id=own src='http://www.example.com/photo.png' width=20 height=20>"
                    "<p>after</p></body></html>");
    server_.SetImage("ads.example.net", "/banner.png");
    server_.SetHtml("ads.example.net", "/frame.html", "<html><body>ad</body></html>");
    server_.SetImage("www.example.com", "/photo.png");
    Configure(nullptr);
    BrowserWindow* window = OpenWindow("http://www.example.com/");
    ASSERT_TRUE(WaitForLoad(window));
    // Asks for the computed style, so the answer is the same whether the element was hidden by a
    // style sheet or by its own attribute.
    const auto display = [&](const char* id) {
        return RunScript(window->Page(), QStringLiteral("getComputedStyle(document."
                                                        "getElementById('%1')).display")
                                             .arg(QLatin1String(id)))
            .toString();
    };
    // Polled, because the elements may be hidden only after the load has been reported as
    // finished.
    EXPECT_TRUE(WaitFor([&] { return display("ad") == "none" && display("adframe") == "none"; }))
        << display("ad").toStdString() << " " << display("adframe").toStdString();
    // Inline is the normal display of an image, so the site's own one was left alone.
    EXPECT_EQ(display("own"), "inline");
    // The filter's answer stays what it was: empty, never fetched.
    EXPECT_EQ(ImageWidth(window, 0), 0);
    EXPECT_FALSE(server_.WasRequested("ads.example.net", "/banner.png"));
    EXPECT_FALSE(server_.WasRequested("ads.example.net", "/frame.html"));
    // At least two: the image and the frame.
    EXPECT_GE(engine_->Interceptor().Stats().emptied, 2u);
}

// The script in the body calls window.open while the page is still loading; the button does so
// only when clicked. Both ask for a page on the same site, so it is the moment of the call that
// separates them and not the address.
TEST_F(FilterTest, APopUpDuringLoadIsCancelledAndOneFromAClickAfterwardsOpens) {
    server_.SetHtml(
        "www.example.com", "/",
        "<html><body><button id=b onclick=\"window.open('http://www.example.com/click.html')\">"
        "open</button><script>window.open('http://www.example.com/load.html')</script>"
        "</body></html>");
    server_.SetHtml("www.example.com", "/load.html", "<html><body>load</body></html>");
    server_.SetHtml("www.example.com", "/click.html", "<html><body>click</body></html>");
    Configure(nullptr);
    BrowserWindow* window = OpenWindow("http://www.example.com/");
    ASSERT_TRUE(WaitForLoad(window));
    // A refused window raises nothing to wait for, so a wrongly opened one is given time to appear
    // and to send its request.
    Settle(500);
    EXPECT_EQ(WindowCount(), 1u);
    EXPECT_FALSE(server_.WasRequested("www.example.com", "/load.html"));
    // A refused window opens nothing, not even a block page, and the opener stays as it is.
    EXPECT_EQ(window->Page()->url(), QUrl("http://www.example.com/"));
    // Runs after WaitForLoad, so the page is no longer loading when the second window is asked
    // for.
    RunScript(window->Page(), "document.getElementById('b').click(); true");
    ASSERT_TRUE(WaitFor([&] { return WindowCount() == 2; }));
    // Counting windows is not enough: the new one must also really fetch its page.
    EXPECT_TRUE(WaitFor([&] { return server_.WasRequested("www.example.com", "/click.html"); }));
}

TEST_F(FilterTest, EveryFinishedWebPageEndsWithTheFooterAndAFilePageHasNone) {
    server_.SetHtml(
        "www.example.com", "/",
        "<html><head><title>Filtered</title></head><body style='font-family:sans-serif'>"
        "<h1>A filtered page</h1><p>Its foreign banner is gone:</p>"
        "<img src='http://ads.example.net/banner.png' width=120 height=60 alt=''>"
        "</body></html>");
    server_.SetImage("ads.example.net", "/banner.png");
    std::string file = ProcessScratchFolder() + "/local.html";
    // The page is written to disk because the second half needs a file address, which does not go
    // through the server.
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("<html><body><p id=last>local</p></body></html>", f);
    std::fclose(f);
    Configure(nullptr);

    BrowserWindow* window = OpenWindow("http://www.example.com/");
    ASSERT_TRUE(WaitForLoad(window));
    QString footer;
    // The assignment inside the condition keeps the last footer read, so a timeout prints what was
    // actually there.
    ASSERT_TRUE(WaitFor([&] { return (footer = Footer(window)) == ExpectedFooter(); }))
        << footer.toStdString();
    // One footer per completed page.
    EXPECT_EQ(
        RunScript(window->Page(), "document.querySelectorAll('p[align=center]').length").toInt(),
        1);

    // A picture of it, for a person to look at.
    window->resize(800, 500);
    Settle(700);
    QString shot = QString::fromStdString(ProcessScratchFolder()) + "/filtered-page.png";
    QByteArray keep = qgetenv("PALISAR_BROWSER_SCREENSHOT");
    if (!keep.isEmpty()) shot = QString::fromLocal8Bit(keep);
    EXPECT_TRUE(window->grab().save(shot));

    window->Navigate(QUrl::fromLocalFile(QString::fromStdString(file)));
    ASSERT_TRUE(WaitForLoad(window));
    // Gives a footer that arrives late time to show up before its absence is checked.
    Settle(500);
    // The file's own paragraph is still the last element, so nothing was added after it.
    EXPECT_EQ(RunScript(window->Page(), "document.body.lastElementChild.id").toString(), "last");
}

// Answers the start-up password dialog with `answers`, one per appearance, and every
// message box through the kit's test seam.
class PasswordAnswerer {
public:
    // The password dialog is modal and runs inside the call that creates the window, so the test
    // cannot answer it in line. A timer still fires in the dialog's own event loop, which is why
    // the answerer must exist before the window is created.
    explicit PasswordAnswerer(QStringList answers) : answers_(std::move(answers)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(50);
    }
    // Dialogs filled in so far, wrong and right answers alike.
    int Answered() const { return answered_; }

private:
    void Poll() {
        // The cast yields null when no modal window is up or when another kind is on top, such as
        // a message box. That tick then does nothing and the next one looks again.
        auto* dialog =
            qobject_cast<platform::qt::TemplateDialog*>(QApplication::activeModalWidget());
        if (!dialog || answers_.isEmpty()) return;
        // Both controls must be there before an answer is used up. If either is missing, the
        // answer stays in the list for a later tick.
        auto* edit = qobject_cast<QLineEdit*>(dialog->Control(228));
        auto* ok = qobject_cast<QPushButton*>(dialog->Control(1));
        if (!edit || !ok) return;
        // Each "Please Try Again" box is answered through the seam, so one OK per attempt.
        platform::qt::SetNextMessageBoxAnswer(IDOK);
        // The click may run the dialog's whole handler before it returns, so the answer is taken
        // and counted first. A tick that fires inside that call then sees the next answer and not
        // the same one again.
        edit->setText(answers_.takeFirst());
        ++answered_;
        ok->click();
    }
    QStringList answers_;
    QTimer timer_;
    int answered_ = 0;
};

TEST_F(FilterTest, ThreeWrongPasswordsCloseTheBrowser) {
    // Drops boxes recorded by earlier tests in the same process, which would otherwise add to the
    // count of two below.
    platform::qt::ClearRecordedMessageBoxes();
    PasswordAnswerer answerer({"wrong1", "wrong2", "wrong3"});
    Configure([](config::ConfigDocument& d) {
        d.SetBool("Palisar/general/password/enable", true);
        d.SetText("Palisar/general/password/text", "secret");
    });
    bool lastClosed = false;
    // Connected before the window exists, so that even a very early close is noticed.
    QObject::connect(engine_.get(), &BrowserEngine::LastWindowClosed, [&] { lastClosed = true; });
    // A QPointer turns null when the window is destroyed, which is how the test sees the close
    // without touching a dead object.
    QPointer<BrowserWindow> window = engine_->CreateBrowserWindow();
    EXPECT_EQ(answerer.Answered(), 3);
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_TRUE(lastClosed);
    int tryAgain = 0;
    for (const auto& box : platform::qt::RecordedMessageBoxes())
        if (box.text == "Please Try Again" && box.caption == "Invalid password") ++tryAgain;
    // Only the first and second failures offer another try. The third one closes the browser
    // instead.
    EXPECT_EQ(tryAgain, 2);
}

// The last permitted attempt is the boundary: two failures must not count against a correct third
// answer.
TEST_F(FilterTest, TheRightPasswordAtTheThirdTryLetsTheBrowserRun) {
    PasswordAnswerer answerer({"wrong1", "wrong2", "secret"});
    Configure([](config::ConfigDocument& d) {
        d.SetBool("Palisar/general/password/enable", true);
        d.SetText("Palisar/general/password/text", "secret");
    });
    server_.SetHtml("www.example.com", "/", "<html><body>in</body></html>");
    QPointer<BrowserWindow> window = OpenWindow("http://www.example.com/");
    ASSERT_FALSE(window.isNull());
    ASSERT_TRUE(WaitForLoad(window));
    // A late close after a successful load would show up within this time.
    Settle(500);
    EXPECT_FALSE(window.isNull());
}

// A moment on one fixed day. Seconds and milliseconds stay zero, so At(9, 0) is exactly the full
// hour.
SYSTEMTIME At(int hour, int minute) {
    SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 5;
    t.wDay = 6;
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    return t;
}

// With the browser disabled from 9 to 17, windows opened at 8:59 must work. Moving the clock to
// 9:00 then has to close both of them, not just the one in front.
TEST_F(FilterTest, TheBrowserScheduleClosesEveryWindowWhenItsTimeIsUp) {
    platform::qt::ClearRecordedMessageBoxes();
    Configure([](config::ConfigDocument& d) {
        d.SetInt("Palisar/schedule/ie/mode", config::DisableInInterval);
        d.SetInt("Palisar/schedule/ie/interval/from/Hour", 9);
        d.SetInt("Palisar/schedule/ie/interval/to/Hour", 17);
    });
    // The host services belong to the engine, so the clock can be set only after Configure. It
    // must still come before the first window, or the schedule would be judged by the real time of
    // day.
    engine_->HostServices()->SetClockForTest(At(8, 59));
    server_.SetHtml("www.example.com", "/", "<html><body>day</body></html>");
    QPointer<BrowserWindow> first = OpenWindow("http://www.example.com/");
    QPointer<BrowserWindow> second = OpenWindow("http://www.example.com/");
    ASSERT_TRUE(WaitForLoad(first));
    Settle(500);
    ASSERT_FALSE(first.isNull());
    // Set before the clock moves, because the message appears from the timer while the test is
    // waiting and nobody is there to press a button.
    platform::qt::SetNextMessageBoxAnswer(IDOK);
    engine_->HostServices()->SetClockForTest(At(9, 0));
    // The schedule timer runs every 30 seconds.
    ASSERT_TRUE(WaitFor([&] { return first.isNull() && second.isNull(); }, 45000));
    auto boxes = platform::qt::RecordedMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    // The newest box is the one checked, so boxes shown earlier do not matter.
    EXPECT_EQ(boxes.back().text, "Internet Explorer is stopped");
    EXPECT_EQ(boxes.back().caption, "Palisar");
}

// This mode depends on no hours, so the test needs no clock of its own and gives the same result
// at any time of day.
TEST_F(FilterTest, ABrowserStartedInsideTheExcludedHoursClosesAtOnce) {
    Configure([](config::ConfigDocument& d) {
        d.SetInt("Palisar/schedule/ie/mode", config::DisableAlways);
    });
    QPointer<BrowserWindow> window = engine_->CreateBrowserWindow();
    EXPECT_TRUE(WaitFor([&] { return window.isNull(); }));
}

// The same address is opened before and after the change. The first visit proves that nothing else
// refuses it, so the later block can come only from the edited settings.
TEST_F(FilterTest, ASaveAndNotifyFromAnotherProcessChangesTheNextNavigation) {
    server_.SetHtml("www.example.com", "/", "<html><body>start</body></html>");
    server_.SetHtml("later.example.org", "/", "<html><body>later</body></html>");
    Configure(nullptr);
    BrowserWindow* window = OpenWindow("http://www.example.com/");
    ASSERT_TRUE(WaitForLoad(window));
    // Allowed before the change.
    window->Navigate(QUrl("http://later.example.org/"));
    ASSERT_TRUE(WaitForLoad(window));
    EXPECT_TRUE(server_.WasRequested("later.example.org", "/"));
    // Leaves the address again, so that opening it later is a real navigation and not a reload of
    // the page already shown.
    window->Navigate(QUrl("http://www.example.com/"));
    ASSERT_TRUE(WaitForLoad(window));
    server_.ClearRequests();

    QProcess editor;
    // The tool gets the settings file and the host to ban. Running it as a separate process shows
    // that the notice crosses the process boundary.
    editor.start(QStringLiteral(SAVE_AND_NOTIFY_TOOL),
                 {QString::fromStdString(settingsPath_), QStringLiteral("later.example.org")});
    ASSERT_TRUE(editor.waitForFinished(20000));
    // A tool that ran but failed also counts as finished, so the exit code needs its own check.
    ASSERT_EQ(editor.exitCode(), 0) << editor.readAllStandardError().toStdString();
    // The reload runs on the filter's own thread; give it a moment, then navigate.
    Settle(1500);
    window->Navigate(QUrl("http://later.example.org/"));
    EXPECT_EQ(WaitForBlockPage(window, QUrl("http://later.example.org/")),
              "This address was blocked by Palisar: later.example.org is a banned site.");
    EXPECT_FALSE(server_.WasRequested("later.example.org", "/"));
}

// The filter refuses by the settings it has loaded, while the reason is worked out from the
// settings document. Once the two disagree there is no reason to be found, and the page has to
// fall back to the plain sentence rather than invent one.
TEST_F(FilterTest, TheBlockPageSaysOnlyThatItWasBlockedWhenTheSettingsNoLongerTellWhy) {
    server_.SetHtml("www.example.com", "/", "<html><body>start</body></html>");
    Configure([](config::ConfigDocument& d) { d.AddBanned("gone.example.org"); });
    BrowserWindow* window = OpenWindow("http://www.example.com/");
    ASSERT_TRUE(WaitForLoad(window));
    // The document changes without a word to the filter, which still refuses the host.
    ASSERT_EQ(ConfigureSettings(nullptr), settingsPath_);
    // Query and fragment are there on purpose: both must survive the trip through the block page
    // and appear in the address it displays.
    window->Navigate(QUrl("http://gone.example.org/a?b=1#c"));
    EXPECT_EQ(WaitForBlockPage(window, QUrl("http://gone.example.org/a?b=1#c")),
              "This address was blocked by Palisar.");
    EXPECT_EQ(
        RunScript(window->Page(), "document.getElementById('address').textContent").toString(),
        "http://gone.example.org/a?b=1#c");
}

TEST_F(FilterTest, AWebPageCannotOpenOrFrameTheBlockPage) {
    // Built with the browser's own function, so the address is well formed. If it does not open,
    // that is because a web page asked for it and not because of a spelling mistake.
    const QString forged = BlockPageUrl(QUrl("http://forged.example/")).toString();
    server_.SetHtml("www.example.com", "/",
                    ("<html><body><a id=l href='" + forged + "'>x</a><iframe id=f src='" + forged +
                     "'></iframe></body></html>")
                        .toStdString());
    Configure(nullptr);
    BrowserWindow* window = OpenWindow("http://www.example.com/");
    ASSERT_TRUE(WaitForLoad(window));
    RunScript(window->Page(), "document.getElementById('l').click(); true");
    // The second way in. The link navigates the window itself, this call asks for a new one, and
    // the frame in the markup has already tried the third.
    RunScript(window->Page(), "window.open(document.getElementById('l').href); true");
    Settle();
    EXPECT_EQ(window->LocationUrl(), QUrl("http://www.example.com/"));
    EXPECT_EQ(window->Page()->url(), QUrl("http://www.example.com/"));
    // The script answers none in two cases: the frame's document cannot be reached, which throws,
    // or it can but has no reason element. Only a block page really shown in the frame gives the
    // other answer.
    EXPECT_EQ(RunScript(window->Page(),
                        "(function(){try{return document.getElementById('f').contentDocument"
                        ".getElementById('reason')?'shown':'none';}catch(e){return 'none';}})()")
                  .toString(),
              "none");
    // All windows are checked, because window.open could have put the page into a second one.
    for (BrowserWindow* w : engine_->Windows())
        EXPECT_NE(w->Page()->url().scheme(), kBlockScheme) << "no window shows it";
}

TEST_F(FilterTest, WorkingOfflineTheFilteredBrowserFetchesNothing) {
    server_.SetHtml("www.example.com", "/", "<html><body>online</body></html>");
    Configure(nullptr);
    // Switched before the first window opens, so not even its first request can go out.
    ASSERT_TRUE(platform::SetWorkingOffline(true));
    BrowserWindow* window = OpenWindow("http://www.example.com/");
    // The status text shows that the navigation was dealt with. Without this wait, an empty
    // request list could simply mean that nothing had started yet.
    ASSERT_TRUE(WaitFor([&] { return window->StatusText().contains("Working offline"); }));
    Settle();
    EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
}  // namespace testsupport
