#include "filter/PageEventHandler.h"

#include "filter/BrowserSink.h"
#include "filter/Module.h"

namespace filter {

PageEventHandler::PageEventHandler(BrowserSink* sink, Operation operation)
    : sink_(sink), operation_(operation) {
    module::Lock();
}

PageEventHandler::~PageEventHandler() { module::Unlock(); }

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
    if (BrowserSink* sink = sink_.load(std::memory_order_acquire)) (sink->*operation_)();
    return S_OK;
}

}  // namespace filter
