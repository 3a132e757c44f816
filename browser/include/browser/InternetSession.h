// The process's internet session as the browser's request layer keeps it: the namespace
// handlers registered for a protocol, and the offer of one engine request to them.
//
// A handler registered for "http" is offered every http and every https request (the
// engine has no separate https binding); handlers registered later are asked first, as the
// original session did. Registration may come from any thread; the list is guarded by a
// mutex that is never held while a handler runs.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/Com.h"

namespace browser {

// What the engine does with a request after the offer.
enum class RequestOutcome {
    Default,  // no handler took it: the engine fetches it as usual
    Empty,    // a handler completed it without data: an empty, successful response
    Failed,   // a handler completed it with a failure: the request fails
};

class InternetSession final : public platform::ComObject<IInternetSession> {
public:
    InternetSession() = default;

    HRESULT RegisterNameSpace(IClassFactory* pCF, REFCLSID rclsid, LPCWSTR pwzProtocol,
                              ULONG cPatterns, const LPCWSTR* ppwzPatterns,
                              DWORD dwReserved) override;
    HRESULT UnregisterNameSpace(IClassFactory* pCF, LPCWSTR pszProtocol) override;

    // Offers the request for `url` (scheme "http" or "https") to the handlers, with
    // `bindFlags` as the request's bind flags.
    RequestOutcome Offer(const std::string& url, DWORD bindFlags);
    bool HasHandlers() const;

private:
    ~InternetSession() override = default;

    struct NameSpace {
        platform::ComPtr<IClassFactory> factory;
        CLSID clsid;
        std::string protocol;  // lower-case
    };
    mutable std::mutex mutex_;
    std::vector<NameSpace> nameSpaces_;  // newest first
};

}  // namespace browser
