// LocatorDialog: Tandrel's one window. The user types, browses for, or picks in a browser
// window the path or URL of the settings document; OK checks that it holds a valid document
// and stores it as the configured location.
//
// It runs template 129 through the window kit's DialogBoxIndirectParamA, so the host
// services of the program (QtHostServices) must be installed.
#pragma once

#include "locator/BrowserLauncher.h"
#include "platform/Com.h"
#include "platform/Result.h"
#include "platform/WinUser.h"

namespace locator {

class LocatorDialog {
public:
    explicit LocatorDialog(BrowserLauncher& launcher);
    ~LocatorDialog();
    LocatorDialog(const LocatorDialog&) = delete;
    LocatorDialog& operator=(const LocatorDialog&) = delete;

    // Runs modally, owned by `owner` (may be null): 1 after OK, 2 after Cancel, Esc or the
    // close box, -1 when the dialog cannot be created.
    INT_PTR DoModal(HWND owner);

    // The browser the browser button opened, or null; its window's handle, or null.
    IWebBrowser2* Browser() const { return browser_.Get(); }
    HWND BrowserWindow() const { return browserWindow_; }
    // Lets go of the browser; its window stays open.
    void ReleaseBrowser();

private:
    static INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnInitDialog();
    void OnOk();
    void OnCancel();
    void OnBrowse();
    void OnBrowser();
    void OnActivateApp(bool active);
    void ShowInvalidLocation(const platform::Error& cause);

    BrowserLauncher& launcher_;
    HWND dialog_ = nullptr;
    platform::ComPtr<IWebBrowser2> browser_;
    HWND browserWindow_ = nullptr;
};

// The whole program: the dialog owned by the window active at that moment; the browser is
// let go when it ends (its window stays open). Returns the exit code: the dialog's result.
int RunLocator(BrowserLauncher& launcher);

}  // namespace locator
