// OLE Automation strings (BSTR) and variants as the system passes them through IDispatch.
//
// BSTR: an owned, length-prefixed UTF-8 string. A BSTR points at the first character; the
// byte length sits in front of it and a NUL follows the last character, so a BSTR reads as
// a C string and may still hold embedded NULs. A null BSTR is the empty string. Allocate
// with SysAllocString*, free with SysFreeString (null is fine), never with free/delete.
//
// VARIANT kept: VT_EMPTY, VT_NULL, VT_I4, VT_BOOL (VARIANT_TRUE -1, VARIANT_FALSE 0),
// VT_BSTR, VT_DISPATCH, VT_UNKNOWN, and VT_BYREF combined with VT_VARIANT, VT_BOOL, VT_I4,
// VT_BSTR or VT_DISPATCH. VariantClear frees what the variant owns (BSTR, interface
// reference; never what a by-reference variant points at). VariantCopy copies deeply.
// VariantChangeType converts among VT_EMPTY, VT_I4, VT_BOOL and VT_BSTR (a string converts
// to a number or boolean as platform/VariantConvert.h describes; a boolean becomes "True"
// or "False" with VARIANT_ALPHABOOL and "-1" or "0" otherwise), after resolving a
// VT_BYREF|VT_VARIANT source.
//
// Not kept: other variant types, arrays, records, locale-aware conversions.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/Unknown.h"

struct IDispatch;

using BSTR = OLECHAR*;

// Task allocator (CoTaskMemAlloc / CoTaskMemFree): malloc-based; free accepts null.
void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* block);

BSTR SysAllocString(const OLECHAR* text);  // null gives null
BSTR SysAllocString(std::string_view text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);  // null text: `length` NULs
void SysFreeString(BSTR text);
// Byte length (UTF-8 code units) without the NUL; 0 for null.
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

namespace platform {
// View of a BSTR's full length (embedded NULs included); empty for null.
std::string_view BstrView(BSTR text);
}  // namespace platform

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// VariantChangeType flags.
constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
constexpr USHORT VARIANT_ALPHABOOL = 0x02;

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        LONG* plVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        void* byref;
    };
};
using VARIANTARG = VARIANT;

void VariantInit(VARIANT* v);
// S_OK; DISP_E_BADVARTYPE for a type outside the kept set (the variant is left alone).
HRESULT VariantClear(VARIANT* v);
// Clears `dest` first; dest == src is S_OK and changes nothing.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// Like VariantCopy, but copies what a by-reference source points at.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);
// dest may equal src. DISP_E_TYPEMISMATCH when the value has no form in `vt` (also for
// VT_NULL sources), DISP_E_OVERFLOW for a number out of range, DISP_E_BADVARTYPE for an
// unsupported type. On failure `dest` is left as it was.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);

namespace platform {

// Owns one BSTR (CComBSTR / _bstr_t).
class ComBstr {
public:
    ComBstr() = default;
    explicit ComBstr(std::string_view text) : s_(SysAllocString(text)) {}
    ComBstr(const ComBstr& other)
        : s_(other.s_ ? SysAllocStringLen(other.s_, other.Length()) : nullptr) {}
    ComBstr(ComBstr&& other) noexcept : s_(other.Detach()) {}
    ComBstr& operator=(ComBstr other) noexcept {
        std::swap(s_, other.s_);
        return *this;
    }
    ~ComBstr() { SysFreeString(s_); }

    [[nodiscard]] static ComBstr Adopt(BSTR s) {
        ComBstr b;
        b.s_ = s;
        return b;
    }
    BSTR Get() const { return s_; }
    // For out-parameters: frees the current string and exposes the slot.
    [[nodiscard]] BSTR* Put() {
        Reset();
        return &s_;
    }
    [[nodiscard]] BSTR Detach() { return std::exchange(s_, nullptr); }
    void Reset() { SysFreeString(std::exchange(s_, nullptr)); }
    UINT Length() const { return SysStringLen(s_); }
    std::string_view View() const { return BstrView(s_); }
    std::string Str() const { return std::string(View()); }
    bool IsNull() const { return s_ == nullptr; }

private:
    BSTR s_ = nullptr;
};

// A VARIANT that clears itself (CComVariant). Derives from VARIANT so `&v` passes where a
// VARIANT* is expected. Construct through the named factories to avoid the implicit
// const char* -> bool trap.
class ComVariant : public VARIANT {
public:
    ComVariant() { VariantInit(this); }
    // The base starts empty on purpose: VariantCopy makes the deep copy, where a copied base
    // would share the other's string.
    // NOLINTNEXTLINE(bugprone-copy-constructor-init)
    ComVariant(const ComVariant& other) {
        VariantInit(this);
        VariantCopy(this, &other);
    }
    ComVariant(ComVariant&& other) noexcept : VARIANT(other) { VariantInit(&other); }
    ComVariant& operator=(const ComVariant& other) {
        if (this != &other) VariantCopy(this, &other);
        return *this;
    }
    ComVariant& operator=(ComVariant&& other) noexcept {
        if (this != &other) {
            VariantClear(this);
            static_cast<VARIANT&>(*this) = other;
            VariantInit(&other);
        }
        return *this;
    }
    ~ComVariant() { VariantClear(this); }

    static ComVariant Null();
    static ComVariant Bool(bool value);
    static ComVariant Int(LONG value);
    static ComVariant String(std::string_view text);
    // Takes a reference of its own (null gives VT_DISPATCH with a null pointer).
    static ComVariant Dispatch(IDispatch* dispatch);
    static ComVariant Unknown(IUnknown* unknown);
    // By-reference forms: point at storage the caller keeps alive; never freed.
    static ComVariant VariantRef(VARIANT* target);
    static ComVariant BoolRef(VARIANT_BOOL* target);
    static ComVariant DispatchRef(IDispatch** target);
    // Copies a VARIANT deeply.
    static ComVariant CopyOf(const VARIANT& v);

    void Clear() { VariantClear(this); }
    VARTYPE Type() const { return vt; }
    // The BSTR text of a VT_BSTR (or VT_BYREF|VT_VARIANT holding one); empty otherwise.
    std::string_view StringView() const;
    HRESULT ChangeType(VARTYPE type, USHORT flags = 0) {
        return VariantChangeType(this, this, flags, type);
    }
};

}  // namespace platform
