// The filter object, class Main: the one COM object of the library, shared by every browser
// window of the process. It attaches to each window through IObjectWithSite, runs the
// start-up gate for the first one, is the "http" namespace handler (class factory and
// protocol), enforces the browser's schedule on a 30-second timer and reloads its settings
// when the reload event is set.
//
// Its locks (lifecycle, filter and window list lock) are taken in the one order LockOrder.h
// gives, with what each guards; the lifecycle lock is never held while a window is asked to
// quit or a dialog runs. A request decision takes none of them: it reads the published
// page-host table.
#pragma once

#include "filter/ClassIds.h"
#include "filter/FilterSettings.h"
#include "filter/LockOrder.h"
#include "filter/PageHostTable.h"
#include "filter/UrlHost.h"
#include "platform/Com.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace filter {

class BrowserSink;

// The class's default interface: dual, no methods of its own.
struct IMain : IDispatch {
    using Base = IDispatch;
    static constexpr IID kIid = IID_IMain;

protected:
    ~IMain() = default;
};

class Main final : public platform::ComObject<IMain, IObjectWithSite, IClassFactory,
                                              IInternetProtocol, IOleCommandTarget> {
public:
    // One reference, the creator's; it is not a module lock.
    static platform::ComPtr<Main> Create();

    // Further references count as module locks.
    ULONG AddRef() override;
    ULONG Release() override;

    // IDispatch (IMain)
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                   DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                   UINT* puArgErr) override;

    // IObjectWithSite
    HRESULT SetSite(IUnknown* pUnkSite) override;
    HRESULT GetSite(REFIID riid, void** ppvSite) override;

    // IClassFactory: the namespace handler's factory
    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
    HRESULT LockServer(BOOL fLock) override;

    // IInternetProtocolRoot / IInternetProtocol: the request filter
    HRESULT Start(LPCWSTR szUrl, IInternetProtocolSink* pOIProtSink, IInternetBindInfo* pOIBindInfo,
                  DWORD grfPI, HANDLE_PTR dwReserved) override;
    HRESULT Continue(PROTOCOLDATA* pProtocolData) override;
    HRESULT Abort(HRESULT hrReason, DWORD dwOptions) override;
    HRESULT Terminate(DWORD dwOptions) override;
    HRESULT Suspend() override;
    HRESULT Resume() override;
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
    HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
    HRESULT LockRequest(DWORD dwOptions) override;
    HRESULT UnlockRequest() override;

    // IOleCommandTarget
    HRESULT QueryStatus(const GUID* pguidCmdGroup, ULONG cCmds, OLECMD prgCmds[],
                        OLECMDTEXT* pCmdText) override;
    HRESULT Exec(const GUID* pguidCmdGroup, DWORD nCmdID, DWORD nCmdexecopt, VARIANT* pvaIn,
                 VARIANT* pvaOut) override;

    // --- for the browser sinks
    Mutex& FilterLock() RETURN_CAPABILITY(filterLock_.filterLock) { return filterLock_.filterLock; }
    Mutex& WindowListLock() RETURN_CAPABILITY(windowListLock_.windowListLock) {
        return windowListLock_.windowListLock;
    }
    FilterSettings& Settings() { return settings_; }
    // Records the host of the page a window is opening (pending) or shows (current); null
    // makes it absent. A window that has left the list records nothing.
    void SetPendingHost(const BrowserSink* window, const HostBuffer* host)
        REQUIRES(filterLock_.filterLock);
    void SetCurrentHost(const BrowserSink* window, const HostBuffer* host)
        REQUIRES(filterLock_.filterLock);
    // Removes the browser's entry and hands the list's reference to the caller; ends the
    // filter's run when it was the last window.
    platform::ComPtr<BrowserSink> DetachBrowser(IWebBrowser2* browser)
        EXCLUDES(lifecycleLock_.lifecycleLock, filterLock_.filterLock);

    // --- the request decision, with no lock
    bool IsRequestAllowed(std::string_view url);
    // The same for a request whose host was taken once by ExtractHost.
    bool IsRequestHostAllowed(const HostBuffer& host);

    // --- lifecycle
    void AttachBrowser(IUnknown* site)
        EXCLUDES(lifecycleLock_.lifecycleLock, filterLock_.filterLock,
                 windowListLock_.windowListLock);
    void OnScheduleTimer() EXCLUDES(windowListLock_.windowListLock);
    static void QuitBrowser(IUnknown* site);
    // The filter object the schedule timer acts on (the timer callback gets no object).
    static Main* ProcessFilter();

    // --- for tests
    std::size_t WindowCount() EXCLUDES(windowListLock_.windowListLock);
    // A window's recorded page hosts; nothing when absent.
    std::optional<std::string> PendingHostOf(const BrowserSink* window)
        EXCLUDES(filterLock_.filterLock);
    std::optional<std::string> CurrentHostOf(const BrowserSink* window)
        EXCLUDES(filterLock_.filterLock);
    // Hosts in the published page-host table.
    std::size_t PublishedPageHosts() const { return pageHosts_.PublishedSize(); }
    bool IsRunning() EXCLUDES(lifecycleLock_.lifecycleLock);
    bool ReloadThreadStarted() const { return reloadThreadStarted_.load(); }
    UINT_PTR TimerId() EXCLUDES(lifecycleLock_.lifecycleLock);

    Main() = default;

private:
    ~Main() override;

    struct Entry {
        platform::ComPtr<IUnknown> site;  // identity (the site's IUnknown)
        platform::ComPtr<BrowserSink> sink;
    };
    // A window's page hosts as the request filter sees them: each has its place in the
    // page-host table, which shows it unless it is absent or the other place shows the same
    // text already (then a navigation that leaves or comes back to the page shown changes
    // nothing there).
    struct WindowPages {
        const BrowserSink* window;
        PageHost pending;
        PageHost current;
        std::size_t pendingPlace;
        std::size_t currentPlace;
        bool pendingShown = false;
        bool currentShown = false;
    };

    void StartupGate(IUnknown* site)
        EXCLUDES(lifecycleLock_.lifecycleLock, windowListLock_.windowListLock);
    void StartReloadThread();
    static void ReloadThread(platform::ComPtr<Main> self);
    WindowPages* PagesOf(const BrowserSink* window) REQUIRES(filterLock_.filterLock);
    // One of a window's two hosts, its place and whether the place shows it.
    struct PageSide {
        PageHost& host;
        std::size_t place;
        bool& shown;
    };
    // Sets one of a window's two hosts (`other` is the other one) and publishes what that
    // changed in the page-host table, if anything.
    void SetPageHost(PageSide side, PageSide other, const HostBuffer* value)
        REQUIRES(filterLock_.filterLock);

    LifecycleLockLevel lifecycleLock_;
    FilterLockLevel filterLock_;
    WindowListLockLevel windowListLock_;

    // Navigations look hosts up under the filter lock.
    FilterSettings settings_{filterLock_};
    // The browser windows in the order they came, each with its sink.
    std::vector<Entry> windows_ GUARDED_BY(windowListLock_.windowListLock);
    std::vector<WindowPages> pages_ GUARDED_BY(filterLock_.filterLock);
    // Written under the filter lock, read by requests without a lock.
    PageHostTable pageHosts_;

    // Between the first window's arrival and the last window's departure the filter runs;
    // `starting` covers the first window's gate, during which no departure ends the run.
    bool running_ GUARDED_BY(lifecycleLock_.lifecycleLock) = false;
    bool starting_ GUARDED_BY(lifecycleLock_.lifecycleLock) = false;
    platform::ComPtr<IInternetSession> session_ GUARDED_BY(lifecycleLock_.lifecycleLock);
    UINT_PTR timerId_ GUARDED_BY(lifecycleLock_.lifecycleLock) = 0;
    std::atomic<bool> reloadThreadStarted_{false};
};

}  // namespace filter
