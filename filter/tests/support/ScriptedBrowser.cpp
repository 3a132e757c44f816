/*
 * Plays a browser for the filter: the connection point keeps the subscribed sinks, and each event
 * method packs its arguments and hands them to Fire, which invokes the sinks one after another on
 * the calling thread. The navigation steps combine these events with a ScriptedDocument that
 * BeginNavigation replaces and FinishNavigation brings to completion. The connection point's mutex
 * guards the sinks and the browser's own mutex guards the current document; handlers are called
 * with neither held, because they may call back into the browser or unsubscribe.
 */
#include "ScriptedBrowser.h"

#include <chrono>
#include <map>
#include <thread>

namespace testsupport {

using platform::ComPtr;
using platform::ComVariant;

static_assert(sizeof(ComVariant) == sizeof(VARIANT), "arrays of ComVariant pass as VARIANTARG");

// The browser's DWebBrowserEvents2 connection point. Thread-safe: quit threads unsubscribe
// while the test fires events.
class ScriptedConnectionPoint final : public platform::ComObject<IConnectionPoint> {
public:
    HRESULT GetConnectionInterface(IID* pIID) override {
        if (!pIID) return E_POINTER;
        *pIID = DIID_DWebBrowserEvents2;
        return S_OK;
    }
    // Keeps a reference to the sink's IDispatch under a new cookie until Unadvise is given that
    // cookie.
    HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override {
        if (!pUnkSink || !pdwCookie) return E_POINTER;
        ComPtr<IDispatch> sink;
        if (FAILED(pUnkSink->QueryInterface(IID_IDispatch, sink.PutVoid())))
            return CONNECT_E_CANNOTCONNECT;
        std::lock_guard lock(mutex_);
        *pdwCookie = nextCookie_++;
        sinks_[*pdwCookie] = std::move(sink);
        return S_OK;
    }
    HRESULT Unadvise(DWORD dwCookie) override {
        ComPtr<IDispatch> released;
        {
            std::lock_guard lock(mutex_);
            const auto it = sinks_.find(dwCookie);
            if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
            // Dropping the last reference can run the sink's destructor, which might call back
            // here; the move keeps that release out of the locked block.
            released = std::move(it->second);
            sinks_.erase(it);
        }
        return S_OK;  // `released` goes outside the lock
    }
    // Returns a copy in cookie order, so the oldest subscription comes first and each sink stays
    // alive through the loop in Fire even if it unsubscribes meanwhile.
    std::vector<ComPtr<IDispatch>> Sinks() const {
        std::lock_guard lock(mutex_);
        std::vector<ComPtr<IDispatch>> result;
        for (const auto& [cookie, sink] : sinks_) result.push_back(sink);
        return result;
    }
    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return sinks_.size();
    }

private:
    ~ScriptedConnectionPoint() override = default;
    mutable std::mutex mutex_;
    std::map<DWORD, ComPtr<IDispatch>> sinks_;
    DWORD nextCookie_ = 1;
};

struct ScriptedBrowser::ShellMarker final : platform::ComObject<IShellBrowser> {
private:
    ~ShellMarker() override = default;
};

HRESULT ScriptedFrame::GetTypeInfoCount(UINT* pctinfo) {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

ScriptedBrowser::ScriptedBrowser(testsupport::ScriptedHostServices& host, bool shell)
    : host_(host),
      window_(host.CreateWindow()),
      shell_(shell),
      events_(platform::MakeComObject<ScriptedConnectionPoint>()) {}

ScriptedBrowser::~ScriptedBrowser() = default;

HRESULT ScriptedBrowser::QueryInterfaceExtra(REFIID riid, void** ppvObject) {
    if (shell_ && riid == IID_IShellBrowser) {
        // A separate small object, as a shell window's browser answers it.
        *ppvObject = static_cast<IShellBrowser*>(platform::MakeComObject<ShellMarker>().Detach());
        return S_OK;
    }
    return E_NOINTERFACE;
}

std::size_t ScriptedBrowser::SinkCount() const { return events_->Count(); }

ComPtr<IDispatch> ScriptedBrowser::FirstSink() const {
    const auto sinks = events_->Sinks();
    return sinks.empty() ? ComPtr<IDispatch>() : sinks.front();
}

ComPtr<ScriptedDocument> ScriptedBrowser::Document() const {
    std::lock_guard lock(mutex_);
    return document_;
}

// The argument pointer is null when there are no arguments, as for OnQuit, and no argument is
// named. Results of Invoke are ignored; sinks answer through by-reference arguments, and since
// they share one block, a later sink sees what an earlier one wrote.
void ScriptedBrowser::Fire(DISPID id, std::vector<ComVariant>& reversedArguments) {
    DISPPARAMS params{reversedArguments.empty() ? nullptr : reversedArguments.data(), nullptr,
                      static_cast<UINT>(reversedArguments.size()), 0};
    for (const ComPtr<IDispatch>& sink : events_->Sinks())
        sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                     nullptr);
}

bool ScriptedBrowser::BeforeNavigate2(const std::string& url, IDispatch* frame) {
    ComVariant urlValue = ComVariant::String(url);
    ComVariant flags = ComVariant::Int(0);
    ComVariant target = ComVariant::String("");
    ComVariant postData;
    ComVariant headers = ComVariant::String("");
    VARIANT_BOOL cancel = VARIANT_FALSE;
    std::vector<ComVariant> args;
    // Index 0 is the last parameter: Cancel lands at 0, the URL at 5 and pDisp at 6. The
    // by-reference entries point at the locals above, which outlive the synchronous Fire.
    args.push_back(ComVariant::BoolRef(&cancel));
    args.push_back(ComVariant::VariantRef(&headers));
    args.push_back(ComVariant::VariantRef(&postData));
    args.push_back(ComVariant::VariantRef(&target));
    args.push_back(ComVariant::VariantRef(&flags));
    args.push_back(ComVariant::VariantRef(&urlValue));
    args.push_back(ComVariant::Dispatch(frame ? frame : static_cast<IWebBrowser2*>(this)));
    Fire(DISPID_BEFORENAVIGATE2, args);
    return cancel != VARIANT_FALSE;
}

bool ScriptedBrowser::NewWindow2() {
    IDispatch* newWindow = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    std::vector<ComVariant> args;
    args.push_back(ComVariant::BoolRef(&cancel));
    args.push_back(ComVariant::DispatchRef(&newWindow));
    Fire(DISPID_NEWWINDOW2, args);
    return cancel != VARIANT_FALSE;
}

void ScriptedBrowser::NavigateComplete2(const std::string& url, IDispatch* frame) {
    ComVariant urlValue = ComVariant::String(url);
    std::vector<ComVariant> args;
    args.push_back(ComVariant::VariantRef(&urlValue));
    args.push_back(ComVariant::Dispatch(frame ? frame : static_cast<IWebBrowser2*>(this)));
    Fire(DISPID_NAVIGATECOMPLETE2, args);
}

void ScriptedBrowser::DocumentComplete(const std::string& url, IDispatch* frame) {
    ComVariant urlValue = ComVariant::String(url);
    std::vector<ComVariant> args;
    args.push_back(ComVariant::VariantRef(&urlValue));
    args.push_back(ComVariant::Dispatch(frame ? frame : static_cast<IWebBrowser2*>(this)));
    Fire(DISPID_DOCUMENTCOMPLETE, args);
}

void ScriptedBrowser::OnQuit() {
    std::vector<ComVariant> none;
    Fire(DISPID_ONQUIT, none);
}

// A cancelled navigation returns before the document is touched, so the old one stays current.
// Otherwise the new document is in place before NavigateComplete2, so a sink that calls
// get_Document during that event gets the new page.
bool ScriptedBrowser::BeginNavigation(const std::string& url, bool withBody) {
    if (BeforeNavigate2(url)) return false;
    if (const ComPtr<ScriptedDocument> old = Document()) old->Window()->onbeforeunload.Fire();
    {
        std::lock_guard lock(mutex_);
        document_ = platform::MakeComObject<ScriptedDocument>(url, withBody);
    }
    NavigateComplete2(url);
    return true;
}

// Both ready states fire onreadystatechange before DocumentComplete, and onload comes last. The
// local reference keeps the document alive if a handler starts another navigation; without a
// document nothing fires.
void ScriptedBrowser::FinishNavigation() {
    const ComPtr<ScriptedDocument> document = Document();
    if (!document) return;
    document->SetReadyState("interactive");
    document->SetReadyState("complete");
    DocumentComplete(document->Url());
    document->Window()->onload.Fire();
}

void ScriptedBrowser::Close() {
    OnQuit();
    DestroyWindow();
}

void ScriptedBrowser::DestroyWindow() { host_.DestroyWindow(window_); }

// Polls every 2 ms, because sinks may be removed by another thread. The count is checked before
// the clock, so a browser without sinks returns true even with a timeout of 0.
bool ScriptedBrowser::WaitForNoSinks(int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (SinkCount() != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

HRESULT ScriptedBrowser::GetTypeInfoCount(UINT* pctinfo) {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

HRESULT ScriptedBrowser::get_HWND(HWND* pHWND) {
    if (!pHWND) return E_POINTER;
    *pHWND = window_;
    return S_OK;
}

// The caller receives its own reference, taken under the lock so that a navigation on another
// thread can't release the document in between. Before the first navigation the result is S_OK
// with a null pointer.
HRESULT ScriptedBrowser::get_Document(IDispatch** ppDisp) {
    if (!ppDisp) return E_POINTER;
    std::lock_guard lock(mutex_);
    *ppDisp = document_.Get();
    if (document_) document_->AddRef();
    return S_OK;
}

// Only counts the request; the window stays open and no OnQuit is fired, so the test decides when
// to close.
HRESULT ScriptedBrowser::Quit() {
    ++quits_;
    return S_OK;
}

HRESULT ScriptedBrowser::get_Visible(VARIANT_BOOL* pBool) {
    if (!pBool) return E_POINTER;
    *pBool = VARIANT_TRUE;
    return S_OK;
}

HRESULT ScriptedBrowser::get_LocationURL(BSTR* LocationURL) {
    if (!LocationURL) return E_POINTER;
    const ComPtr<ScriptedDocument> document = Document();
    *LocationURL = SysAllocString(document ? document->Url() : std::string());
    return S_OK;
}

HRESULT ScriptedBrowser::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    if (!ppCP) return E_POINTER;
    *ppCP = nullptr;
    if (riid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
    *ppCP = events_.Get();
    events_->AddRef();
    return S_OK;
}

}  // namespace testsupport
