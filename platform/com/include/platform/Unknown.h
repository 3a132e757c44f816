// IUnknown, the root of every COM-shaped interface, and the interface-id trait.
//
// Kept: QueryInterface / AddRef / Release with the platform's contract (QueryInterface
// gives an added reference or clears the result and returns E_NOINTERFACE; E_POINTER for
// a null result pointer). Interfaces have protected destructors: an interface pointer can
// never be deleted, only released.
//
// Each interface names its identifier as `static constexpr IID kIid` and its parent as
// `using Base = ...;`, so QueryInterface tables and ComPtr::As can be written without
// passing identifiers by hand. IidOf<I>() reads it.
#pragma once

#include "platform/Guid.h"

struct IUnknown {
    static constexpr IID kIid = platform::GuidLiteral("{00000000-0000-0000-C000-000000000046}");

    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

inline constexpr IID IID_IUnknown = IUnknown::kIid;

template <typename I>
constexpr const IID& IidOf() {
    return I::kIid;
}

// IID_PPV_ARGS(&ptr) for `I** ptr` (or ComPtr<I>::Put()) gives `IidOf<I>(), (void**)&ptr`.
#define IID_PPV_ARGS(pp)                                                 \
    IidOf<std::remove_pointer_t<std::remove_pointer_t<decltype(pp)>>>(), \
        reinterpret_cast<void**>(pp)
