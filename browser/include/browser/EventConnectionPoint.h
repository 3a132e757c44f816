// The browser's connection point for DWebBrowserEvents2: sinks subscribe with Advise and
// receive every event through IDispatch::Invoke, on the window's thread, until Unadvise.
// Advise and Unadvise may come from any thread (a helper object may unsubscribe from a
// thread of its own once the window is gone), so the sink list is guarded by a mutex that
// is never held while a sink runs.
#pragma once

#include <mutex>
#include <vector>

#include "platform/Com.h"

namespace browser {

class EventConnectionPoint final : public platform::ComObject<IConnectionPoint> {
public:
    HRESULT GetConnectionInterface(IID* pIID) override;
    HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    HRESULT Unadvise(DWORD dwCookie) override;

    // Calls Invoke on every sink subscribed when the call starts. `params` holds the
    // arguments in reverse order, as the sinks expect them.
    void Fire(DISPID dispid, DISPPARAMS& params);
    std::size_t SinkCount() const;
    // Drops every subscription (the window's browser object is going away).
    void Clear();

    EventConnectionPoint() = default;

private:
    ~EventConnectionPoint() override = default;

    struct Subscription {
        DWORD cookie;
        platform::ComPtr<IDispatch> sink;
    };
    mutable std::mutex mutex_;
    std::vector<Subscription> sinks_;
    DWORD nextCookie_ = 1;
};

}  // namespace browser
