/*
 * Keeps the list of event sinks and passes browser events to them. Advise adds a sink and hands
 * out the cookie that Unadvise needs to remove it. The mutex guards the list and the cookie
 * counter, while calls into sinks and the release of their references happen outside it, so a sink
 * may call back into this object.
 */
#include "browser/EventConnectionPoint.h"

#include "platform/WebBrowser.h"

namespace browser {

HRESULT EventConnectionPoint::GetConnectionInterface(IID* pIID) {
    if (!pIID) return E_POINTER;
    *pIID = DIID_DWebBrowserEvents2;
    return S_OK;
}

HRESULT EventConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
    if (!pdwCookie) return E_POINTER;
    *pdwCookie = 0;
    if (!pUnkSink) return E_POINTER;
    // A sink for a dispinterface may answer the event interface's own identifier or only
    // IDispatch; both receive the events through Invoke.
    platform::ComPtr<IDispatch> sink;
    // Asked before the lock is taken, since QueryInterface runs the sink's own code.
    if (FAILED(pUnkSink->QueryInterface(DIID_DWebBrowserEvents2, sink.PutVoid())) &&
        FAILED(pUnkSink->QueryInterface(IID_IDispatch, sink.PutVoid())))
        return CONNECT_E_CANNOTCONNECT;
    std::lock_guard lock(mutex_);
    DWORD cookie = nextCookie_++;
    sinks_.push_back({cookie, std::move(sink)});
    *pdwCookie = cookie;
    return S_OK;
}

HRESULT EventConnectionPoint::Unadvise(DWORD dwCookie) {
    platform::ComPtr<IDispatch> released;
    {
        std::lock_guard lock(mutex_);
        for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
            if (it->cookie == dwCookie) {
                released = std::move(it->sink);
                sinks_.erase(it);
                break;
            }
        }
    }
    // The sink's last reference may go here; that runs its destructor outside our lock.
    return released ? S_OK : CONNECT_E_NOCONNECTION;
}

void EventConnectionPoint::Fire(DISPID dispid, DISPPARAMS& params) {
    // The copied references keep sinks alive during their calls, even if one unsubscribes itself.
    // A sink removed by another during this loop still gets the current event, and one added
    // meanwhile waits for the next.
    std::vector<platform::ComPtr<IDispatch>> sinks;
    {
        std::lock_guard lock(mutex_);
        sinks.reserve(sinks_.size());
        for (const auto& s : sinks_) sinks.push_back(s.sink);
    }
    for (const auto& sink : sinks) {
        UINT argError = 0;
        sink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                     nullptr, &argError);
    }
}

std::size_t EventConnectionPoint::SinkCount() const {
    std::lock_guard lock(mutex_);
    return sinks_.size();
}

void EventConnectionPoint::Clear() {
    // Declared outside the locked block, so the references are released after the mutex is free.
    std::vector<Subscription> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(sinks_);
    }
}

}  // namespace browser
