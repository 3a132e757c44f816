// A DHTML event handler that forwards the page's event to one operation of its browser sink.
//
// The rule that keeps a page event from reaching a destroyed sink: the handler holds a
// counted reference to its sink from its creation until Disconnect, and a call copies that
// reference (under the handler's lock) before it runs, so a sink lives at least as long as
// any call into it. The sink disconnects its handlers when it unsubscribes from its browser
// (and the filter object does for a sink that never did); from then on the page may keep
// and fire the handler, which does nothing, and the sink goes with its last reference,
// whichever thread drops it.
//
// The handler's lock guards only that reference; nothing is called while it is held.
#pragma once

#include "filter/Mutex.h"
#include "platform/ComObject.h"
#include "platform/Dispatch.h"

namespace filter {

class BrowserSink;

class PageEventHandler final : public platform::ComObject<IDispatch> {
public:
    using Operation = void (BrowserSink::*)();

    // Takes a reference to the sink.
    PageEventHandler(BrowserSink* sink, Operation operation);

    void Disconnect() EXCLUDES(mutex_);

    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                   DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                   UINT* puArgErr) override;

private:
    ~PageEventHandler() override;

    Mutex mutex_;
    platform::ComPtr<BrowserSink> sink_ GUARDED_BY(mutex_);
    const Operation operation_;
};

}  // namespace filter
