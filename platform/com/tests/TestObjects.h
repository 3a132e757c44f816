// Small COM objects for the tests: they count their live instances so a test sees exactly
// when an object dies.
#pragma once

#include <atomic>

#include "platform/Com.h"
#include "testsupport/ComStubs.h"

namespace testsupport {

inline std::atomic<int> liveObjects{0};

// Answers IInternetProtocol (so also IInternetProtocolRoot) and IOleCommandTarget; does
// nothing else.
class Protocol final
    : public ProtocolStub<platform::ComObject<IInternetProtocol, IOleCommandTarget>> {
public:
    Protocol() { ++liveObjects; }

    HRESULT QueryStatus(const GUID*, ULONG, OLECMD[], OLECMDTEXT*) override { return S_OK; }
    HRESULT Exec(const GUID*, DWORD, DWORD, VARIANT*, VARIANT*) override { return S_OK; }

private:
    ~Protocol() override { --liveObjects; }
};

inline constexpr IID kExtraIid = platform::GuidLiteral("{0A1B2C3D-0000-4000-8000-00000000E0E0}");

// An IDispatch that also answers kExtraIid as its IDispatch, like an event sink answering
// its dispinterface.
class Sink final : public platform::ComObject<IDispatch> {
public:
    Sink() { ++liveObjects; }

    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        return params ? S_OK : E_INVALIDARG;
    }

private:
    ~Sink() override { --liveObjects; }
    HRESULT QueryInterfaceExtra(REFIID riid, void** ppv) override {
        if (riid != kExtraIid) return E_NOINTERFACE;
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
};

}  // namespace testsupport
