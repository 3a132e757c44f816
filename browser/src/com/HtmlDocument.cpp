/*
 * Presents a page's document as a COM object to helper code. Events arrive through the On methods,
 * which update the state and run the handlers stored here or in the window object. Changes to the
 * page go out as JavaScript run in it. Once Retire has cleared live_, events are ignored and the
 * body is no longer handed out.
 */
#include "browser/HtmlDocument.h"

#include "HtmlParts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace browser {

void CallEventHandler(IDispatch* handler) {
    if (!handler) return;
    // The handler may replace or clear the property that holds it while it runs; this extra
    // reference keeps it alive until Invoke returns.
    platform::ComPtr<IDispatch> keep(handler);
    DISPPARAMS params{nullptr, nullptr, 0, 0};
    platform::ComVariant result;
    UINT argError = 0;
    keep->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                 nullptr, &argError);
}

// Null and empty variants remove the handler. An unsupported type gives an error and leaves the
// previous handler in place.
HRESULT HandlerFromVariant(const VARIANT& v, platform::ComPtr<IDispatch>& handler) {
    switch (v.vt) {
        case VT_DISPATCH:
            handler = platform::ComPtr<IDispatch>(v.pdispVal);
            return S_OK;
        case VT_NULL:
        case VT_EMPTY:
            handler = nullptr;
            return S_OK;
        default:
            return E_INVALIDARG;
    }
}

HtmlDocument::HtmlDocument(QWebEnginePage* page, QString documentId)
    : page_(page), documentId_(std::move(documentId)) {
    window_ = platform::MakeComObject<HtmlWindow>(*this);
    body_ = platform::MakeComObject<HtmlBody>(*this);
}

// Outside code may hold the window and body longer than the document lives, so their back pointers
// are cleared here.
HtmlDocument::~HtmlDocument() {
    if (window_) window_->Detach();
    if (body_) body_->Detach();
}

HRESULT HtmlDocument::get_body(IHTMLElement** p) {
    if (!p) return E_POINTER;
    *p = nullptr;
    // A retired document answers S_OK with a null body, so callers must test the pointer as well
    // as the result.
    if (!IsLive()) return S_OK;
    return body_.CopyTo(IID_IHTMLElement, reinterpret_cast<void**>(p));
}

HRESULT HtmlDocument::get_readyState(BSTR* p) {
    if (!p) return E_POINTER;
    *p = SysAllocString(readyState_.toUtf8().toStdString());
    return *p ? S_OK : E_OUTOFMEMORY;
}

HRESULT HtmlDocument::put_onreadystatechange(VARIANT v) {
    return HandlerFromVariant(v, onReadyStateChange_);
}

HRESULT HtmlDocument::get_parentWindow(IHTMLWindow2** p) {
    if (!p) return E_POINTER;
    return window_.CopyTo(IID_IHTMLWindow2, reinterpret_cast<void**>(p));
}

void HtmlDocument::OnReadyState(const QString& state) {
    if (!live_) return;
    // Stored before the handler runs, so that a handler asking for the ready state gets the new
    // one.
    readyState_ = state;
    CallEventHandler(onReadyStateChange_.Get());
}

void HtmlDocument::OnLoad() {
    if (!live_) return;
    window_->FireLoad();
}

void HtmlDocument::OnBeforeUnload() {
    if (!live_) return;
    window_->FireBeforeUnload();
}

void HtmlDocument::Retire() {
    live_ = false;
    // Handlers of a dead document never run again; drop them so their owners go.
    onReadyStateChange_ = nullptr;
    window_->DropHandlers();
}

// Place names match in any case and are passed on in the listed spelling, so BEFOREEND becomes
// beforeEnd. Success means that the script was handed to the page, not that the text was inserted:
// the script runs later and does nothing if the page has moved on to another document or has no
// body.
HRESULT HtmlDocument::InsertAdjacentHtml(const QString& where, const QString& html) {
    static const char* const kPlaces[] = {"beforeBegin", "afterBegin", "beforeEnd", "afterEnd"};
    QString place;
    for (const char* candidate : kPlaces) {
        if (where.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0)
            place = QLatin1String(candidate);
    }
    if (place.isEmpty()) return E_INVALIDARG;
    if (!IsLive()) return E_FAIL;
    // Arguments travel as JSON, never spliced into the script text as code.
    QJsonArray args{documentId_, place, html};
    QString argsJson = QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
    QString script = QStringLiteral(
                         "(function (a) {"
                         " if (window.__palisarDocumentId !== a[0] || !document.body) return;"
                         " document.body.insertAdjacentHTML(a[1], a[2]);"
                         "})(%1);")
                         .arg(argsJson);
    // The identity compared in the script was set in this world and cannot be seen from another.
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld);
    return S_OK;
}

}  // namespace browser
