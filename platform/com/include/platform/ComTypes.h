// Scalar types, handles and result codes of the component object model and the window
// system as the system's COM-shaped code uses them.
//
// Kept: the platform's names and numeric values for every result code listed here, the
// SUCCEEDED / FAILED tests, pointer-sized integer types, and opaque window, module and
// icon handles.
//
// Text: every string on this platform is UTF-8. The platform's "wide" strings (LPCWSTR,
// OLECHAR, LPOLESTR) are therefore plain UTF-8 char strings here; no UTF-16 exists anywhere.
//
// Not kept: the platform's calling conventions, HRESULT facilities beyond HRESULT_FROM_WIN32,
// any handle semantics: a handle is only an identity that the host gives meaning to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/WinTypes.h"

using ULONG = std::uint32_t;
using USHORT = std::uint16_t;
using SHORT = std::int16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using HRESULT = std::int32_t;
using SCODE = HRESULT;

using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using HANDLE_PTR = std::uintptr_t;
using SHANDLE_PTR = std::intptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

using LPVOID = void*;
using LPCVOID = const void*;
using CHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
// UTF-8, see above.
using OLECHAR = char;
using WCHAR = char;
using LPWSTR = char*;
using LPCWSTR = const char*;
using LPOLESTR = char*;
using LPCOLESTR = const char*;

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using DISPID = LONG;
using MEMBERID = DISPID;
using LCID = DWORD;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Opaque handles: distinct pointer types so they cannot be mixed up, with no content.
struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HICON__;
using HICON = HICON__*;
using HANDLE = void*;

union LARGE_INTEGER {
    LONGLONG QuadPart;
};
union ULARGE_INTEGER {
    ULONGLONG QuadPart;
};

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

namespace platform::detail {
constexpr HRESULT Hr(std::uint32_t code) { return static_cast<HRESULT>(code); }
}  // namespace platform::detail

constexpr HRESULT HRESULT_FROM_WIN32(std::uint32_t error) {
    return error == 0 ? 0 : platform::detail::Hr((error & 0x0000FFFFu) | 0x80070000u);
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = platform::detail::Hr(0x80004001u);
constexpr HRESULT E_NOINTERFACE = platform::detail::Hr(0x80004002u);
constexpr HRESULT E_POINTER = platform::detail::Hr(0x80004003u);
constexpr HRESULT E_ABORT = platform::detail::Hr(0x80004004u);
constexpr HRESULT E_FAIL = platform::detail::Hr(0x80004005u);
constexpr HRESULT E_UNEXPECTED = platform::detail::Hr(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = platform::detail::Hr(0x80070005u);
constexpr HRESULT E_OUTOFMEMORY = platform::detail::Hr(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = platform::detail::Hr(0x80070057u);

constexpr HRESULT CLASS_E_NOAGGREGATION = platform::detail::Hr(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = platform::detail::Hr(0x80040111u);
constexpr HRESULT CO_E_CLASSSTRING = platform::detail::Hr(0x800401F3u);
constexpr HRESULT REGDB_E_CLASSNOTREG = platform::detail::Hr(0x80040154u);

constexpr HRESULT DISP_E_MEMBERNOTFOUND = platform::detail::Hr(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = platform::detail::Hr(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = platform::detail::Hr(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = platform::detail::Hr(0x80020006u);
constexpr HRESULT DISP_E_BADVARTYPE = platform::detail::Hr(0x80020008u);
constexpr HRESULT DISP_E_OVERFLOW = platform::detail::Hr(0x8002000Au);
constexpr HRESULT DISP_E_BADPARAMCOUNT = platform::detail::Hr(0x8002000Eu);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = platform::detail::Hr(0x8002802Bu);

constexpr HRESULT CONNECT_E_NOCONNECTION = platform::detail::Hr(0x80040200u);
constexpr HRESULT CONNECT_E_ADVISELIMIT = platform::detail::Hr(0x80040201u);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = platform::detail::Hr(0x80040202u);

constexpr HRESULT SELFREG_E_TYPELIB = platform::detail::Hr(0x80040200u);
constexpr HRESULT SELFREG_E_CLASS = platform::detail::Hr(0x80040201u);

constexpr HRESULT INET_E_USE_DEFAULT_PROTOCOLHANDLER = platform::detail::Hr(0x800C0011u);
