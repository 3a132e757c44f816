// The document's body element and parent window. Both belong to one HtmlDocument, which
// holds them; they hold a plain back pointer that the document clears when it goes.
#pragma once

#include "browser/HtmlDocument.h"

namespace browser {

class HtmlDispatchBase {
protected:
    static HRESULT NoTypeInfoCount(UINT* pctinfo) {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
};

class HtmlWindow final : public platform::ComObject<IHTMLWindow2>, HtmlDispatchBase {
public:
    explicit HtmlWindow(HtmlDocument& document) : document_(&document) {}

    HRESULT GetTypeInfoCount(UINT* pctinfo) override { return NoTypeInfoCount(pctinfo); }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
        if (ppTInfo) *ppTInfo = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }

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
    void Detach() {
        document_ = nullptr;
        DropHandlers();
    }

private:
    ~HtmlWindow() override = default;
    HtmlDocument* document_;
    platform::ComPtr<IDispatch> onLoad_;
    platform::ComPtr<IDispatch> onBeforeUnload_;
};

class HtmlBody final : public platform::ComObject<IHTMLElement>, HtmlDispatchBase {
public:
    explicit HtmlBody(HtmlDocument& document) : document_(&document) {}

    HRESULT GetTypeInfoCount(UINT* pctinfo) override { return NoTypeInfoCount(pctinfo); }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
        if (ppTInfo) *ppTInfo = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT insertAdjacentHTML(BSTR where, BSTR html) override {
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
