// A test's page: the document (IHTMLDocument2), its body (IHTMLElement) and its window
// (IHTMLWindow2). It records what the filter does to it (footers inserted, handlers set)
// and fires its DHTML events through the handlers' Invoke, as a page does.
#pragma once

#include "platform/Com.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class ScriptedBody final : public platform::ComObject<IHTMLElement> {
public:
    struct Insertion {
        std::string where;
        std::string html;
    };
    std::vector<Insertion> Insertions() const;

    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    HRESULT insertAdjacentHTML(BSTR where, BSTR html) override;

private:
    ~ScriptedBody() override = default;
    mutable std::mutex mutex_;
    std::vector<Insertion> insertions_;
};

// Holds one event property: the handler set last (null for VT_NULL) and every value set.
class EventProperty {
public:
    HRESULT Put(const VARIANT& value);
    platform::ComPtr<IDispatch> Handler() const;
    // "dispatch" or "null" for each put, in order.
    std::vector<std::string> History() const;
    // Runs the handler as the page does when the event fires; false when none is set.
    bool Fire() const;

private:
    mutable std::mutex mutex_;
    platform::ComPtr<IDispatch> handler_;
    std::vector<std::string> history_;
};

class ScriptedHtmlWindow final : public platform::ComObject<IHTMLWindow2> {
public:
    EventProperty onload;
    EventProperty onbeforeunload;

    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    HRESULT put_onload(VARIANT v) override { return onload.Put(v); }
    HRESULT put_onbeforeunload(VARIANT v) override { return onbeforeunload.Put(v); }

private:
    ~ScriptedHtmlWindow() override = default;
};

class ScriptedDocument final : public platform::ComObject<IHTMLDocument2> {
public:
    explicit ScriptedDocument(std::string url, bool withBody = true);

    const std::string& Url() const { return url_; }
    ScriptedBody* Body() const { return body_.Get(); }
    ScriptedHtmlWindow* Window() const { return window_.Get(); }
    EventProperty onreadystatechange;

    // Changes readyState and fires onreadystatechange.
    void SetReadyState(std::string state);
    // Runs `hook` inside every get_readyState before it answers (a test holds a page event
    // in the middle of its handler this way); null removes it.
    void OnReadyStateRead(std::function<void()> hook) {
        std::lock_guard lock(mutex_);
        readyStateHook_ = std::move(hook);
    }
    // Makes get_readyState fail, as a document being torn down does.
    void FailReadyState(bool fail) {
        std::lock_guard lock(mutex_);
        failReadyState_ = fail;
    }

    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    HRESULT get_body(IHTMLElement** p) override;
    HRESULT get_readyState(BSTR* p) override;
    HRESULT put_onreadystatechange(VARIANT v) override { return onreadystatechange.Put(v); }
    HRESULT get_parentWindow(IHTMLWindow2** p) override;

private:
    ~ScriptedDocument() override = default;

    std::string url_;
    platform::ComPtr<ScriptedBody> body_;
    platform::ComPtr<ScriptedHtmlWindow> window_;
    mutable std::mutex mutex_;
    std::string readyState_ = "loading";
    bool failReadyState_ = false;
    std::function<void()> readyStateHook_;
};

}  // namespace testsupport
