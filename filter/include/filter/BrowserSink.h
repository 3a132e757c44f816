// The state of one browser window and the receiver of its DWebBrowserEvents2: it cancels
// top-level navigation to hosts the settings forbid, cancels pop-ups while a page loads or
// unloads, records the hosts of the page being opened and of the page shown (which the
// request filter reads), appends the footer to finished pages and follows the page's
// loading state through three page handlers.
//
// Locks: the page hosts live in the filter object (Main::SetPendingHost, SetCurrentHost),
// written under the filter lock, which also publishes them for the request filter; a
// request therefore sees each host before or after an update, never halfway. `scheme` and
// `blockNewWindows` are single atomic words, written inside the filter lock where the
// algorithm says so and read without it.
#pragma once

#include "filter/Main.h"
#include "filter/PageEventHandler.h"
#include "filter/UrlHost.h"
#include "platform/Com.h"

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace filter {

class BrowserSink final : public platform::ComObject<IDispatch> {
public:
    BrowserSink();

    // Run once when the sink is made: remembers the filter and the browser, subscribes to
    // the browser's events and reads its window. Called under the filter's window list lock.
    void Attach(Main* filter, IUnknown* site) REQUIRES(filter->WindowListLock());
    // Lets go of the page handlers' references to this sink (PageEventHandler.h); done when
    // the sink unsubscribes, or by the filter object for a sink that never did.
    void DisconnectPageHandlers();

    // IDispatch: DWebBrowserEvents2
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                   DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                   UINT* puArgErr) override;

    // The page handlers' operations.
    void OnReadyStateChange();
    void OnBeforeUnload();
    void OnPageLoad();

    // For tests.
    std::optional<std::string> PendingHost();
    std::optional<std::string> CurrentHost();
    int Scheme() const { return scheme_.load(std::memory_order_acquire); }
    bool BlockNewWindows() const { return blockNewWindows_.load(std::memory_order_acquire); }
    bool Subscribed() const { return subscribed_.load(std::memory_order_acquire); }

    // The filter object's note of where this window sits in its list of page hosts; a
    // guess it checks before it trusts it.
    std::size_t PageSlotHint() const { return pageSlot_.load(std::memory_order_relaxed); }
    void SetPageSlotHint(std::size_t slot) const {
        pageSlot_.store(slot, std::memory_order_relaxed);
    }

private:
    ~BrowserSink() override;

    bool IsOwnBrowser(const VARIANT& pDisp) const;
    void BeforeNavigate2(DISPPARAMS& params);
    void NewWindow2(DISPPARAMS& params);
    void NavigateComplete2(DISPPARAMS& params);
    void DocumentComplete(DISPPARAMS& params);
    void OnQuit();
    // Records a completed top-level page (NavigateComplete2, DocumentComplete): its scheme,
    // and its host for an http(s) page, else no host; gives the new scheme.
    int RecordPage(std::string_view url);
    void HookPage();
    void InsertFooter();
    platform::ComPtr<IHTMLDocument2> CurrentDocument() const;
    platform::ComPtr<IHTMLWindow2> CurrentWindow() const;
    bool PopupBlockingOn() const;
    // Ends the event subscription and disconnects the page handlers; `listReference` is the
    // reference the window list held (null when it had none), given back afterwards.
    void Unsubscribe(platform::ComPtr<BrowserSink> listReference);
    // The quit thread: waits for the window to be destroyed, then unsubscribes.
    static void WatchQuit(platform::ComPtr<BrowserSink> self,
                          platform::ComPtr<BrowserSink> listReference);

    Main* filter_ = nullptr;  // back pointer, not a reference
    platform::ComPtr<IWebBrowser2> browser_;
    platform::ComPtr<IConnectionPoint> connection_;
    HWND window_ = nullptr;
    DWORD cookie_ = 0;
    std::atomic<bool> subscribed_{false};
    std::atomic<bool> quitting_{false};

    mutable std::atomic<std::size_t> pageSlot_{0};
    std::atomic<int> scheme_{-1};
    std::atomic<bool> blockNewWindows_{false};

    platform::ComPtr<PageEventHandler> onLoad_;
    platform::ComPtr<PageEventHandler> onBeforeUnload_;
    platform::ComPtr<PageEventHandler> onReadyStateChange_;
};

}  // namespace filter
