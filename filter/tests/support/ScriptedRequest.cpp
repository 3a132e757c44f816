#include "ScriptedRequest.h"

#include <cstring>

namespace testsupport {
namespace {

LPWSTR TaskString(const char* text) {
    const std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(CoTaskMemAlloc(size));
    if (copy) std::memcpy(copy, text, size);
    return copy;
}

}  // namespace

HRESULT ScriptedBindInfo::GetBindInfo(DWORD* grfBINDF, BINDINFO* pbindinfo) {
    if (!grfBINDF || !pbindinfo) return E_POINTER;
    lastSize_.store(pbindinfo->cbSize);
    if (fail_.load()) return E_FAIL;
    if (pbindinfo->cbSize < BINDINFO_FIRST_LAYOUT_SIZE) return E_INVALIDARG;
    *grfBINDF = bindFlags_;
    const ULONG size = pbindinfo->cbSize;
    *pbindinfo = BINDINFO{};
    pbindinfo->cbSize = size;
    pbindinfo->dwBindVerb = BINDVERB_GET;
    if (withStrings_) {
        pbindinfo->szExtraInfo = TaskString("extra");
        pbindinfo->szCustomVerb = TaskString("GET");
    }
    return S_OK;
}

RequestResult StartRequest(IInternetProtocol* protocol, const char* url, DWORD bindFlags,
                           DWORD piFlags) {
    const auto bindInfo = platform::MakeComObject<ScriptedBindInfo>(bindFlags);
    const auto sink = platform::MakeComObject<ScriptedProtocolSink>();
    const HRESULT hr = protocol->Start(url, sink.Get(), bindInfo.Get(), piFlags, 0);
    RequestResult result{hr, sink->Reports(), Outcome::Other};
    if (hr == INET_E_USE_DEFAULT_PROTOCOLHANDLER && result.reports == 0)
        result.outcome = Outcome::HandedOn;
    else if (hr == S_OK && result.reports == 1 && sink->LastResult() == S_OK)
        result.outcome = Outcome::Refused;
    else if (hr == S_FALSE && result.reports == 0)
        result.outcome = Outcome::ParseOnlyRefused;
    return result;
}

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::HandedOn:
            return "handed on";
        case Outcome::Refused:
            return "refused";
        case Outcome::ParseOnlyRefused:
            return "refused (parse only)";
        default:
            return "other";
    }
}

}  // namespace testsupport
