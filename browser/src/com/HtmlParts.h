// The document's body element and parent window. Both belong to one HtmlDocument, which
// holds them; they hold a plain back pointer that the document clears when it goes.
#pragma once

#include "browser/HtmlDocument.h"

namespace browser {

// Stores the load and beforeunload handlers, which the document fires when the page reports those
// events. Setting a handler replaces the previous one, and firing with none set does nothing.
class HtmlWindow final : public NoAutomationDispatch<IHTMLWindow2> {
public:
    // The back pointer is not counted: the document already holds a reference to this object, and
    // a counted one back would keep both alive for good.
    explicit HtmlWindow(HtmlDocument& document) : document_(&document) {}

    HRESULT put_onload(VARIANT v) override { return HandlerFromVariant(v, onLoad_); }
    HRESULT put_onbeforeunload(VARIANT v) override {
        return HandlerFromVariant(v, onBeforeUnload_);
    }

    void FireLoad() { CallEventHandler(onLoad_.Get()); }
    void FireBeforeUnload() { CallEventHandler(onBeforeUnload_.Get()); }
    void DropHandlers() {
        onLoad_ = nullptr;
        onBeforeUnload_ = nullptr;
    }
    // Handlers are dropped too, because this object may live on through references held elsewhere
    // and would keep their owners alive.
    void Detach() {
        document_ = nullptr;
        DropHandlers();
    }

private:
    // Private, so that outside code cannot delete the object directly or put it on the stack.
    ~HtmlWindow() override = default;
    HtmlDocument* document_;
    platform::ComPtr<IDispatch> onLoad_;
    platform::ComPtr<IDispatch> onBeforeUnload_;
};

class HtmlBody final : public NoAutomationDispatch<IHTMLElement> {
public:
    explicit HtmlBody(HtmlDocument& document) : document_(&document) {}

    HRESULT insertAdjacentHTML(BSTR where, BSTR html) override {
        // The pointer is null once the document has gone, while callers may still hold this body.
        if (!document_) return E_FAIL;
        std::string_view w = platform::BstrView(where);
        std::string_view h = platform::BstrView(html);
        return document_->InsertAdjacentHtml(
            QString::fromUtf8(w.data(), static_cast<qsizetype>(w.size())),
            QString::fromUtf8(h.data(), static_cast<qsizetype>(h.size())));
    }

    void Detach() { document_ = nullptr; }

private:
    ~HtmlBody() override = default;
    HtmlDocument* document_;
};

}  // namespace browser
