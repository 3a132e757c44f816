#include "browser/InternetSession.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace browser {
namespace {

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// One request as the protocol sees it: the outer object of the protocol instance, the bind
// information and the protocol sink in one small object that lives for the offer (longer
// only if the handler keeps a reference).
class RequestBinding final : public platform::ComObject<IInternetProtocolSink, IInternetBindInfo> {
public:
    explicit RequestBinding(DWORD bindFlags) : bindFlags_(bindFlags) {}

    HRESULT GetBindInfo(DWORD* grfBINDF, BINDINFO* pbindinfo) override {
        if (!grfBINDF || !pbindinfo) return E_INVALIDARG;
        if (pbindinfo->cbSize < BINDINFO_FIRST_LAYOUT_SIZE) return E_INVALIDARG;
        *grfBINDF = bindFlags_;
        ULONG size = pbindinfo->cbSize;
        std::memset(pbindinfo, 0, std::min<std::size_t>(size, sizeof(BINDINFO)));
        pbindinfo->cbSize = size;
        pbindinfo->dwBindVerb = BINDVERB_GET;
        return S_OK;
    }
    HRESULT GetBindString(ULONG, LPOLESTR*, ULONG, ULONG* fetched) override {
        if (fetched) *fetched = 0;
        return E_NOTIMPL;
    }

    HRESULT Switch(PROTOCOLDATA*) override { return E_NOTIMPL; }
    HRESULT ReportProgress(ULONG, LPCWSTR) override { return S_OK; }
    HRESULT ReportData(DWORD, ULONG, ULONG) override {
        reportedData_ = true;
        return S_OK;
    }
    HRESULT ReportResult(HRESULT hrResult, DWORD, LPCWSTR) override {
        if (!completed_) {
            completed_ = true;
            result_ = hrResult;
        }
        return S_OK;
    }

    bool Completed() const { return completed_; }
    HRESULT Result() const { return result_; }
    bool ReportedData() const { return reportedData_; }

private:
    ~RequestBinding() override = default;
    DWORD bindFlags_;
    bool completed_ = false;
    bool reportedData_ = false;
    HRESULT result_ = S_OK;
};

// Creates the handler's protocol object for one request. The request layer creates
// protocol objects as parts of its own binding object, so it passes that as the outer
// object and asks for IUnknown first.
platform::ComPtr<IInternetProtocolRoot> CreateProtocol(IClassFactory* factory,
                                                       RequestBinding& binding) {
    platform::ComPtr<IUnknown> instance;
    if (FAILED(factory->CreateInstance(binding.GetUnknown(), IID_IUnknown, instance.PutVoid())) ||
        !instance)
        return nullptr;
    platform::ComPtr<IInternetProtocolRoot> protocol;
    if (FAILED(instance->QueryInterface(IID_IInternetProtocol, protocol.PutVoid())))
        instance->QueryInterface(IID_IInternetProtocolRoot, protocol.PutVoid());
    return protocol;
}

}  // namespace

HRESULT InternetSession::RegisterNameSpace(IClassFactory* pCF, REFCLSID rclsid, LPCWSTR pwzProtocol,
                                           ULONG, const LPCWSTR*, DWORD) {
    if (!pCF || !pwzProtocol || !*pwzProtocol) return E_INVALIDARG;
    NameSpace entry{platform::ComPtr<IClassFactory>(pCF), rclsid, LowerAscii(pwzProtocol)};
    std::lock_guard lock(mutex_);
    nameSpaces_.insert(nameSpaces_.begin(), std::move(entry));
    return S_OK;
}

HRESULT InternetSession::UnregisterNameSpace(IClassFactory* pCF, LPCWSTR pszProtocol) {
    if (!pCF || !pszProtocol) return E_INVALIDARG;
    std::string protocol = LowerAscii(pszProtocol);
    platform::ComPtr<IClassFactory> released;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(nameSpaces_.begin(), nameSpaces_.end(), [&](const NameSpace& n) {
            return n.factory.Get() == pCF && n.protocol == protocol;
        });
        if (it == nameSpaces_.end()) return E_INVALIDARG;
        released = std::move(it->factory);
        nameSpaces_.erase(it);
    }
    return S_OK;
}

bool InternetSession::HasHandlers() const {
    std::lock_guard lock(mutex_);
    return !nameSpaces_.empty();
}

RequestOutcome InternetSession::Offer(const std::string& url, DWORD bindFlags) {
    std::vector<platform::ComPtr<IClassFactory>> factories;
    {
        std::lock_guard lock(mutex_);
        for (const auto& n : nameSpaces_) {
            if (n.protocol == "http") factories.push_back(n.factory);
        }
    }
    for (const auto& factory : factories) {
        auto binding = platform::MakeComObject<RequestBinding>(bindFlags);
        platform::ComPtr<IInternetProtocolRoot> protocol = CreateProtocol(factory.Get(), *binding);
        if (!protocol) continue;
        HRESULT hr = protocol->Start(url.c_str(), binding.Get(), binding.Get(), 0, 0);
        if (hr == INET_E_USE_DEFAULT_PROTOCOLHANDLER) {
            protocol->Terminate(0);
            continue;
        }
        if (FAILED(hr)) {
            protocol->Terminate(0);
            return RequestOutcome::Failed;
        }
        protocol->Terminate(0);
        // The handler took the request. This request layer has no way to wait for data it
        // delivers later, so a handler that took it without completing it gives an empty
        // answer, as does one that completed it successfully.
        if (binding->Completed() && FAILED(binding->Result())) return RequestOutcome::Failed;
        return RequestOutcome::Empty;
    }
    return RequestOutcome::Default;
}

}  // namespace browser
