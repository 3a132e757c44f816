/*
 * Supplies the page objects the filter hooks into: a document, its window, an optional body and
 * the event properties on them. An EventProperty stores the handler last assigned and Fire invokes
 * it; SetReadyState changes the document's state and then fires onreadystatechange. The body and
 * the properties also log what was done to them, so that a test can read it back. Handlers are
 * copied under a mutex and invoked after the lock is released.
 */
#include "ScriptedPage.h"

namespace testsupport {
namespace {

// The IDispatch members of page objects that the filter never calls.
HRESULT NoTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

}  // namespace

std::vector<ScriptedBody::Insertion> ScriptedBody::Insertions() const {
    std::lock_guard lock(mutex_);
    return insertions_;
}

HRESULT ScriptedBody::GetTypeInfoCount(UINT* pctinfo) { return NoTypeInfoCount(pctinfo); }
HRESULT ScriptedBody::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT ScriptedBody::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT ScriptedBody::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

HRESULT ScriptedBody::insertAdjacentHTML(BSTR where, BSTR html) {
    std::lock_guard lock(mutex_);
    insertions_.push_back(
        {std::string(platform::BstrView(where)), std::string(platform::BstrView(html))});
    return S_OK;
}

// Accepts just two variant types: VT_DISPATCH installs a handler and VT_NULL removes it. Each
// accepted assignment adds one entry to the history, so setting and then clearing gives
// "dispatch", "null"; another type returns E_INVALIDARG and changes neither handler nor history.
HRESULT EventProperty::Put(const VARIANT& value) {
    std::lock_guard lock(mutex_);
    if (value.vt == VT_DISPATCH) {
        handler_ = platform::ComPtr<IDispatch>(value.pdispVal);
        history_.push_back("dispatch");
    } else if (value.vt == VT_NULL) {
        handler_ = nullptr;
        history_.push_back("null");
    } else {
        return E_INVALIDARG;
    }
    return S_OK;
}

platform::ComPtr<IDispatch> EventProperty::Handler() const {
    std::lock_guard lock(mutex_);
    return handler_;
}

std::vector<std::string> EventProperty::History() const {
    std::lock_guard lock(mutex_);
    return history_;
}

// Works on its own reference with no lock held, so the handler may replace or clear this property
// while it runs. The result says whether a handler was there, not whether it succeeded.
bool EventProperty::Fire() const {
    const platform::ComPtr<IDispatch> handler = Handler();
    if (!handler) return false;
    // Pages call event handlers with DISPID_VALUE and an argument block without arguments.
    DISPPARAMS params{nullptr, nullptr, 0, 0};
    handler->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                    nullptr, nullptr);
    return true;
}

HRESULT ScriptedHtmlWindow::GetTypeInfoCount(UINT* pctinfo) { return NoTypeInfoCount(pctinfo); }
HRESULT ScriptedHtmlWindow::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT ScriptedHtmlWindow::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}
HRESULT ScriptedHtmlWindow::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) {
    return E_NOTIMPL;
}

ScriptedDocument::ScriptedDocument(std::string url, bool withBody)
    : url_(std::move(url)), window_(platform::MakeComObject<ScriptedHtmlWindow>()) {
    if (withBody) body_ = platform::MakeComObject<ScriptedBody>();
}

void ScriptedDocument::SetReadyState(std::string state) {
    {
        std::lock_guard lock(mutex_);
        readyState_ = std::move(state);
    }
    // Must follow the locked block: a handler that reads get_readyState takes the same mutex_ and
    // has to find the new state.
    onreadystatechange.Fire();
}

HRESULT ScriptedDocument::GetTypeInfoCount(UINT* pctinfo) { return NoTypeInfoCount(pctinfo); }
HRESULT ScriptedDocument::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT ScriptedDocument::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}
HRESULT ScriptedDocument::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                 UINT*) {
    return E_NOTIMPL;
}

HRESULT ScriptedDocument::get_body(IHTMLElement** p) {
    if (!p) return E_POINTER;
    *p = nullptr;
    // A document without a body answers S_OK with a null pointer, not an error, so callers must
    // test the pointer.
    if (body_) {
        *p = body_.Get();
        body_->AddRef();
    }
    return S_OK;
}

HRESULT ScriptedDocument::get_readyState(BSTR* p) {
    if (!p) return E_POINTER;
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        hook = readyStateHook_;
    }
    // The hook runs unlocked and before the state is read, so it may change the state, and the
    // caller then gets what the hook left. It runs even when failReadyState_ makes the call fail.
    if (hook) hook();
    std::lock_guard lock(mutex_);
    *p = nullptr;
    if (failReadyState_) return E_FAIL;
    *p = SysAllocString(readyState_);
    return S_OK;
}

HRESULT ScriptedDocument::get_parentWindow(IHTMLWindow2** p) {
    if (!p) return E_POINTER;
    *p = window_.Get();
    window_->AddRef();
    return S_OK;
}

}  // namespace testsupport
