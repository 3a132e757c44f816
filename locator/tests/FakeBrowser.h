// A browser for the dialog tests: a scripted IWebBrowser2 and a launcher that makes them,
// recording what the dialog asks of both. A "user" closes a window with CloseWindow.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "locator/BrowserLauncher.h"
#include "platform/Com.h"

namespace testsupport {

class FakeBrowser final : public platform::ComObject<IWebBrowser2> {
public:
    FakeBrowser(HWND window, int* alive) : window_(window), alive_(alive) { ++*alive_; }

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    HRESULT get_HWND(HWND* window) override;
    HRESULT get_Document(IDispatch** document) override;
    HRESULT Quit() override;
    HRESULT Navigate(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override;
    HRESULT put_Visible(VARIANT_BOOL visible) override;
    HRESULT get_Visible(VARIANT_BOOL* visible) override;
    HRESULT GoHome() override;
    HRESULT get_LocationURL(BSTR* url) override;

    HWND Window() const { return window_; }
    bool closed = false;
    bool visible = false;
    int goHomeCalls = 0;
    int locationQueries = 0;
    std::string location = "about:blank";

private:
    ~FakeBrowser() override { --*alive_; }
    HWND window_;
    int* alive_;
};

class FakeLauncher final : public locator::BrowserLauncher {
public:
    HRESULT CreateBrowser(platform::ComPtr<IWebBrowser2>* browser) override;
    bool IsBrowserWindow(IWebBrowser2* browser, HWND window) override;
    void BringToFront(IWebBrowser2* browser, HWND window) override;

    // The browser the last press made; only valid while someone holds it.
    FakeBrowser* Last() const { return created.empty() ? nullptr : created.back(); }
    // The user closes that browser's window.
    void CloseWindow(FakeBrowser* browser);

    bool failCreate = false;
    int createCalls = 0;
    int aliveBrowsers = 0;  // FakeBrowser objects that still exist
    // Not owned: the launcher must not keep a browser alive that the dialog let go.
    std::vector<FakeBrowser*> created;
    std::set<HWND> openWindows;
    std::vector<HWND> broughtToFront;
};

}  // namespace testsupport
