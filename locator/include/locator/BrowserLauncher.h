// How the locator reaches a web browser window: created as an automation object
// (IWebBrowser2), its window asked about and brought forward. The browser window lives in
// another process, so only the launcher that made the browser can answer for its window.
#pragma once

#include <memory>

#include "platform/Com.h"

namespace locator {

class BrowserLauncher {
public:
    virtual ~BrowserLauncher() = default;

    // A new browser with its own window, not yet visible (CoCreateInstance of the browser).
    // On failure *browser stays empty.
    virtual HRESULT CreateBrowser(platform::ComPtr<IWebBrowser2>* browser) = 0;
    // IsWindow for the handle `browser` gave by get_HWND: false once that window is gone.
    virtual bool IsBrowserWindow(IWebBrowser2* browser, HWND window) = 0;
    // SetForegroundWindow for that window.
    virtual void BringToFront(IWebBrowser2* browser, HWND window) = 0;
};

// The launcher over the browser's automation channel (palisar-browser). When the program
// was built without the browser, a launcher whose browsers cannot be created.
std::unique_ptr<BrowserLauncher> MakeAutomationBrowserLauncher();

}  // namespace locator
