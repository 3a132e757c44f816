// The filter object's COM surface: reference counting with module locks, IMain / IDispatch,
// IObjectWithSite, IClassFactory and IOleCommandTarget. The request filter is in
// RequestFilter.cpp, the lifecycle in Lifecycle.cpp.
#include "filter/Main.h"

#include "filter/BrowserSink.h"
#include "filter/Module.h"
#include "filter/TypeLib.h"

namespace filter {

platform::ComPtr<Main> Main::Create() { return platform::MakeComObject<Main>(); }

// The module counts every reference beyond the first: the first belongs to whoever made the
// object (the class factory), the others to clients, sessions and threads.
ULONG Main::AddRef() {
    module::Lock();
    return ComObject::AddRef();
}

ULONG Main::Release() {
    const ULONG left = ComObject::Release();
    if (left != 0) module::Unlock();
    return left;
}

HRESULT Main::GetTypeInfoCount(UINT* pctinfo) { return TypeInfoCount(pctinfo); }

HRESULT Main::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) {
    return TypeInfoFor(IMainType(), iTInfo, ppTInfo);
}

HRESULT Main::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
    return IdsOfNamesFor(IMainType(), rgszNames, cNames, rgDispId);
}

HRESULT Main::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* pDispParams, VARIANT*, EXCEPINFO*,
                     UINT*) {
    return pDispParams ? S_OK : E_INVALIDARG;
}

HRESULT Main::GetSite(REFIID, void** ppvSite) {
    if (!ppvSite) return E_POINTER;
    *ppvSite = nullptr;
    return E_FAIL;  // no site is kept
}

HRESULT Main::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    // The request layer asks for a protocol object with an outer object and is answered
    // with this object itself; the outer object is not aggregated.
    if (!pUnkOuter) return CLASS_E_NOAGGREGATION;
    return QueryInterface(riid, ppvObject);
}

HRESULT Main::LockServer(BOOL fLock) {
    if (fLock)
        module::Lock();
    else
        module::Unlock();
    return S_OK;
}

HRESULT Main::QueryStatus(const GUID*, ULONG cCmds, OLECMD prgCmds[], OLECMDTEXT*) {
    if (!prgCmds) return E_POINTER;
    if (cCmds > 0) prgCmds[0].cmdf = OLECMDF_ENABLED;
    return S_OK;
}

HRESULT Main::Exec(const GUID*, DWORD, DWORD, VARIANT*, VARIANT*) { return S_OK; }

}  // namespace filter
