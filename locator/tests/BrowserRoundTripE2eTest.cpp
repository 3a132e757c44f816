// The browser button against the real browser (palisar-browser in automation mode): two
// presses give one window, an http page's URL reaches the field when the user comes back, a
// file page's does not, and a window the user closed is replaced by a new one.
#include <QDeadlineTimer>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "LoopbackHttpServer.h"
#include "LocatorFixture.h"
#include "locator/BrowserLauncher.h"
#include "locator/LocatorDialog.h"
#include "locator/LocatorResources.h"
#include "platform/Registry.h"
#include "platform/qt/MessageBox.h"

namespace testsupport {

using namespace locator;  // the code under test
namespace {

// The real launcher, counting what it makes and keeping each browser so that the test can
// navigate it as the user would and close it at the end.
class RecordingLauncher final : public BrowserLauncher {
public:
    RecordingLauncher() : real_(MakeAutomationBrowserLauncher()) {}
    ~RecordingLauncher() override {
        for (const auto& browser : created) browser->Quit();
    }

    HRESULT CreateBrowser(platform::ComPtr<IWebBrowser2>* browser) override {
        const HRESULT hr = real_->CreateBrowser(browser);
        if (SUCCEEDED(hr) && *browser) created.push_back(*browser);
        return hr;
    }
    bool IsBrowserWindow(IWebBrowser2* browser, HWND window) override {
        return real_->IsBrowserWindow(browser, window);
    }
    void BringToFront(IWebBrowser2* browser, HWND window) override {
        real_->BringToFront(browser, window);
    }

    std::vector<platform::ComPtr<IWebBrowser2>> created;

private:
    std::unique_ptr<BrowserLauncher> real_;
};

std::string LocationOf(IWebBrowser2* browser) {
    platform::ComBstr url;
    if (FAILED(browser->get_LocationURL(url.Put()))) return "<failed>";
    return url.Str();
}

// Spins the event loop until `done` or the time is up.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 30000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return done();
        QTest::qWait(50);
    }
    return true;
}

class BrowserRoundTripTest : public testsupport::LocatorFixture {
protected:
    void SetUp() override {
        // The browser keeps its profile under HOME, which is the scratch user's.
        testsupport::LocatorFixture::SetUp();
        ASSERT_TRUE(server_.IsRunning());
        server_.Serve("/settings.html", "<html><body>Palisar settings</body></html>", 200,
                      "text/html");
        filePage_ = WriteFile("page.html", "<html><body>a local page</body></html>");
        // The browser's home page, which the browser button opens.
        homeUrl_ = server_.Url("/settings.html");
        UniqueHKey key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Palisar\\Browser", KEY_ALL_ACCESS,
                                  key.put()),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key.get(), "Start Page", REG_SZ,
                                 reinterpret_cast<const BYTE*>(homeUrl_.c_str()),
                                 static_cast<DWORD>(homeUrl_.size() + 1)),
                  ERROR_SUCCESS);
        platform::qt::AnswerMessageBoxesByDefault(true);
    }
    void TearDown() override {
        platform::qt::ClearMessageBoxAnswers();
        platform::qt::ClearRecordedMessageBoxes();
        testsupport::LocatorFixture::TearDown();
    }
    static void ComeBack(TemplateDialog& d) { SendMessageA(d.Hwnd(), WM_ACTIVATEAPP, TRUE, 0); }

    testsupport::LoopbackHttpServer server_;
    std::string homeUrl_;
    std::string filePage_;
};

TEST_F(BrowserRoundTripTest, PicksTheWebPageTheUserFoundInTheBrowser) {
    RecordingLauncher launcher;
    LocatorDialog dialog(launcher);
    const INT_PTR result = RunDialog(dialog, [&](TemplateDialog& d) {
        Press(d, IDC_BROWSER);
        ASSERT_EQ(launcher.created.size(), 1u) << "the browser did not start";
        IWebBrowser2* browser = launcher.created[0].Get();
        const HWND window = dialog.BrowserWindow();
        ASSERT_NE(window, nullptr);
        VARIANT_BOOL visible = VARIANT_FALSE;
        EXPECT_EQ(browser->get_Visible(&visible), S_OK);
        EXPECT_EQ(visible, VARIANT_TRUE);
        ASSERT_TRUE(WaitFor([&] { return LocationOf(browser) == homeUrl_; }))
            << "the browser shows " << LocationOf(browser);

        Press(d, IDC_BROWSER);
        EXPECT_EQ(launcher.created.size(), 1u) << "a second press opens no second window";
        EXPECT_EQ(dialog.BrowserWindow(), window);

        ComeBack(d);
        EXPECT_EQ(LocationText(d), QString::fromStdString(homeUrl_));

        // The user goes on to a local file: coming back leaves the field alone.
        TypeLocation(d, QStringLiteral("/typed/palisar.xml"));
        const std::string fileUrl = "file://" + filePage_;
        platform::ComBstr url(fileUrl);
        ASSERT_EQ(browser->Navigate(url.Get(), nullptr, nullptr, nullptr, nullptr), S_OK);
        ASSERT_TRUE(WaitFor([&] { return LocationOf(browser) == fileUrl; }))
            << "the browser shows " << LocationOf(browser);
        ComeBack(d);
        EXPECT_EQ(LocationText(d), QStringLiteral("/typed/palisar.xml"));

        // The user closes the browser window; the next press opens a new one.
        EXPECT_EQ(browser->Quit(), S_OK);
        ASSERT_TRUE(WaitFor([&] { return !launcher.IsBrowserWindow(browser, window); }));
        Press(d, IDC_BROWSER);
        EXPECT_EQ(launcher.created.size(), 2u);
        EXPECT_NE(dialog.Browser(), browser);
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(testsupport::ReadStoredLocation());
}

}  // namespace
}  // namespace testsupport
