// A DHTML event handler that forwards the page's event to one operation of its browser sink.
// The page keeps its own reference to the handler and may outlive the sink, so the sink
// disconnects its handlers when it goes; a disconnected handler does nothing.
#pragma once

#include "platform/ComObject.h"
#include "platform/Dispatch.h"

#include <atomic>

namespace filter {

class BrowserSink;

class PageEventHandler final : public platform::ComObject<IDispatch> {
public:
    using Operation = void (BrowserSink::*)();

    PageEventHandler(BrowserSink* sink, Operation operation);

    void Disconnect() { sink_.store(nullptr, std::memory_order_release); }

    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                   DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                   UINT* puArgErr) override;

private:
    ~PageEventHandler() override;

    std::atomic<BrowserSink*> sink_;  // not a reference
    const Operation operation_;
};

}  // namespace filter
