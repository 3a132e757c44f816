// The request filter: the filter object as the "http" namespace handler's protocol. Every
// request of the process comes through this one object on whatever thread binds it, so
// everything per request lives on the stack: the URL is scanned once, for its scheme and its
// host together, and the host is compared against the published table of every window's
// page hosts. The decision takes no lock.
//
// The page hosts themselves are written here too: under the filter lock a window records
// the host of the page it opens or shows, and whenever that changes which hosts a request
// may go to, the table's changed places are written and the table published.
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

// A window's places show its distinct hosts: each host that is present, unless the other
// place already shows the same text. Only the places whose content changed are written, and
// the table is published only when one did: navigating within the page shown, or leaving it
// for a refused host, publishes nothing.
void Main::SetPageHost(PageSide side, PageSide other, const HostBuffer* value) {
    if (!value) {
        if (!side.host.Present()) return;
        side.host.Reset();
    } else {
        if (side.host.SameTextAs(*value)) return;  // an equal host changes nothing
        side.host.Assign(*value);
    }
    const bool same = side.host.Present() && other.host.SameTextAs(side.host);
    const bool show = side.host.Present() && !(same && other.shown);
    const bool otherShow = other.host.Present() && !(same && show);
    bool changed = false;
    // A host shown before and now has changed its text (or gone).
    if (show || side.shown) {
        pageHosts_.Set(side.place, show ? &side.host : nullptr);
        changed = true;
    }
    side.shown = show;
    if (otherShow != other.shown) {
        pageHosts_.Set(other.place, otherShow ? &other.host : nullptr);
        other.shown = otherShow;
        changed = true;
    }
    if (changed) pageHosts_.Publish();
}

void Main::SetPendingHost(const BrowserSink* window, const HostBuffer* host) {
    if (WindowPages* pages = PagesOf(window))
        SetPageHost(PageSide{pages->pending, pages->pendingPlace, pages->pendingShown},
                    PageSide{pages->current, pages->currentPlace, pages->currentShown}, host);
}

void Main::SetCurrentHost(const BrowserSink* window, const HostBuffer* host) {
    if (WindowPages* pages = PagesOf(window))
        SetPageHost(PageSide{pages->current, pages->currentPlace, pages->currentShown},
                    PageSide{pages->pending, pages->pendingPlace, pages->pendingShown}, host);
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
