/*
 * Puts a COM automation object in front of one BrowserWindow: a client's calls are checked here
 * and passed on to the window, and the Fire methods send events to connected sinks through a
 * single connection point. The object does not own the window. WindowGone cuts the link, so a
 * client may go on holding the object afterwards, and the methods that need the window then answer
 * E_FAIL. BeforeNavigate2 and NewWindow2 bring a sink's cancel answer back to their caller, while
 * the other events just report.
 */
#include "browser/WebBrowserObject.h"

#include "browser/BrowserWindow.h"
#include "browser/NavigationRules.h"

namespace browser {
namespace {

// Percent-encodes what lies outside ASCII, so clients get plain ASCII text: a path of /café goes
// out as /caf%C3%A9.
std::string Utf8(const QUrl& url) { return url.toString(QUrl::FullyEncoded).toStdString(); }

// The event arguments are owning variants laid out as a VARIANTARG array.
static_assert(sizeof(platform::ComVariant) == sizeof(VARIANTARG));

}  // namespace

WebBrowserObject::WebBrowserObject(BrowserWindow& window, HWND handle)
    : window_(&window),
      handle_(handle),
      events_(platform::MakeComObject<EventConnectionPoint>()),
      frame_(platform::MakeComObject<FrameObject>()) {}

WebBrowserObject::~WebBrowserObject() = default;

HRESULT WebBrowserObject::get_HWND(HWND* pHWND) {
    if (!pHWND) return E_POINTER;
    *pHWND = handle_;
    // The handle was stored at construction and does not depend on window_, so this still succeeds
    // after WindowGone.
    return S_OK;
}

HRESULT WebBrowserObject::get_Document(IDispatch** ppDisp) {
    if (!ppDisp) return E_POINTER;
    *ppDisp = nullptr;
    // Having no document is not an error: the caller gets S_OK with a null pointer and must test
    // the pointer, not just the result.
    if (!window_ || !document_) return S_OK;
    return document_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(ppDisp));
}

HRESULT WebBrowserObject::Quit() {
    if (!window_) return E_FAIL;
    // S_OK means the request was passed on; it says nothing about whether the window has closed.
    window_->RequestQuit();
    return S_OK;
}

HRESULT WebBrowserObject::Navigate(BSTR URL, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
    if (!window_) return E_FAIL;
    std::string_view text = platform::BstrView(URL);
    // The length goes along explicitly because a string_view need not end in a null character.
    QUrl url = UrlFromText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (!url.isValid()) return E_INVALIDARG;
    // Text that gives no valid URL has already ended in E_INVALIDARG, so E_ACCESSDENIED tells the
    // client that the window refused a well-formed address.
    return window_->Navigate(url) ? S_OK : E_ACCESSDENIED;
}

HRESULT WebBrowserObject::put_Visible(VARIANT_BOOL bVisible) {
    if (!window_) return E_FAIL;
    // VARIANT_TRUE is -1, so comparing with VARIANT_FALSE lets a client's plain 1 count as true as
    // well.
    window_->SetVisibleFromAutomation(bVisible != VARIANT_FALSE);
    return S_OK;
}

HRESULT WebBrowserObject::get_Visible(VARIANT_BOOL* pBool) {
    if (!pBool) return E_POINTER;
    *pBool = window_ && window_->isVisible() ? VARIANT_TRUE : VARIANT_FALSE;
    // Once the window is gone the output is still set, to VARIANT_FALSE, beside the E_FAIL.
    return window_ ? S_OK : E_FAIL;
}

HRESULT WebBrowserObject::GoHome() {
    if (!window_) return E_FAIL;
    window_->GoHome();
    return S_OK;
}

HRESULT WebBrowserObject::get_LocationURL(BSTR* LocationURL) {
    if (!LocationURL) return E_POINTER;
    *LocationURL = nullptr;
    if (!window_) return E_FAIL;
    *LocationURL = SysAllocString(Utf8(window_->LocationUrl()));
    // The string now belongs to the caller, who frees it with SysFreeString.
    return *LocationURL ? S_OK : E_OUTOFMEMORY;
}

HRESULT WebBrowserObject::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    if (!ppCP) return E_POINTER;
    *ppCP = nullptr;
    if (riid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
    return events_.CopyTo(IID_IConnectionPoint, reinterpret_cast<void**>(ppCP));
}

IDispatch* WebBrowserObject::FrameDispatch(bool topFrame) {
    // Events for the top frame carry this object itself, so a sink can recognise the whole page by
    // comparing the pointer with its browser. Subframes share the one frame_ object and cannot be
    // told apart by it.
    return topFrame ? DispatchPointer() : static_cast<IDispatch*>(frame_.Get());
}

// The argument arrays below are filled last argument first: DISPPARAMS order.
bool WebBrowserObject::FireBeforeNavigate2(bool topFrame, const QUrl& url, LONG flags) {
    // These locals are passed by reference in args, so they have to stay alive until Fire returns.
    platform::ComVariant urlValue = platform::ComVariant::String(Utf8(url));
    platform::ComVariant flagsValue = platform::ComVariant::Int(flags);
    platform::ComVariant targetFrame = platform::ComVariant::String("");
    platform::ComVariant postData;
    platform::ComVariant headers = platform::ComVariant::String("");
    VARIANT_BOOL cancel = VARIANT_FALSE;
    platform::ComVariant args[7];
    args[6] = platform::ComVariant::Dispatch(FrameDispatch(topFrame));
    args[5] = platform::ComVariant::VariantRef(&urlValue);
    args[4] = platform::ComVariant::VariantRef(&flagsValue);
    args[3] = platform::ComVariant::VariantRef(&targetFrame);
    args[2] = platform::ComVariant::VariantRef(&postData);
    args[1] = platform::ComVariant::VariantRef(&headers);
    // A sink cancels by writing through this reference. With no sink connected, cancel keeps its
    // initial VARIANT_FALSE and the navigation is not cancelled.
    args[0] = platform::ComVariant::BoolRef(&cancel);
    DISPPARAMS params{args, nullptr, 7, 0};
    events_->Fire(DISPID_BEFORENAVIGATE2, params);
    return cancel != VARIANT_FALSE;
}

bool WebBrowserObject::FireNewWindow2() {
    // Both values need their initial state: they are read after Fire even if no sink wrote to
    // them.
    IDispatch* newBrowser = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    platform::ComVariant args[2];
    args[1] = platform::ComVariant::DispatchRef(&newBrowser);
    args[0] = platform::ComVariant::BoolRef(&cancel);
    DISPPARAMS params{args, nullptr, 2, 0};
    events_->Fire(DISPID_NEWWINDOW2, params);
    // A sink may hand back a browser of its own for the new window; this browser always
    // makes its own window, so any object offered is released unused.
    if (newBrowser) newBrowser->Release();
    return cancel != VARIANT_FALSE;
}

void WebBrowserObject::FireNavigateComplete2(bool topFrame, const QUrl& url) {
    platform::ComVariant urlValue = platform::ComVariant::String(Utf8(url));
    platform::ComVariant args[2];
    args[1] = platform::ComVariant::Dispatch(FrameDispatch(topFrame));
    args[0] = platform::ComVariant::VariantRef(&urlValue);
    DISPPARAMS params{args, nullptr, 2, 0};
    events_->Fire(DISPID_NAVIGATECOMPLETE2, params);
}

void WebBrowserObject::FireDocumentComplete(bool topFrame, const QUrl& url) {
    platform::ComVariant urlValue = platform::ComVariant::String(Utf8(url));
    platform::ComVariant args[2];
    args[1] = platform::ComVariant::Dispatch(FrameDispatch(topFrame));
    args[0] = platform::ComVariant::VariantRef(&urlValue);
    DISPPARAMS params{args, nullptr, 2, 0};
    events_->Fire(DISPID_DOCUMENTCOMPLETE, params);
}

void WebBrowserObject::FireOnQuit() {
    DISPPARAMS params{nullptr, nullptr, 0, 0};
    events_->Fire(DISPID_ONQUIT, params);
}

void WebBrowserObject::SetDocument(platform::ComPtr<HtmlDocument> document) {
    // Clients may hold references of their own, so dropping this one need not end the old
    // document; it is retired explicitly first.
    if (document_) document_->Retire();
    document_ = std::move(document);
}

void WebBrowserObject::WindowGone() {
    window_ = nullptr;
    if (document_) document_->Retire();
    document_ = nullptr;
}

}  // namespace browser
