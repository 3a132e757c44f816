// A test's internet session: records every RegisterNameSpace / UnregisterNameSpace and
// holds a reference to each registered factory until it is unregistered (as the platform's
// session does), so tests can reach the registered handler and check reference counts.
// Thread-safe.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/ComObject.h"
#include "platform/Urlmon.h"

namespace testsupport {

// The platform names the scripted host is made of.
using platform::ComObject;
using platform::ComPtr;

class ScriptedInternetSession final : public ComObject<IInternetSession> {
public:
    struct Call {
        enum class Kind { Register, Unregister } kind;
        IClassFactory* factory;  // identity only; not a reference
        CLSID clsid;             // GUID_NULL for Unregister
        std::string ns;
        ULONG patternCount;
        std::vector<std::string> patterns;
        HRESULT result;
    };

    HRESULT RegisterNameSpace(IClassFactory* pCF, REFCLSID rclsid, LPCWSTR pwzProtocol,
                              ULONG cPatterns, const LPCWSTR* ppwzPatterns,
                              DWORD dwReserved) override;
    HRESULT UnregisterNameSpace(IClassFactory* pCF, LPCWSTR pszProtocol) override;

    std::vector<Call> Calls() const;
    // The factory currently registered for `ns` (case-insensitive), or null.
    ComPtr<IClassFactory> FactoryFor(std::string_view ns) const;
    std::size_t RegisteredCount() const;
    // Makes the next RegisterNameSpace fail with `hr` (once).
    void FailNextRegister(HRESULT hr);

private:
    ~ScriptedInternetSession() override = default;

    struct Registration {
        ComPtr<IClassFactory> factory;
        CLSID clsid;
        std::string ns;
    };
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::vector<Registration> registrations_;
    HRESULT failNext_ = S_OK;
};

}  // namespace testsupport
