// Do-nothing COM objects for tests and benchmarks, so a test writes only the methods it
// watches.
#pragma once

#include "platform/Com.h"

namespace testsupport {

// An IInternetProtocol that does nothing: Start hands every request on
// (INET_E_USE_DEFAULT_PROTOCOLHANDLER), Read has no data, Seek is not implemented, every
// other method succeeds. Base is the COM object base to derive from; it must answer
// IInternetProtocol (the default), and may answer more (a reference-counting base of a
// loadable module, say). Derived classes keep a non-public destructor, as MakeComObject
// demands.
template <typename Base = platform::ComObject<IInternetProtocol>>
class ProtocolStub : public Base {
public:
    HRESULT Start(LPCWSTR, IInternetProtocolSink*, IInternetBindInfo*, DWORD, HANDLE_PTR) override {
        return INET_E_USE_DEFAULT_PROTOCOLHANDLER;
    }
    HRESULT Continue(PROTOCOLDATA*) override { return S_OK; }
    HRESULT Abort(HRESULT, DWORD) override { return S_OK; }
    HRESULT Terminate(DWORD) override { return S_OK; }
    HRESULT Suspend() override { return S_OK; }
    HRESULT Resume() override { return S_OK; }
    HRESULT Read(void*, ULONG, ULONG* read) override {
        if (read) *read = 0;
        return S_FALSE;
    }
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT LockRequest(DWORD) override { return S_OK; }
    HRESULT UnlockRequest() override { return S_OK; }

protected:
    ProtocolStub() = default;
    ~ProtocolStub() override = default;
};

}  // namespace testsupport
