// The state of one browser window and the receiver of its DWebBrowserEvents2: it cancels
// top-level navigation to hosts the settings forbid, cancels pop-ups while a page loads or
// unloads, records the hosts of the page being opened and of the page shown (which the
// request filter reads), appends the footer to finished pages and follows the page's
// loading state through three page handlers.
//
// Locks: the page hosts are written under the filter lock and then the sink lock, and read
// by the request filter under the filter lock, the registry lock and the sink lock, so a
// request sees a host before or after an update, never halfway. `scheme` and
// `blockNewWindows` are single atomic words, written inside those locks where the
// algorithm says so and read without them.
#pragma once

#include "filter/Main.h"
#include "filter/LockOrder.h"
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
    // the browser's events and reads its window. Called under the filter's registry lock.
    void Attach(Main* filter, IUnknown* site) REQUIRES(filter->RegistryLock());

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

    // For the request filter, which holds the filter and registry locks and takes this one.
    Mutex& Lock() RETURN_CAPABILITY(lock_.sinkLock) { return lock_.sinkLock; }
    bool IsSameSiteLocked(const HostBuffer& requestHost) const REQUIRES(lock_.sinkLock);

    // For tests.
    std::optional<std::string> PendingHost();
    std::optional<std::string> CurrentHost();
    int Scheme() const { return scheme_.load(std::memory_order_acquire); }
    bool BlockNewWindows() const { return blockNewWindows_.load(std::memory_order_acquire); }
    bool Subscribed() const { return subscribed_.load(std::memory_order_acquire); }

private:
    ~BrowserSink() override;

    bool IsOwnBrowser(const VARIANT& pDisp) const;
    void BeforeNavigate2(DISPPARAMS& params);
    void NewWindow2(DISPPARAMS& params);
    void NavigateComplete2(DISPPARAMS& params);
    void DocumentComplete(DISPPARAMS& params);
    void OnQuit();
    // Step 2 of NavigateComplete2 and DocumentComplete; gives the new scheme.
    int RecordPage(std::string_view url);
    void HookPage();
    void InsertFooter();
    platform::ComPtr<IHTMLDocument2> CurrentDocument() const;
    platform::ComPtr<IHTMLWindow2> CurrentWindow() const;
    bool PopupBlockingOn() const;
    // Ends the event subscription; `registryReference` is the reference the registry held
    // (null when the registry had none), given back afterwards.
    void Unsubscribe(platform::ComPtr<BrowserSink> registryReference);
    // The quit thread: waits for the window to be destroyed, then unsubscribes.
    static void WatchQuit(platform::ComPtr<BrowserSink> self,
                          platform::ComPtr<BrowserSink> registryReference);

    Main* filter_ = nullptr;  // back pointer, not a reference
    platform::ComPtr<IWebBrowser2> browser_;
    platform::ComPtr<IConnectionPoint> connection_;
    HWND window_ = nullptr;
    DWORD cookie_ = 0;
    std::atomic<bool> subscribed_{false};
    std::atomic<bool> quitting_{false};

    SinkLockLevel lock_;
    PageHost pendingHost_ GUARDED_BY(lock_.sinkLock);
    PageHost currentHost_ GUARDED_BY(lock_.sinkLock);
    std::atomic<int> scheme_{-1};
    std::atomic<bool> blockNewWindows_{false};

    platform::ComPtr<PageEventHandler> onLoad_;
    platform::ComPtr<PageEventHandler> onBeforeUnload_;
    platform::ComPtr<PageEventHandler> onReadyStateChange_;
};

}  // namespace filter
