#include "filter/PageEventHandler.h"

#include "filter/BrowserSink.h"
#include "filter/Module.h"

namespace filter {

PageEventHandler::PageEventHandler(BrowserSink* sink, Operation operation)
    : sink_(sink), operation_(operation) {
    module::Lock();
}

PageEventHandler::~PageEventHandler() { module::Unlock(); }

void PageEventHandler::Disconnect() {
    platform::ComPtr<BrowserSink> dropped;
    {
        MutexLock lock(mutex_);
        dropped = std::move(sink_);
    }
    // Released outside the lock: it may be the sink's last reference.
}

HRESULT PageEventHandler::GetTypeInfoCount(UINT* pctinfo) {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

HRESULT PageEventHandler::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
    if (ppTInfo) *ppTInfo = nullptr;
    return E_NOTIMPL;
}

HRESULT PageEventHandler::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT PageEventHandler::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* pDispParams, VARIANT*,
                                 EXCEPINFO*, UINT*) {
    if (!pDispParams) return E_INVALIDARG;
    platform::ComPtr<BrowserSink> sink;
    {
        MutexLock lock(mutex_);
        sink = sink_;
    }
    // The copy keeps the sink alive through the call, whoever lets go of it meanwhile.
    if (sink) (sink.Get()->*operation_)();
    return S_OK;
}

}  // namespace filter
