// IDispatch, the late-bound interface through which browser events and DHTML handlers
// arrive, with DISPPARAMS.
//
// Kept: the four methods with the platform's signatures; DISPPARAMS with its arguments in
// reverse order (rgvarg[cArgs - 1] is the first argument) and optional named arguments; the
// dispatch flags and the few standard DISPIDs. Type information is opaque: ITypeInfo has
// no methods here, EXCEPINFO is only declared.
#pragma once

#include "platform/Variant.h"

struct ITypeInfo : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid = platform::GuidLiteral("{00020401-0000-0000-C000-000000000046}");

protected:
    ~ITypeInfo() = default;
};

struct EXCEPINFO;

struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;

constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

struct IDispatch : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid = platform::GuidLiteral("{00020400-0000-0000-C000-000000000046}");

    virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                  DISPID* rgDispId) = 0;
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                           DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                           UINT* puArgErr) = 0;

protected:
    ~IDispatch() = default;
};

inline constexpr IID IID_IDispatch = IDispatch::kIid;
inline constexpr IID IID_ITypeInfo = ITypeInfo::kIid;
