// The browser's page and window objects are IDispatch-derived, as their interfaces demand,
// but they are reached through their own interfaces only: they describe no type and answer
// no dispatch member. This base gives every one of them that one answer.
#pragma once

#include "platform/ComObject.h"
#include "platform/Dispatch.h"

namespace browser {

template <typename... Interfaces>
class NoAutomationDispatch : public platform::ComObject<Interfaces...> {
public:
    HRESULT GetTypeInfoCount(UINT* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
        if (ppTInfo) *ppTInfo = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }

protected:
    ~NoAutomationDispatch() override = default;
};

}  // namespace browser
