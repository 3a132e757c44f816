// A small browser helper object for the browser's tests, built the way a real one is: an
// in-process server with DllMain, DllGetClassObject and DllCanUnloadNow, an object that
// takes its site through IObjectWithSite, subscribes to DWebBrowserEvents2, hooks the page's
// DHTML events and registers itself as the "http" namespace handler of the session.
#include "FakeHelperControl.h"

#include "platform/Com.h"
#include "platform/InternetSession.h"
#include "platform/Module.h"
#include "testsupport/ComStubs.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace fakehelper {
namespace {

constexpr CLSID kClsid = platform::GuidLiteral(kClassId);

// Live Counted objects plus the locks taken through HelperFactory; DllCanUnloadNow needs this to
// be zero before it agrees.
std::atomic<long> moduleLocks{0};

// Built on first use and shared by the objects in the library; FakeHelperGetControl hands the test
// this same block.
Control& TheControl() {
    static Control control;
    return control;
}

void Record(std::string line) { TheControl().events.push_back(std::move(line)); }

bool Contains(const std::vector<std::string>& needles, std::string_view text) {
    for (const auto& n : needles)
        if (text.find(n) != std::string_view::npos) return true;
    return false;
}

// Counts as a module lock for its whole life, as every object of an in-process server does.
template <typename... I>
class Counted : public platform::ComObject<I...> {
protected:
    Counted() { ++moduleLocks; }
    ~Counted() override { --moduleLocks; }
};

// Offers neither type information nor name lookup, so a caller has to know the dispids and go
// straight to Invoke.
template <typename... I>
class DispatchBase : public Counted<I...> {
public:
    HRESULT GetTypeInfoCount(UINT* p) override {
        if (!p) return E_POINTER;
        *p = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** p) override {
        if (p) *p = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
};

// A DHTML event handler: records its name when the page fires the event.
class PageHandler final : public DispatchBase<IDispatch> {
public:
    PageHandler(std::string name, platform::ComPtr<IWebBrowser2> browser)
        : name_(std::move(name)), browser_(std::move(browser)) {}
    HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        if (!params) return E_INVALIDARG;
        // A DHTML handler is called through its default member. Another dispid is noted as
        // malformed, yet the event is still recorded below.
        if (dispid != DISPID_VALUE) TheControl().malformed.push_back(name_ + " dispid");
        // The state is read from the browser's current document while the event is being
        // delivered. If one of the steps fails the line reads "readystate ?", so the event itself
        // is not lost.
        if (name_ == "readystate") {
            std::string state = "?";
            platform::ComPtr<IDispatch> disp;
            if (SUCCEEDED(browser_->get_Document(disp.Put())) && disp) {
                if (auto doc = disp.As<IHTMLDocument2>()) {
                    platform::ComBstr rs;
                    if (SUCCEEDED(doc->get_readyState(rs.Put()))) state = rs.Str();
                }
            }
            Record("readystate " + state);
        } else {
            Record(name_);
        }
        return S_OK;
    }

private:
    ~PageHandler() override = default;
    std::string name_;
    platform::ComPtr<IWebBrowser2> browser_;
};

// Accepts only the shape the events use for a URL, a VARIANT by reference that holds a BSTR.
// Anything else adds "url" to malformed and yields an empty string, so the event is still
// recorded, without its address.
std::string UrlOf(const VARIANT& v) {
    if (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal && v.pvarVal->vt == VT_BSTR)
        return std::string(platform::BstrView(v.pvarVal->bstrVal));
    TheControl().malformed.push_back("url");
    return {};
}

// Receives the browser's events and turns them into record lines, applying the test's rules on the
// way. It holds the browser, and the browser's connection point holds it, so Unsubscribe is what
// breaks that circle; releasing the helper's own pointer would not be enough.
class Sink final : public DispatchBase<IDispatch> {
public:
    explicit Sink(platform::ComPtr<IWebBrowser2> browser) : browser_(std::move(browser)) {}

    HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        if (!p) return E_INVALIDARG;
        Control& c = TheControl();
        switch (dispid) {
            case DISPID_BEFORENAVIGATE2: {
                // DISPPARAMS lists arguments last to first: of the seven, rgvarg[6] is the
                // navigating object, rgvarg[5] the URL and rgvarg[0] the Cancel flag. The types
                // are checked before the union members are read, since a wrong tag would make
                // pboolVal or pdispVal a meaningless pointer.
                if (p->cArgs != 7 || p->rgvarg[6].vt != VT_DISPATCH ||
                    p->rgvarg[0].vt != (VT_BYREF | VT_BOOL) ||
                    p->rgvarg[4].vt != (VT_BYREF | VT_VARIANT)) {
                    c.malformed.push_back("BeforeNavigate2");
                    return S_OK;
                }
                bool top = IsTop(p->rgvarg[6].pdispVal);
                std::string url = UrlOf(p->rgvarg[5]);
                // Recorded before the cancel rules are applied, so a cancelled navigation shows up
                // in the record as well.
                Record(std::string("BeforeNavigate2 ") + (top ? "top " : "frame ") + url);
                // Top-level and frame navigations have separate rule lists. Cancel is written only
                // on a match; otherwise it keeps the value it arrived with.
                if (Contains(top ? c.cancelTopUrls : c.cancelFrameUrls, url))
                    *p->rgvarg[0].pboolVal = VARIANT_TRUE;
                return S_OK;
            }
            case DISPID_NEWWINDOW2:
                // Reversed order again: rgvarg[1] is the slot for the new window's object, which
                // stays untouched here, and rgvarg[0] is Cancel.
                if (p->cArgs != 2 || p->rgvarg[1].vt != (VT_BYREF | VT_DISPATCH) ||
                    p->rgvarg[0].vt != (VT_BYREF | VT_BOOL)) {
                    c.malformed.push_back("NewWindow2");
                    return S_OK;
                }
                Record(c.cancelNewWindows ? "NewWindow2 cancelled" : "NewWindow2");
                if (c.cancelNewWindows) *p->rgvarg[0].pboolVal = VARIANT_TRUE;
                return S_OK;
            case DISPID_NAVIGATECOMPLETE2:
            case DISPID_DOCUMENTCOMPLETE: {
                // Both events carry the same two arguments, the object in rgvarg[1] and the URL in
                // rgvarg[0], so they share this check and differ only in the recorded name and the
                // follow-up step.
                if (p->cArgs != 2 || p->rgvarg[1].vt != VT_DISPATCH) {
                    c.malformed.push_back("complete");
                    return S_OK;
                }
                bool top = IsTop(p->rgvarg[1].pdispVal);
                std::string url = UrlOf(p->rgvarg[0]);
                bool nav = dispid == DISPID_NAVIGATECOMPLETE2;
                Record(std::string(nav ? "NavigateComplete2 " : "DocumentComplete ") +
                       (top ? "top " : "frame ") + url);
                // Handlers are attached as soon as the new top-level document is in place, because
                // by DocumentComplete its load event and ready-state changes would have been
                // missed. Each navigation brings a new document, so this is repeated every time.
                if (top && nav) Hook();
                if (top && !nav) Complete();
                return S_OK;
            }
            case DISPID_ONQUIT:
                Record("OnQuit");
                // Lets go of the connection point while the browser is closing. The helper may
                // call Unsubscribe again later, which then does nothing.
                Unsubscribe();
                return S_OK;
            default:
                return S_OK;
        }
    }

    bool Subscribe() {
        auto container = browser_.As<IConnectionPointContainer>();
        if (!container ||
            FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, point_.Put())))
            return false;
        // The cookie identifies this subscription and is what Unadvise needs to end it.
        return SUCCEEDED(point_->Advise(GetUnknown(), &cookie_));
    }
    // May be called repeatedly: the cookie and the pointer are cleared, so a second call from
    // OnQuit, SetSite(nullptr) or the helper's destructor finds nothing to undo.
    void Unsubscribe() {
        if (point_ && cookie_) point_->Unadvise(cookie_);
        cookie_ = 0;
        point_ = nullptr;
    }

private:
    ~Sink() override = default;

    // The browser names itself as the event's object for a top-level navigation, whereas a frame
    // passes its own object.
    bool IsTop(IDispatch* disp) { return platform::IsSameObject(disp, browser_.Get()); }

    platform::ComPtr<IHTMLDocument2> Document() {
        platform::ComPtr<IDispatch> disp;
        if (FAILED(browser_->get_Document(disp.Put())) || !disp) return nullptr;
        return disp.As<IHTMLDocument2>();
    }

    // Gives up silently when there is no HTML document or window, in which case the record simply
    // has no page events for that navigation.
    void Hook() {
        auto doc = Document();
        if (!doc) return;
        platform::ComPtr<IHTMLWindow2> window;
        if (FAILED(doc->get_parentWindow(window.Put())) || !window) return;
        // One class serves the three events; the name given here is what each handler records, and
        // "readystate" also selects the branch that reads the document's state.
        auto load = platform::MakeComObject<PageHandler>("load", browser_);
        auto unload = platform::MakeComObject<PageHandler>("beforeunload", browser_);
        auto ready = platform::MakeComObject<PageHandler>("readystate", browser_);
        window->put_onload(platform::ComVariant::Dispatch(load.Get()));
        window->put_onbeforeunload(platform::ComVariant::Dispatch(unload.Get()));
        doc->put_onreadystatechange(platform::ComVariant::Dispatch(ready.Get()));
    }

    // Runs the test's rules for a finished top-level page. The footer goes in before a possible
    // Quit, while the document is still there.
    void Complete() {
        Control& c = TheControl();
        if (!c.footerHtml.empty()) {
            if (auto doc = Document()) {
                platform::ComPtr<IHTMLElement> body;
                if (SUCCEEDED(doc->get_body(body.Put())) && body) {
                    platform::ComBstr where("beforeEnd");
                    platform::ComBstr html(c.footerHtml);
                    body->insertAdjacentHTML(where.Get(), html.Get());
                }
            }
        }
        if (c.quitOnComplete) {
            // Cleared before the call, so events raised during Quit, or by another browser later,
            // do not trigger a second one.
            c.quitOnComplete = false;
            browser_->Quit();
        }
    }

    platform::ComPtr<IWebBrowser2> browser_;
    platform::ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

// The namespace handler's protocol object: one per request.
class Protocol final : public testsupport::ProtocolStub<Counted<IInternetProtocol>> {
public:
    // Records the request, then either declines it, so the default handler loads it, or completes
    // it without data.
    HRESULT Start(LPCWSTR url, IInternetProtocolSink* sink, IInternetBindInfo* info, DWORD grfPI,
                  HANDLE_PTR) override {
        if (!url || !sink || !info) return E_INVALIDARG;
        DWORD flags = 0;
        BINDINFO bindInfo{};
        // The callee reads cbSize to learn which BINDINFO layout it may fill, so it has to be set
        // before the call.
        bindInfo.cbSize = BINDINFO_FIRST_LAYOUT_SIZE;
        if (FAILED(info->GetBindInfo(&flags, &bindInfo))) return INET_E_USE_DEFAULT_PROTOCOLHANDLER;
        // Only the flags are wanted; this frees whatever GetBindInfo attached to the structure.
        ReleaseBindInfo(&bindInfo);
        Control& c = TheControl();
        bool empty = false;
        {
            // Held just for the record and the rule lookup, and released before the sink is
            // called, so no outside code runs under the lock.
            std::lock_guard lock(c.protocolMutex);
            c.protocolStarts.push_back({url, flags, hadOuter});
            empty = (flags & BINDF_DIRECT_READ) != 0 && Contains(c.emptyRequestUrls, url);
        }
        if (!empty) return INET_E_USE_DEFAULT_PROTOCOLHANDLER;
        // The caller only asks whether this URL would be handled, so nothing is reported to the
        // sink.
        if (grfPI & PI_PARSE_URL) return S_FALSE;
        // Success with no data reported beforehand is what makes the response empty.
        sink->ReportResult(S_OK, 0, nullptr);
        return S_OK;
    }
    bool hadOuter = false;

private:
    ~Protocol() override = default;
};

class ProtocolFactory final : public Counted<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        auto protocol = platform::MakeComObject<Protocol>();
        // An outer object is not refused here, unlike in HelperFactory; its presence is noted so
        // that Start can put it in the record.
        protocol->hadOuter = outer != nullptr;
        return protocol->QueryInterface(riid, out);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    ~ProtocolFactory() override = default;
};

// The registered namespace lives as long as some helper object does.
platform::ComPtr<IInternetSession> session;
// Counted as well, so it keeps moduleLocks above zero until the last helper releases it.
platform::ComPtr<ProtocolFactory> protocolFactory;
// The first helper registers the namespace and the last one removes it: two helpers take the count
// 0, 1, 2 and back, with work done only on leaving and reaching 0.
int liveHelpers = 0;

class Helper final : public Counted<IObjectWithSite> {
public:
    Helper() {
        ++TheControl().liveObjects;
        if (liveHelpers++ == 0 && SUCCEEDED(CoInternetGetSession(0, session.Put(), 0))) {
            protocolFactory = platform::MakeComObject<ProtocolFactory>();
            session->RegisterNameSpace(protocolFactory.Get(), kClsid, "http", 0, nullptr, 0);
        }
    }
    // A null site detaches the helper and another site attaches it. The calls are counted apart,
    // so a test can check that they pair up.
    HRESULT SetSite(IUnknown* site) override {
        Control& c = TheControl();
        if (!site) {
            ++c.nullSiteCalls;
            // Has to come before the pointer is dropped, since the connection point's own
            // reference would otherwise keep the sink alive and receiving events.
            if (sink_) sink_->Unsubscribe();
            sink_ = nullptr;
            return S_OK;
        }
        ++c.setSiteCalls;
        platform::ComPtr<IWebBrowser2> browser;
        if (FAILED(site->QueryInterface(IID_IWebBrowser2, browser.PutVoid()))) return E_NOINTERFACE;
        HWND hwnd = nullptr;
        browser->get_HWND(&hwnd);
        c.windows.push_back(hwnd);
        sink_ = platform::MakeComObject<Sink>(browser);
        // A failed subscription is only noted as "advise"; the site is still accepted, and the
        // helper then records no events.
        if (!sink_->Subscribe()) c.malformed.push_back("advise");
        return S_OK;
    }
    HRESULT GetSite(REFIID, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return E_FAIL;
    }

private:
    ~Helper() override {
        --TheControl().liveObjects;
        // Covers a helper released without a closing SetSite(nullptr).
        if (sink_) sink_->Unsubscribe();
        if (--liveHelpers == 0 && session) {
            // Unregistering takes the same factory pointer that was registered, so the pointers
            // are cleared only afterwards.
            session->UnregisterNameSpace(protocolFactory.Get(), "http");
            session = nullptr;
            protocolFactory = nullptr;
        }
    }
    platform::ComPtr<Sink> sink_;
};

// Built on ComObject rather than Counted, so holding this factory does not add to moduleLocks; a
// caller that wants the library kept loaded uses LockServer.
class HelperFactory final : public platform::ComObject<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto helper = platform::MakeComObject<Helper>();
        // QueryInterface gives the caller its own reference. If the interface is not supported,
        // the local pointer was the only one, and the helper is destroyed on return.
        return helper->QueryInterface(riid, out);
    }
    HRESULT LockServer(BOOL lock) override {
        lock ? ++moduleLocks : --moduleLocks;
        return S_OK;
    }

private:
    ~HelperFactory() override = default;
};

}  // namespace
}  // namespace fakehelper

extern "C" {

__attribute__((visibility("default"))) BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        const char* refuse = std::getenv(fakehelper::kRefuseVariable);
        // Only the exact value "1" refuses. Returning FALSE on process attach makes the load
        // itself fail, before a class object can be requested.
        if (refuse && std::strcmp(refuse, "1") == 0) return FALSE;
    }
    return TRUE;
}

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid,
                                                                 void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (clsid != fakehelper::kClsid) return CLASS_E_CLASSNOTAVAILABLE;
    auto factory = platform::MakeComObject<fakehelper::HelperFactory>();
    return factory->QueryInterface(riid, out);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    fakehelper::Control& control = fakehelper::TheControl();
    // Counted before the answer is chosen, so refused calls are included.
    ++control.canUnloadCalls;
    if (control.refuseUnload) return S_FALSE;
    return fakehelper::moduleLocks.load() == 0 ? S_OK : S_FALSE;
}

// Exported by name for the test. The pointer refers to storage inside this library and is valid
// only while it stays loaded.
__attribute__((visibility("default"))) fakehelper::Control* FakeHelperGetControl() {
    return &fakehelper::TheControl();
}

}  // extern "C"
