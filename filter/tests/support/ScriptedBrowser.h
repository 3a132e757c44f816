// A test's browser window: IWebBrowser2 with a DWebBrowserEvents2 connection point, and
// IShellBrowser when it plays a shell window. It fires the browser's events through the
// subscribed sinks' Invoke with real DISPPARAMS (arguments in reverse order, URL and Cancel
// by reference) and records what the filter asked of it (Quit).
//
// Navigate plays a whole top-level navigation: BeforeNavigate2, and unless cancelled the
// old page's before-unload, a new document, NavigateComplete2, the ready states up to
// "complete", DocumentComplete and the window's load event. The single steps are public
// too, so a test can stop anywhere in between.
#pragma once

#include "ScriptedPage.h"
#include "platform/Com.h"
#include "platform/testsupport/ScriptedHostServices.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class ScriptedConnectionPoint;

// A frame inside the page: its events carry this object as pDisp instead of the browser.
class ScriptedFrame final : public platform::ComObject<IDispatch> {
public:
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

private:
    ~ScriptedFrame() override = default;
};

class ScriptedBrowser final : public platform::ComObject<IWebBrowser2, IConnectionPointContainer> {
public:
    // `host` makes the browser's top window; `shell` makes it answer IShellBrowser.
    explicit ScriptedBrowser(testsupport::ScriptedHostServices& host, bool shell = false);

    HWND Window() const { return window_; }
    int QuitCount() const { return quits_.load(); }
    // Sinks subscribed to the events right now.
    std::size_t SinkCount() const;
    platform::ComPtr<IDispatch> FirstSink() const;
    platform::ComPtr<ScriptedDocument> Document() const;

    // --- events; each returns the Cancel the sinks left (false for events without one)
    bool BeforeNavigate2(const std::string& url, IDispatch* frame = nullptr);
    // Arguments as given, for the malformed cases.
    void Fire(DISPID id, std::vector<platform::ComVariant>& reversedArguments);
    bool NewWindow2();
    void NavigateComplete2(const std::string& url, IDispatch* frame = nullptr);
    void DocumentComplete(const std::string& url, IDispatch* frame = nullptr);
    void OnQuit();

    // --- whole steps
    // BeforeNavigate2; unless cancelled: the old page's before-unload, a new "loading"
    // document and NavigateComplete2. Returns false when cancelled.
    bool BeginNavigation(const std::string& url, bool withBody = true);
    // "interactive", "complete", DocumentComplete and the window's load event.
    void FinishNavigation();
    bool Navigate(const std::string& url) {
        if (!BeginNavigation(url)) return false;
        FinishNavigation();
        return true;
    }
    // The user closes the window: OnQuit, then the window is destroyed.
    void Close();
    void DestroyWindow();
    // Waits (bounded) until no sink is subscribed any more; false on time-out.
    bool WaitForNoSinks(int timeoutMs = 5000) const;

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    // IWebBrowser2
    HRESULT get_HWND(HWND* pHWND) override;
    HRESULT get_Document(IDispatch** ppDisp) override;
    HRESULT Quit() override;
    HRESULT Navigate(BSTR, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT put_Visible(VARIANT_BOOL) override { return S_OK; }
    HRESULT get_Visible(VARIANT_BOOL* pBool) override;
    HRESULT GoHome() override { return E_NOTIMPL; }
    HRESULT get_LocationURL(BSTR* LocationURL) override;
    // IConnectionPointContainer
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

protected:
    HRESULT QueryInterfaceExtra(REFIID riid, void** ppvObject) override;

private:
    ~ScriptedBrowser() override;

    struct ShellMarker;
    testsupport::ScriptedHostServices& host_;
    HWND window_;
    bool shell_;
    platform::ComPtr<ScriptedConnectionPoint> events_;
    mutable std::mutex mutex_;
    platform::ComPtr<ScriptedDocument> document_;
    std::atomic<int> quits_{0};
};

}  // namespace testsupport
