// The page as the helper objects see it: IHTMLDocument2 (with its body as IHTMLElement and
// its parent window as IHTMLWindow2) for one top-level document of a window. A new
// document object is made each time the window's top frame creates a document; the old one
// goes dead: it keeps answering, but its body is gone and its handlers never run again.
//
// The live page runs in the engine's renderer, so the document mirrors it: readyState
// follows the page's ready-state events, the handlers set through the event properties are
// called when the page fires those events, and markup inserted into the body is handed to
// the page's own script world, in order, tagged with this document's identity so it can
// never land in a later document.
#pragma once

#include <QPointer>
#include <QString>

#include "browser/NoAutomationDispatch.h"
#include "platform/Com.h"

#include <QWebEnginePage>

namespace browser {

class HtmlWindow;
class HtmlBody;

class HtmlDocument final : public NoAutomationDispatch<IHTMLDocument2> {
public:
    // documentId: the identity the injected page script gave this document.
    HtmlDocument(QWebEnginePage* page, QString documentId);

    // IDispatch: no type information; the members are reached through the vtable only.

    HRESULT get_body(IHTMLElement** p) override;
    HRESULT get_readyState(BSTR* p) override;
    HRESULT put_onreadystatechange(VARIANT v) override;
    HRESULT get_parentWindow(IHTMLWindow2** p) override;

    // The page's events, delivered by the window on its thread.
    void OnReadyState(const QString& state);
    void OnLoad();
    void OnBeforeUnload();
    // The page has moved on to another document: stop touching the page.
    void Retire();

    bool IsLive() const { return page_ != nullptr && live_; }
    const QString& DocumentId() const { return documentId_; }
    QString ReadyState() const { return readyState_; }
    // Used by the body: hands markup to the page.
    HRESULT InsertAdjacentHtml(const QString& where, const QString& html);

private:
    ~HtmlDocument() override;

    QPointer<QWebEnginePage> page_;
    QString documentId_;
    QString readyState_ = QStringLiteral("loading");
    bool live_ = true;
    platform::ComPtr<IDispatch> onReadyStateChange_;
    platform::ComPtr<HtmlWindow> window_;
    platform::ComPtr<HtmlBody> body_;
};

// Shared by the three objects: calls an event handler the way the page does.
void CallEventHandler(IDispatch* handler);
// VT_DISPATCH gives the handler (null allowed), VT_NULL or VT_EMPTY removes it; anything
// else is E_INVALIDARG.
HRESULT HandlerFromVariant(const VARIANT& v, platform::ComPtr<IDispatch>& handler);

}  // namespace browser
