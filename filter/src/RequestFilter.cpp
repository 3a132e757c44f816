// The request filter: the filter object as the "http" namespace handler's protocol. Every
// request of the process comes through this one object on whatever thread binds it, so
// everything per request lives on the stack: the URL is scanned once, for its scheme and its
// host together, and the host is compared against the published table of every window's
// page hosts. The decision takes no lock.
//
// The page hosts themselves are written here too: under the filter lock a window records
// the host of the page it opens or shows, and whenever that changes which hosts a request
// may go to, the table is rebuilt and published.
#include "filter/BrowserSink.h"
#include "filter/Main.h"

namespace filter {

Main::WindowPages* Main::PagesOf(const BrowserSink* window) {
    // The window's own note of its place first: it holds unless a window before it went.
    const std::size_t hint = window->PageSlotHint();
    if (hint < pages_.size() && pages_[hint].window == window) return &pages_[hint];
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i].window == window) {
            window->SetPageSlotHint(i);
            return &pages_[i];
        }
    }
    return nullptr;
}

// A window's table entries are its distinct hosts: its pending host, and its current host
// unless that is absent or the same.
void Main::PublishPageHosts() {
    pageHosts_.Draft();
    for (const WindowPages& pages : pages_) {
        if (pages.pending.Present()) pageHosts_.Add(pages.pending);
        if (pages.current.Present() && !pages.same) pageHosts_.Add(pages.current);
    }
    pageHosts_.Publish();
}

// When one of a window's two hosts changes, its distinct hosts stay the same only if the
// old and the new value both add nothing beside the other host (absent, or the same text):
// navigating within the page shown, or leaving it for a refused host, publishes nothing.
void Main::SetPageHost(WindowPages& pages, PageHost& host, const PageHost& other,
                       const HostBuffer* value) {
    const bool wasCovered = !host.Present() || pages.same;
    if (!value) {
        if (!host.Present()) return;
        host.Reset();
        pages.same = false;
    } else {
        if (host.SameTextAs(*value)) return;  // an equal host changes nothing
        host.Assign(*value);
        pages.same = other.SameTextAs(*value);
    }
    const bool covered = !host.Present() || pages.same;
    if (!(wasCovered && covered)) PublishPageHosts();
}

void Main::SetPendingHost(const BrowserSink* window, const HostBuffer* host) {
    if (WindowPages* pages = PagesOf(window))
        SetPageHost(*pages, pages->pending, pages->current, host);
}

void Main::SetCurrentHost(const BrowserSink* window, const HostBuffer* host) {
    if (WindowPages* pages = PagesOf(window))
        SetPageHost(*pages, pages->current, pages->pending, host);
}

std::optional<std::string> Main::PendingHostOf(const BrowserSink* window) {
    MutexLock filterLock(filterLock_.filterLock);
    const WindowPages* pages = PagesOf(window);
    if (!pages || !pages->pending.Present()) return std::nullopt;
    return pages->pending.Text();
}

std::optional<std::string> Main::CurrentHostOf(const BrowserSink* window) {
    MutexLock filterLock(filterLock_.filterLock);
    const WindowPages* pages = PagesOf(window);
    if (!pages || !pages->current.Present()) return std::nullopt;
    return pages->current.Text();
}

bool Main::IsRequestHostAllowed(const HostBuffer& host) {
    if (!settings_.IsBannerBlockingOn()) return true;
    return pageHosts_.AnySameSite(host);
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
