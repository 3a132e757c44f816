// The request filter: the filter object as the "http" namespace handler's protocol. Every
// request of the process comes through this one object on whatever thread binds it, so
// everything per request lives on the stack: the URL is parsed once, for its scheme and its
// host together, and the host is compared against every window's page hosts.
#include "filter/BrowserSink.h"
#include "filter/Main.h"

namespace filter {
bool Main::IsRequestHostAllowed(const HostBuffer& host) {
    if (!settings_.IsBannerBlockingOn()) return true;
    MutexLock filterLock(filterLock_.filterLock);
    MutexLock registryLock(registryLock_.registryLock);
    for (const Entry& entry : registry_) {
        BrowserSink& sink = *entry.sink;
        MutexLock sinkLock(sink.Lock());
        if (sink.IsSameSiteLocked(host)) return true;
    }
    return false;
}

bool Main::IsRequestAllowed(std::string_view url) {
    HostBuffer host;
    if (!ExtractHost(url, host)) {
        // No host is the site of any page.
        return !settings_.IsBannerBlockingOn();
    }
    return IsRequestHostAllowed(host);
}

HRESULT Main::Start(LPCWSTR szUrl, IInternetProtocolSink* pOIProtSink,
                    IInternetBindInfo* pOIBindInfo, DWORD grfPI, HANDLE_PTR) {
    if (!szUrl) return INET_E_USE_DEFAULT_PROTOCOLHANDLER;
    HostBuffer host;
    if (!IsHttpScheme(ParseUrl(szUrl, host))) return INET_E_USE_DEFAULT_PROTOCOLHANDLER;

    BINDINFO bindInfo{};
    bindInfo.cbSize = BINDINFO_FIRST_LAYOUT_SIZE;
    DWORD bindFlags = 0;
    if (!pOIBindInfo || FAILED(pOIBindInfo->GetBindInfo(&bindFlags, &bindInfo)))
        return INET_E_USE_DEFAULT_PROTOCOLHANDLER;
    ReleaseBindInfo(&bindInfo);  // only the flags are used

    // Only requests that read directly are ever refused; asking that first spares the walk
    // over the windows and gives the same answers, as the walk changes nothing.
    if (!(bindFlags & BINDF_DIRECT_READ)) return INET_E_USE_DEFAULT_PROTOCOLHANDLER;
    if (IsRequestHostAllowed(host)) return INET_E_USE_DEFAULT_PROTOCOLHANDLER;

    // Refused: the request ends at once, successfully and empty.
    if (grfPI & PI_PARSE_URL) return S_FALSE;
    if (pOIProtSink) pOIProtSink->ReportResult(S_OK, 0, nullptr);
    return S_OK;
}

// Every request ends inside Start, so the browser has nothing to hand back.
HRESULT Main::Continue(PROTOCOLDATA*) { return S_OK; }
HRESULT Main::Abort(HRESULT, DWORD) { return S_OK; }
HRESULT Main::Terminate(DWORD) { return S_OK; }
HRESULT Main::Suspend() { return S_OK; }
HRESULT Main::Resume() { return S_OK; }
HRESULT Main::Read(void*, ULONG, ULONG*) {
    return S_FALSE;  // no data, nothing written
}
HRESULT Main::Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) { return E_NOTIMPL; }
HRESULT Main::LockRequest(DWORD) { return S_OK; }
HRESULT Main::UnlockRequest() { return S_OK; }

}  // namespace filter
