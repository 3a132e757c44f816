// The browser button and coming back to the dialog, with a scripted browser.
#include <QApplication>
#include <QLineEdit>
#include <ostream>
#include <string>

#include "DialogDriver.h"
#include "FakeBrowser.h"
#include "LocatorFixture.h"
#include "locator/LocatorDialog.h"
#include "locator/LocatorResources.h"
#include "platform/qt/MessageBox.h"

namespace testsupport {

using namespace locator;  // the code under test
namespace {

class BrowserButtonTest : public testsupport::LocatorFixture {
protected:
    // WM_ACTIVATEAPP with TRUE is what a window receives when its application becomes the active
    // one. SendMessageA returns after the message was handled, so a test can check the field on
    // the next line.
    void ComeBack(TemplateDialog& d) { SendMessageA(d.Hwnd(), WM_ACTIVATEAPP, TRUE, 0); }

    // The fakes count themselves down through a pointer into this object, so it has to outlive the
    // dialogs. It does, because each test makes its dialog as a local and that goes before the
    // fixture's members.
    FakeLauncher launcher_;
};

TEST_F(BrowserButtonTest, OneWindowAtATimeAndANewOneAfterTheUserClosedIt) {
    LocatorDialog dialog(launcher_);
    const INT_PTR result = RunDialog(dialog, [&](TemplateDialog& d) {
        Press(d, IDC_BROWSER);
        // A failed ASSERT leaves just the script, not the test. The dialog then stays open until
        // RunDialog's guard ends it with kTimedOut.
        ASSERT_EQ(launcher_.createCalls, 1);
        FakeBrowser* first = launcher_.Last();
        EXPECT_TRUE(first->visible);
        EXPECT_EQ(first->goHomeCalls, 1);
        EXPECT_EQ(dialog.BrowserWindow(), first->Window());

        Press(d, IDC_BROWSER);
        EXPECT_EQ(launcher_.createCalls, 1) << "the open window is only brought forward";
        EXPECT_EQ(first->goHomeCalls, 1);
        // Two entries for one window: the press that creates the browser brings it forward too,
        // and so does the second press.
        EXPECT_EQ(launcher_.broughtToFront, (std::vector<HWND>{first->Window(), first->Window()}));

        // This takes the handle out of openWindows, so IsBrowserWindow answers false for it and
        // the next press has to make a new browser.
        launcher_.CloseWindow(first);
        Press(d, IDC_BROWSER);
        ASSERT_EQ(launcher_.createCalls, 2);
        FakeBrowser* second = launcher_.Last();
        // The count falls back to 1 when the first fake's destructor has run, so `first` must not
        // be used from here on.
        EXPECT_EQ(launcher_.aliveBrowsers, 1) << "the closed window's browser was let go";
        EXPECT_EQ(second->goHomeCalls, 1);
        EXPECT_EQ(dialog.BrowserWindow(), second->Window());
        EXPECT_EQ(launcher_.broughtToFront.back(), second->Window());
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    // The dialog object keeps its browser after the modal run has ended. Letting it go here shows
    // that the dialog held the last reference.
    dialog.ReleaseBrowser();
    EXPECT_EQ(launcher_.aliveBrowsers, 0);
    EXPECT_FALSE(testsupport::ReadStoredLocation()) << "nothing stored";
}

TEST_F(BrowserButtonTest, ABrowserThatCannotStartLeavesTheButtonDoingNothing) {
    launcher_.failCreate = true;
    LocatorDialog dialog(launcher_);
    RunDialog(dialog, [&](TemplateDialog& d) {
        Press(d, IDC_BROWSER);
        Press(d, IDC_BROWSER);
        // createCalls goes up before the launcher fails, so refused attempts are counted as well.
        EXPECT_EQ(launcher_.createCalls, 2) << "every press tries again";
        EXPECT_EQ(dialog.Browser(), nullptr);
        EXPECT_TRUE(launcher_.broughtToFront.empty());
        ComeBack(d);
        EXPECT_EQ(LocationText(d), QString());
        Press(d, IDCANCEL);
    });
}

struct ComingBackCase {
    const char* name;
    std::string shown;  // what the browser shows
    bool taken;         // whether the field takes it
    friend void PrintTo(const ComingBackCase& c, std::ostream* os) { *os << c.name; }
};

class ComingBackTest : public BrowserButtonTest,
                       public ::testing::WithParamInterface<ComingBackCase> {};

// Starting from typed text separates the two outcomes: a page that is taken replaces it, one that
// is refused leaves it as it was.
TEST_P(ComingBackTest, OnlyWebUrlsReachTheField) {
    const ComingBackCase& c = GetParam();
    LocatorDialog dialog(launcher_);
    RunDialog(dialog, [&](TemplateDialog& d) {
        TypeLocation(d, QStringLiteral("/typed/palisar.xml"));
        Press(d, IDC_BROWSER);
        ASSERT_NE(launcher_.Last(), nullptr);
        launcher_.Last()->location = c.shown;
        // The focus is put on OK first, so the check below shows that coming back moved it to the
        // field.
        Button(d, IDOK)->setFocus();
        ComeBack(d);
        const QString expected =
            c.taken ? QString::fromStdString(c.shown) : QStringLiteral("/typed/palisar.xml");
        EXPECT_EQ(LocationText(d), expected);
        if (c.taken) {
            // The dialog's focus widget: the offscreen window need not be the active one.
            QWidget* focus = d.focusWidget();
            EXPECT_TRUE(focus == LocationField(d) || focus == LocationField(d)->lineEdit())
                << "the field has the focus";
        }
        Press(d, IDCANCEL);
    });
    EXPECT_FALSE(testsupport::ReadStoredLocation()) << "coming back stores nothing";
}

// The upper-case case shows that the scheme is matched whatever its case and that the URL is taken
// over unchanged, not lowered. NotAUrl has a host and a path but no scheme, which is enough to
// refuse it.
INSTANTIATE_TEST_SUITE_P(
    Urls, ComingBackTest,
    ::testing::Values(ComingBackCase{"Http", "http://config.example/palisar.xml", true},
                      ComingBackCase{"Https", "https://config.example:8443/a/palisar.xml?v=2",
                                     true},
                      ComingBackCase{"UpperCaseScheme", "HTTP://CONFIG.EXAMPLE/palisar.xml", true},
                      ComingBackCase{"File", "file:///home/user/palisar.xml", false},
                      ComingBackCase{"AboutBlank", "about:blank", false},
                      ComingBackCase{"Ftp", "ftp://config.example/palisar.xml", false},
                      ComingBackCase{"NotAUrl", "config.example/palisar.xml", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrowserButtonTest, ComingBackWithoutABrowserOrWhileLeavingChangesNothing) {
    LocatorDialog dialog(launcher_);
    RunDialog(dialog, [&](TemplateDialog& d) {
        TypeLocation(d, QStringLiteral("/typed.xml"));
        ComeBack(d);  // no browser yet
        EXPECT_EQ(LocationText(d), QStringLiteral("/typed.xml"));

        Press(d, IDC_BROWSER);
        FakeBrowser* browser = launcher_.Last();
        browser->location = "http://config.example/palisar.xml";
        // The count is taken after the press, so it does not matter whether the press itself asked
        // for the URL. Leaving must not add to it.
        const int queries = browser->locationQueries;
        SendMessageA(d.Hwnd(), WM_ACTIVATEAPP, FALSE, 0);  // the user leaves for the browser
        EXPECT_EQ(browser->locationQueries, queries);
        EXPECT_EQ(LocationText(d), QStringLiteral("/typed.xml"));

        // The fake still holds an http URL that would be taken, but once closed its
        // get_LocationURL fails. The field must keep its text then, not become empty.
        launcher_.CloseWindow(browser);  // its URL can no longer be asked for
        ComeBack(d);
        EXPECT_EQ(LocationText(d), QStringLiteral("/typed.xml"));
        Press(d, IDCANCEL);
    });
}

}  // namespace
}  // namespace testsupport
