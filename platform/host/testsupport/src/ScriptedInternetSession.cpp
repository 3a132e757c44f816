/*
 * Keeps an in-memory list of namespace registrations and a log of register and unregister calls,
 * which a test can read back. Calls that fail are logged too, but leave the list unchanged. One
 * mutex guards the list, the log and the pending scripted failure, and the readers return copies
 * taken under it.
 */
#include "platform/testsupport/ScriptedInternetSession.h"

#include "platform/TextCase.h"

namespace testsupport {

using namespace platform;  // the platform this host stands in for

HRESULT ScriptedInternetSession::RegisterNameSpace(IClassFactory* pCF, REFCLSID rclsid,
                                                   LPCWSTR pwzProtocol, ULONG cPatterns,
                                                   const LPCWSTR* ppwzPatterns, DWORD) {
    std::lock_guard lock(mutex_);
    Call call{
        Call::Kind::Register, pCF, rclsid, pwzProtocol ? pwzProtocol : "", cPatterns, {}, S_OK};
    for (ULONG i = 0; ppwzPatterns && i < cPatterns; ++i) {
        call.patterns.emplace_back(ppwzPatterns[i] ? ppwzPatterns[i] : "");
    }
    // Bad arguments are checked first, so such a call leaves a scripted failure pending for the
    // next valid one.
    if (!pCF || !pwzProtocol) {
        call.result = E_INVALIDARG;
    } else if (failNext_ != S_OK) {
        call.result = std::exchange(failNext_, S_OK);
    } else {
        // Duplicates are kept: registering the same pair twice adds two entries, and each
        // unregister removes only the oldest match.
        registrations_.push_back({ComPtr<IClassFactory>(pCF), rclsid, pwzProtocol});
    }
    calls_.push_back(call);
    return call.result;
}

HRESULT ScriptedInternetSession::UnregisterNameSpace(IClassFactory* pCF, LPCWSTR pszProtocol) {
    // Must stay declared before the lock, since locals are destroyed in reverse order.
    ComPtr<IClassFactory> released;  // released after the lock, in case it calls back
    std::lock_guard lock(mutex_);
    Call call{Call::Kind::Unregister,
              pCF,
              GUID_NULL,
              pszProtocol ? pszProtocol : "",
              0,
              {},
              E_INVALIDARG};
    for (auto it = registrations_.begin(); pCF && pszProtocol && it != registrations_.end(); ++it) {
        if (it->factory.Get() == pCF && EqualNoCase(it->ns, pszProtocol)) {
            released = std::move(it->factory);
            // The erase invalidates the iterator, so the loop has to end here.
            registrations_.erase(it);
            call.result = S_OK;
            break;
        }
    }
    calls_.push_back(call);
    return call.result;
}

std::vector<ScriptedInternetSession::Call> ScriptedInternetSession::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

ComPtr<IClassFactory> ScriptedInternetSession::FactoryFor(std::string_view ns) const {
    std::lock_guard lock(mutex_);
    for (const Registration& r : registrations_) {
        if (EqualNoCase(r.ns, ns)) return r.factory;
    }
    return nullptr;
}

std::size_t ScriptedInternetSession::RegisteredCount() const {
    std::lock_guard lock(mutex_);
    return registrations_.size();
}

void ScriptedInternetSession::FailNextRegister(HRESULT hr) {
    std::lock_guard lock(mutex_);
    // A later call replaces a pending failure, and S_OK cancels it.
    failNext_ = hr;
}

}  // namespace testsupport
