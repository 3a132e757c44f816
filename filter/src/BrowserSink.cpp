#include "filter/BrowserSink.h"

#include "filter/Footer.h"
#include "filter/Module.h"
#include "filter/TypeLib.h"
#include "platform/WinUser.h"

namespace filter {
namespace {

using platform::ComBstr;
using platform::ComPtr;
using platform::ComVariant;

// The text of a URL argument: a BSTR, possibly behind a by-reference VARIANT. Anything else
// is no URL, which parses as no scheme at all.
std::string_view UrlText(const VARIANT& v) {
    const VARIANT* value = &v;
    if (v.vt == (VT_BYREF | VT_VARIANT)) {
        if (!v.pvarVal) return {};
        value = v.pvarVal;
    }
    if (value->vt == VT_BSTR) return platform::BstrView(value->bstrVal);
    if (value->vt == (VT_BYREF | VT_BSTR) && value->pbstrVal)
        return platform::BstrView(*value->pbstrVal);
    return {};
}

}  // namespace

BrowserSink::BrowserSink() {
    module::Lock();
    onLoad_ = platform::MakeComObject<PageEventHandler>(this, &BrowserSink::OnPageLoad);
    onBeforeUnload_ = platform::MakeComObject<PageEventHandler>(this, &BrowserSink::OnBeforeUnload);
    onReadyStateChange_ =
        platform::MakeComObject<PageEventHandler>(this, &BrowserSink::OnReadyStateChange);
}

BrowserSink::~BrowserSink() {
    // Disconnected already (the handlers' references kept the sink until then); the page
    // may keep its handlers longer than the sink lives.
    module::Unlock();
}

void BrowserSink::DisconnectPageHandlers() {
    onLoad_->Disconnect();
    onBeforeUnload_->Disconnect();
    onReadyStateChange_->Disconnect();
}

void BrowserSink::Attach(Main* filter, IUnknown* site) {
    filter_ = filter;
    blockNewWindows_.store(filter->Settings().IsPopupBlockingOn(), std::memory_order_release);

    if (FAILED(site->QueryInterface(IID_IWebBrowser2, browser_.PutVoid())) || !browser_) return;
    const auto container = browser_.As<IConnectionPointContainer>();
    if (container &&
        SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, connection_.Put())) &&
        connection_ && SUCCEEDED(connection_->Advise(GetUnknown(), &cookie_))) {
        subscribed_.store(true, std::memory_order_release);
    }
    HWND window = nullptr;
    if (SUCCEEDED(browser_->get_HWND(&window))) window_ = window;
}

HRESULT BrowserSink::GetTypeInfoCount(UINT* pctinfo) { return TypeInfoCount(pctinfo); }

HRESULT BrowserSink::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) {
    return TypeInfoFor(BrowserEventsType(), iTInfo, ppTInfo);
}

HRESULT BrowserSink::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID,
                                   DISPID* rgDispId) {
    return IdsOfNamesFor(BrowserEventsType(), rgszNames, cNames, rgDispId);
}

HRESULT BrowserSink::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                            VARIANT*, EXCEPINFO*, UINT*) {
    if (!pDispParams) return E_INVALIDARG;
    if (pDispParams->cArgs > 0 && !pDispParams->rgvarg) return E_INVALIDARG;
    DISPPARAMS& params = *pDispParams;
    switch (dispIdMember) {
        case DISPID_ONQUIT:
            OnQuit();
            return S_OK;
        case DISPID_BEFORENAVIGATE2:
            BeforeNavigate2(params);
            return S_OK;
        default:
            break;
    }
    // The scheme left by the previous event: only http(s) pages are followed further.
    if (!IsHttpScheme(Scheme())) return S_OK;
    switch (dispIdMember) {
        case DISPID_NEWWINDOW2:
            NewWindow2(params);
            break;
        case DISPID_NAVIGATECOMPLETE2:
            NavigateComplete2(params);
            break;
        case DISPID_DOCUMENTCOMPLETE:
            DocumentComplete(params);
            break;
        default:
            break;
    }
    return S_OK;
}

bool BrowserSink::IsOwnBrowser(const VARIANT& pDisp) const {
    if (!browser_) return false;
    IUnknown* frame = nullptr;
    if (pDisp.vt == VT_DISPATCH)
        frame = pDisp.pdispVal;
    else if (pDisp.vt == VT_UNKNOWN)
        frame = pDisp.punkVal;
    // The browser passes its own pointer as a rule: equal pointers are the same object
    // without asking either for its identity.
    if (frame == browser_.Get()) return true;
    return frame && platform::IsSameObject(frame, browser_.Get());
}

void BrowserSink::BeforeNavigate2(DISPPARAMS& params) {
    // Arguments in reverse order: pDisp, URL, Flags, TargetFrameName, PostData, Headers,
    // Cancel.
    if (params.cArgs != 7) return;
    const VARIANT& url = params.rgvarg[5];
    if (url.vt != (VT_BYREF | VT_VARIANT) || !url.pvarVal) return;
    if (!IsOwnBrowser(params.rgvarg[6])) return;
    const std::string_view text = UrlText(url);
    VARIANT& cancel = params.rgvarg[0];

    // The scan needs no lock. The lookup's memory is fetched while the filter lock is
    // taken; under it the host is looked up and what the scan found is recorded.
    HostBuffer host;
    const int scheme = ParseUrl(text, host);
    FilterSettings& settings = filter_->Settings();
    const bool restricted = IsHttpScheme(scheme) && settings.IsActive();
    if (restricted) settings.PrefetchLookup(host);
    MutexLock filterLock(filter_->FilterLock());
    scheme_.store(scheme, std::memory_order_release);
    if (!IsHttpScheme(scheme)) {
        filter_->SetPendingHost(this, nullptr);
        return;
    }
    const bool allowed = !restricted || settings.IsScannedHostAllowedUnderNavigationLock(host);
    if (!allowed && cancel.vt == (VT_BYREF | VT_BOOL) && cancel.pboolVal) *cancel.pboolVal = 1;
    // A refused page is not being opened: it has no host.
    filter_->SetPendingHost(this, allowed ? &host : nullptr);
}

void BrowserSink::NewWindow2(DISPPARAMS& params) {
    if (params.cArgs < 1) return;
    VARIANT& cancel = params.rgvarg[0];
    if (cancel.vt != (VT_BYREF | VT_BOOL) || !cancel.pboolVal) return;
    MutexLock filterLock(filter_->FilterLock());
    *cancel.pboolVal = BlockNewWindows() ? VARIANT_TRUE : VARIANT_FALSE;
}

int BrowserSink::RecordPage(std::string_view url) {
    HostBuffer host;
    const int scheme = ParseUrl(url, host);
    MutexLock filterLock(filter_->FilterLock());
    scheme_.store(scheme, std::memory_order_release);
    filter_->SetCurrentHost(this, IsHttpScheme(scheme) ? &host : nullptr);
    return scheme;
}

void BrowserSink::NavigateComplete2(DISPPARAMS& params) {
    if (params.cArgs != 2 || !IsOwnBrowser(params.rgvarg[1])) return;
    if (IsHttpScheme(RecordPage(UrlText(params.rgvarg[0])))) HookPage();
}

void BrowserSink::DocumentComplete(DISPPARAMS& params) {
    if (params.cArgs != 2 || !IsOwnBrowser(params.rgvarg[1])) return;
    RecordPage(UrlText(params.rgvarg[0]));
    // The finished page may open windows from here on, for instance on a click.
    blockNewWindows_.store(false, std::memory_order_release);
    InsertFooter();
}

ComPtr<IHTMLDocument2> BrowserSink::CurrentDocument() const {
    ComPtr<IDispatch> document;
    if (!browser_ || FAILED(browser_->get_Document(document.Put())) || !document) return {};
    return document.As<IHTMLDocument2>();
}

ComPtr<IHTMLWindow2> BrowserSink::CurrentWindow() const {
    const ComPtr<IHTMLDocument2> document = CurrentDocument();
    ComPtr<IHTMLWindow2> window;
    if (!document || FAILED(document->get_parentWindow(window.Put()))) return {};
    return window;
}

void BrowserSink::HookPage() {
    const ComPtr<IHTMLDocument2> document = CurrentDocument();
    if (!document) return;
    ComPtr<IHTMLWindow2> window;
    if (SUCCEEDED(document->get_parentWindow(window.Put())) && window) {
        window->put_onload(ComVariant::Dispatch(onLoad_.Get()));
        window->put_onbeforeunload(ComVariant::Dispatch(onBeforeUnload_.Get()));
    }
    document->put_onreadystatechange(ComVariant::Dispatch(onReadyStateChange_.Get()));
}

void BrowserSink::InsertFooter() {
    const ComPtr<IHTMLDocument2> document = CurrentDocument();
    if (!document) return;
    ComPtr<IHTMLElement> body;
    if (FAILED(document->get_body(body.Put())) || !body) return;
    const ComBstr where("beforeEnd");
    const ComBstr html(FooterHtml());
    body->insertAdjacentHTML(where.Get(), html.Get());
}

bool BrowserSink::PopupBlockingOn() const { return filter_->Settings().IsPopupBlockingOn(); }

void BrowserSink::OnReadyStateChange() {
    const ComPtr<IHTMLDocument2> document = CurrentDocument();
    if (!document) return;
    ComBstr state;
    if (FAILED(document->get_readyState(state.Put()))) return;
    if (state.View() == "complete")
        blockNewWindows_.store(false, std::memory_order_release);
    else
        blockNewWindows_.store(PopupBlockingOn(), std::memory_order_release);
}

void BrowserSink::OnBeforeUnload() {
    const ComPtr<IHTMLWindow2> window = CurrentWindow();
    if (!window) return;
    window->put_onbeforeunload(ComVariant::Null());
    blockNewWindows_.store(PopupBlockingOn(), std::memory_order_release);
}

void BrowserSink::OnPageLoad() {
    const ComPtr<IHTMLWindow2> window = CurrentWindow();
    if (!window) return;
    window->put_onload(ComVariant::Null());
}

void BrowserSink::OnQuit() {
    if (quitting_.exchange(true, std::memory_order_acq_rel)) return;  // one quit per window
    // Keeps this sink alive through the rest of the event, whatever the browser releases.
    ComPtr<BrowserSink> self(this);
    ComPtr<BrowserSink> listReference = filter_->DetachBrowser(browser_.Get());
    blockNewWindows_.store(PopupBlockingOn(), std::memory_order_release);
    if (IsHttpScheme(Scheme())) {
        try {
            std::thread(&BrowserSink::WatchQuit, self, std::move(listReference)).detach();
            return;
        } catch (const std::system_error&) {
            // No thread: unsubscribe at once below.
        }
    }
    Unsubscribe(std::move(listReference));
}

void BrowserSink::WatchQuit(ComPtr<BrowserSink> self, ComPtr<BrowserSink> listReference) {
    // The thread runs library code until its very end.
    module::ScopedLock running;
    while (IsWindow(self->window_)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    self->Unsubscribe(std::move(listReference));
    self.Reset();
}

void BrowserSink::Unsubscribe(ComPtr<BrowserSink> listReference) {
    if (subscribed_.exchange(false, std::memory_order_acq_rel) && connection_)
        connection_->Unadvise(cookie_);
    // No browser event comes any more; page events find their handlers disconnected.
    DisconnectPageHandlers();
    listReference.Reset();
}

std::optional<std::string> BrowserSink::PendingHost() {
    if (!filter_) return std::nullopt;
    return filter_->PendingHostOf(this);
}

std::optional<std::string> BrowserSink::CurrentHost() {
    if (!filter_) return std::nullopt;
    return filter_->CurrentHostOf(this);
}

}  // namespace filter
