// A test's request layer: the bind information a request carries (its bind flags, or a
// failure) and the protocol sink that learns how a request ended.
#pragma once

#include "platform/Com.h"

#include <atomic>
#include <string_view>

namespace testsupport {

class ScriptedBindInfo final : public platform::ComObject<IInternetBindInfo> {
public:
    // `withStrings` fills the strings a real request carries, so a missing ReleaseBindInfo
    // leaks (and the sanitizer build says so).
    explicit ScriptedBindInfo(DWORD bindFlags, bool withStrings = true)
        : bindFlags_(bindFlags), withStrings_(withStrings) {}

    void Fail(bool fail) { fail_.store(fail); }
    ULONG LastSizeAsked() const { return lastSize_.load(); }

    HRESULT GetBindInfo(DWORD* grfBINDF, BINDINFO* pbindinfo) override;
    HRESULT GetBindString(ULONG, LPOLESTR*, ULONG, ULONG*) override { return E_NOTIMPL; }

private:
    ~ScriptedBindInfo() override = default;
    const DWORD bindFlags_;
    const bool withStrings_;
    std::atomic<bool> fail_{false};
    std::atomic<ULONG> lastSize_{0};
};

class ScriptedProtocolSink final : public platform::ComObject<IInternetProtocolSink> {
public:
    int Reports() const { return reports_.load(); }
    HRESULT LastResult() const { return lastResult_.load(); }

    HRESULT Switch(PROTOCOLDATA*) override { return S_OK; }
    HRESULT ReportProgress(ULONG, LPCWSTR) override { return S_OK; }
    HRESULT ReportData(DWORD, ULONG, ULONG) override { return S_OK; }
    HRESULT ReportResult(HRESULT hrResult, DWORD, LPCWSTR) override {
        lastResult_.store(hrResult);
        ++reports_;
        return S_OK;
    }

private:
    ~ScriptedProtocolSink() override = default;
    std::atomic<int> reports_{0};
    std::atomic<HRESULT> lastResult_{E_FAIL};
};

enum class Outcome { HandedOn, Refused, ParseOnlyRefused, Other };

struct RequestResult {
    HRESULT hr;
    int reports;  // ReportResult calls on the protocol sink
    Outcome outcome;
};

// Starts one request on `protocol` as the request layer does.
RequestResult StartRequest(IInternetProtocol* protocol, const char* url, DWORD bindFlags,
                           DWORD piFlags = 0);

const char* OutcomeName(Outcome outcome);

}  // namespace testsupport
