// The browser button's browser: palisar-browser driven through its automation channel.
#include "locator/BrowserLauncher.h"

#if PALISAR_LOCATOR_HAS_BROWSER
#include "browser/AutomationClient.h"
#endif

namespace locator {

namespace {

#if PALISAR_LOCATOR_HAS_BROWSER

class AutomationBrowserLauncher final : public BrowserLauncher {
public:
    HRESULT CreateBrowser(platform::ComPtr<IWebBrowser2>* browser) override {
        platform::ComPtr<browser::automation::RemoteBrowser> remote;
        const HRESULT hr = browser::automation::RemoteBrowser::Create({}, &remote);
        if (FAILED(hr) || !remote) return FAILED(hr) ? hr : E_FAIL;
        *browser = std::move(remote);
        return S_OK;
    }

    bool IsBrowserWindow(IWebBrowser2* browser, HWND window) override {
        // Only a browser this launcher made knows about its window.
        auto* remote = dynamic_cast<browser::automation::RemoteBrowser*>(browser);
        return remote && window && remote->IsWindow(window);
    }

    void BringToFront(IWebBrowser2* browser, HWND) override {
        // Showing the window through the channel also raises and activates it.
        if (browser) browser->put_Visible(VARIANT_TRUE);
    }
};

#else

// Built without the browser: the browser button does nothing, as when no browser starts.
class AutomationBrowserLauncher final : public BrowserLauncher {
public:
    HRESULT CreateBrowser(platform::ComPtr<IWebBrowser2>*) override { return E_NOTIMPL; }
    bool IsBrowserWindow(IWebBrowser2*, HWND) override { return false; }
    void BringToFront(IWebBrowser2*, HWND) override {}
};

#endif

}  // namespace

std::unique_ptr<BrowserLauncher> MakeAutomationBrowserLauncher() {
    return std::make_unique<AutomationBrowserLauncher>();
}

}  // namespace locator
