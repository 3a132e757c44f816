/*
 * Implements the VARIANT life cycle: initialise, clear, copy, copy through a reference and
 * convert, plus ComVariant's factories. The copying and converting calls check the type tag, build
 * the result in a local VARIANT and only then replace the destination, so a failed build leaves
 * the destination as it was. Dereference yields a borrowed view that must not be cleared, while
 * CopyInto and Convert yield a value owning its string or reference. By-reference values own
 * nothing.
 */
#include "platform/Variant.h"

#include <cstdint>
#include <string>

#include "platform/Dispatch.h"
#include "platform/TextCase.h"
#include "platform/VariantConvert.h"

namespace {

// Gate for the type tags handled here. VT_UNKNOWN is accepted by value but not by reference, and a
// bare VT_BYREF is refused because its base type is VT_EMPTY.
bool IsKeptType(VARTYPE vt) {
    if (vt & VT_BYREF) {
        switch (vt & ~VT_BYREF) {
            case VT_VARIANT:
            case VT_BOOL:
            case VT_I4:
            case VT_BSTR:
            case VT_DISPATCH:
                return true;
            default:
                return false;
        }
    }
    switch (vt) {
        case VT_EMPTY:
        case VT_NULL:
        case VT_I4:
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_BOOL:
        case VT_UNKNOWN:
            return true;
        default:
            return false;
    }
}

// A number that did not fit, as opposed to text that is no number: the boolean reading
// accepts every number and the two words, so a text it accepts that is not a word is a
// number.
bool IsNumberText(std::string_view text) {
    bool unused = false;
    if (!platform::VarBoolFromStr(text, unused)) return false;
    const auto first = text.find_first_not_of(" \t\n\r\v\f");
    const auto last = text.find_last_not_of(" \t\n\r\v\f");
    // The words are compared without surrounding blanks. "99999999999" counts as a number and so
    // becomes an overflow in Convert, while " True " does not and becomes a type mismatch.
    const std::string_view word =
        first == std::string_view::npos ? std::string_view() : text.substr(first, last - first + 1);
    return !platform::EqualNoCase(word, "True") && !platform::EqualNoCase(word, "False");
}

// Copies `src` into `dest` (which holds nothing), deeply for owned contents.
HRESULT CopyInto(VARIANT* dest, const VARIANT& src) {
    // The struct copy already carries scalars and by-reference pointers; only strings and
    // interface pointers need more. The string length comes from the prefix, so embedded NULs
    // survive. dest is written last and stays untouched when allocation fails.
    VARIANT copy = src;
    if (src.vt == VT_BSTR && src.bstrVal) {
        copy.bstrVal = SysAllocStringLen(src.bstrVal, SysStringLen(src.bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((src.vt == VT_DISPATCH || src.vt == VT_UNKNOWN) && src.punkVal) {
        src.vt == VT_DISPATCH ? src.pdispVal->AddRef() : src.punkVal->AddRef();
    }
    *dest = copy;
    return S_OK;
}

// Resolves one level of VT_BYREF into a temporary non-owning VARIANT view.
bool Dereference(const VARIANT& src, VARIANT& view) {
    VariantInit(&view);
    if (!(src.vt & VT_BYREF)) {
        view = src;
        return true;
    }
    if (!src.byref) return false;
    switch (src.vt & ~VT_BYREF) {
        case VT_VARIANT:
            if (src.pvarVal->vt & VT_BYREF) return false;  // the platform allows one level
            // Copies the struct without a new string or AddRef, so the view is valid only as long
            // as the target keeps its contents.
            view = *src.pvarVal;
            return true;
        case VT_BOOL:
            view.vt = VT_BOOL;
            view.boolVal = *src.pboolVal;
            return true;
        case VT_I4:
            view.vt = VT_I4;
            view.lVal = *src.plVal;
            return true;
        case VT_BSTR:
            view.vt = VT_BSTR;
            view.bstrVal = *src.pbstrVal;
            return true;
        case VT_DISPATCH:
            view.vt = VT_DISPATCH;
            view.pdispVal = *src.ppdispVal;
            return true;
        default:
            return false;
    }
}

// Converts a by-value source to `vt` into `out` (which holds nothing yet).
HRESULT Convert(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT& out) {
    VariantInit(&out);
    // The same-type test comes before the VT_NULL refusal, so VT_NULL still converts to VT_NULL;
    // to any other type it is a mismatch.
    if (src.vt == vt) return CopyInto(&out, src);
    if (src.vt == VT_NULL) return DISP_E_TYPEMISMATCH;
    switch (vt) {
        case VT_EMPTY:
            return S_OK;
        case VT_NULL:
            out.vt = VT_NULL;
            return S_OK;
        case VT_I4:
            switch (src.vt) {
                case VT_EMPTY:
                    out.vt = VT_I4;
                    out.lVal = 0;
                    return S_OK;
                case VT_BOOL:
                    out.vt = VT_I4;
                    // VARIANT_TRUE is -1, so a true boolean becomes -1 rather than 1. The integer
                    // 5 turned into VT_BOOL and back therefore returns as -1.
                    out.lVal = src.boolVal ? -1 : 0;
                    return S_OK;
                case VT_BSTR: {
                    std::int32_t value = 0;
                    const std::string_view text = platform::BstrView(src.bstrVal);
                    if (!platform::VarI4FromStr(text, value)) {
                        return IsNumberText(text) ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
                    }
                    out.vt = VT_I4;
                    out.lVal = value;
                    return S_OK;
                }
                default:
                    return DISP_E_TYPEMISMATCH;
            }
        case VT_BOOL:
            switch (src.vt) {
                case VT_EMPTY:
                    out.vt = VT_BOOL;
                    out.boolVal = VARIANT_FALSE;
                    return S_OK;
                case VT_I4:
                    out.vt = VT_BOOL;
                    out.boolVal = src.lVal != 0 ? VARIANT_TRUE : VARIANT_FALSE;
                    return S_OK;
                case VT_BSTR: {
                    bool value = false;
                    if (!platform::VarBoolFromStr(platform::BstrView(src.bstrVal), value)) {
                        return DISP_E_TYPEMISMATCH;
                    }
                    out.vt = VT_BOOL;
                    out.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
                    return S_OK;
                }
                default:
                    return DISP_E_TYPEMISMATCH;
            }
        case VT_BSTR: {
            std::string text;
            switch (src.vt) {
                case VT_EMPTY:
                    break;
                case VT_I4:
                    text = std::to_string(src.lVal);
                    break;
                case VT_BOOL:
                    if (flags & VARIANT_ALPHABOOL) {
                        text = src.boolVal ? "True" : "False";
                    } else {
                        text = src.boolVal ? "-1" : "0";
                    }
                    break;
                default:
                    return DISP_E_TYPEMISMATCH;
            }
            out.bstrVal = SysAllocString(std::string_view(text));
            if (!out.bstrVal) return E_OUTOFMEMORY;
            // The tag is set only once the string exists, so a failed allocation leaves out as
            // VT_EMPTY.
            out.vt = VT_BSTR;
            return S_OK;
        }
        case VT_DISPATCH:
        case VT_UNKNOWN:
            if (src.vt == VT_DISPATCH || src.vt == VT_UNKNOWN) {
                if (!src.punkVal) {
                    out.vt = vt;
                    out.punkVal = nullptr;
                    return S_OK;
                }
                void* p = nullptr;
                const HRESULT hr = src.punkVal->QueryInterface(
                    vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &p);
                if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
                out.vt = vt;
                // byref overlays pdispVal and punkVal in the union, so one store serves both
                // types. The reference QueryInterface added now belongs to out, hence no AddRef.
                out.byref = p;
                return S_OK;
            }
            return DISP_E_TYPEMISMATCH;
        default:
            return DISP_E_BADVARTYPE;
    }
}

}  // namespace

void VariantInit(VARIANT* v) {
    if (!v) return;
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->byref = nullptr;
}

// An unlisted tag is refused and the VARIANT left as it is. By-reference tags reach the default
// branch: the pointer is forgotten and its target left alone. Success ends in VT_EMPTY, so a
// second clear releases nothing.
HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    if (!IsKeptType(v->vt)) return DISP_E_BADVARTYPE;
    switch (v->vt) {
        case VT_BSTR:
            SysFreeString(v->bstrVal);
            break;
        case VT_DISPATCH:
            if (v->pdispVal) v->pdispVal->Release();
            break;
        case VT_UNKNOWN:
            if (v->punkVal) v->punkVal->Release();
            break;
        default:
            break;
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_INVALIDARG;
    if (dest == src) return S_OK;
    if (!IsKeptType(src->vt)) return DISP_E_BADVARTYPE;
    VARIANT copy;
    const HRESULT hr = CopyInto(&copy, *src);
    if (FAILED(hr)) return hr;
    const HRESULT cleared = VariantClear(dest);
    if (FAILED(cleared)) {
        // The copy already owns a new string or reference, which has to be given back when dest
        // cannot be cleared.
        VariantClear(&copy);
        return cleared;
    }
    *dest = copy;
    return S_OK;
}

// Copies the referenced value instead of the reference: a VT_VARIANT|VT_BYREF pointing at a string
// gives dest its own VT_BSTR. A null pointer, or a reference to another by-reference VARIANT,
// gives E_INVALIDARG.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_INVALIDARG;
    if (!IsKeptType(src->vt)) return DISP_E_BADVARTYPE;
    VARIANT view;
    if (!Dereference(*src, view)) return E_INVALIDARG;
    VARIANT copy;
    const HRESULT hr = CopyInto(&copy, view);
    if (FAILED(hr)) return hr;
    // `src` may be `dest` or point into it: take the copy before clearing.
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

// Resolves one level of reference in src, converts into a new value and clears dest only
// afterwards, so dest may be src itself for a conversion in place. The target type has to be
// by-value.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt) {
    if (!dest || !src) return E_INVALIDARG;
    if (!IsKeptType(src->vt) || (vt & VT_BYREF) || !IsKeptType(vt)) return DISP_E_BADVARTYPE;
    VARIANT view;
    if (!Dereference(*src, view)) return DISP_E_TYPEMISMATCH;
    VARIANT converted;
    const HRESULT hr = Convert(view, flags, vt, converted);
    if (FAILED(hr)) return hr;
    VariantClear(dest);
    *dest = converted;
    return S_OK;
}

namespace platform {

ComVariant ComVariant::Null() {
    ComVariant v;
    v.vt = VT_NULL;
    return v;
}

ComVariant ComVariant::Bool(bool value) {
    ComVariant v;
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

ComVariant ComVariant::Int(LONG value) {
    ComVariant v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

ComVariant ComVariant::String(std::string_view text) {
    ComVariant v;
    v.bstrVal = SysAllocString(text);
    // Without a string the tag keeps its constructed value, so the result does not claim VT_BSTR
    // after a failed allocation.
    if (v.bstrVal) v.vt = VT_BSTR;
    return v;
}

// Takes its own reference, which the Release in VariantClear balances. Null is allowed and still
// gets the VT_DISPATCH tag.
ComVariant ComVariant::Dispatch(IDispatch* dispatch) {
    ComVariant v;
    v.vt = VT_DISPATCH;
    v.pdispVal = dispatch;
    if (dispatch) dispatch->AddRef();
    return v;
}

ComVariant ComVariant::Unknown(IUnknown* unknown) {
    ComVariant v;
    v.vt = VT_UNKNOWN;
    v.punkVal = unknown;
    if (unknown) unknown->AddRef();
    return v;
}

// Holds only the address, so target must stay valid while the variant is used; a callee writing
// through it changes the caller's storage. BoolRef and DispatchRef work alike.
ComVariant ComVariant::VariantRef(VARIANT* target) {
    ComVariant v;
    v.vt = VT_VARIANT | VT_BYREF;
    v.pvarVal = target;
    return v;
}

ComVariant ComVariant::BoolRef(VARIANT_BOOL* target) {
    ComVariant v;
    v.vt = VT_BOOL | VT_BYREF;
    v.pboolVal = target;
    return v;
}

ComVariant ComVariant::DispatchRef(IDispatch** target) {
    ComVariant v;
    v.vt = VT_DISPATCH | VT_BYREF;
    v.ppdispVal = target;
    return v;
}

ComVariant ComVariant::CopyOf(const VARIANT& source) {
    ComVariant v;
    VariantCopy(&v, &source);
    return v;
}

// The view borrows the BSTR and must not be used after that string is freed. A string behind
// VT_VARIANT|VT_BYREF is found too, but VT_BSTR|VT_BYREF gives an empty view.
std::string_view ComVariant::StringView() const {
    if (vt == VT_BSTR) return BstrView(bstrVal);
    if (vt == (VT_VARIANT | VT_BYREF) && pvarVal && pvarVal->vt == VT_BSTR) {
        return BstrView(pvarVal->bstrVal);
    }
    return {};
}

}  // namespace platform
