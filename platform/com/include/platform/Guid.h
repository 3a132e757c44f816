// Globally unique identifiers (GUID, IID, CLSID) with the platform's text form
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
//
// Kept: the four-field layout, equality, hashing for unordered containers, formatting in
// upper-case hexadecimal (StringFromGUID2) and parsing of the braced form in either letter
// case (CLSIDFromString / IIDFromString). Parsing is constexpr, so fixed identifiers can
// be written as text: `constexpr CLSID kClass = platform::GuidLiteral("{...}")`.
//
// Not kept: generating new identifiers, ProgID lookup in CLSIDFromString.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ComTypes.h"

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];

    friend constexpr bool operator==(const GUID& a, const GUID& b) {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
        for (int i = 0; i < 8; ++i) {
            if (a.Data4[i] != b.Data4[i]) return false;
        }
        return true;
    }
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_NULL = GUID_NULL;
inline constexpr CLSID CLSID_NULL = GUID_NULL;

inline constexpr bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline constexpr bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

namespace platform {

namespace detail {
constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
constexpr bool ParseHex(std::string_view text, std::size_t pos, std::size_t digits,
                        std::uint32_t& value) {
    value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int d = HexDigit(text[pos + i]);
        if (d < 0) return false;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return true;
}
// Deliberately not constexpr: reaching it in a constant evaluation is a compile error.
inline void MalformedGuidLiteral() {}
}  // namespace detail

// Parses exactly "{8-4-4-4-12}" (38 characters, hex digits in either case).
constexpr std::optional<GUID> GuidFromString(std::string_view text) {
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-') {
        return std::nullopt;
    }
    GUID g{};
    std::uint32_t v = 0;
    if (!detail::ParseHex(text, 1, 8, v)) return std::nullopt;
    g.Data1 = v;
    if (!detail::ParseHex(text, 10, 4, v)) return std::nullopt;
    g.Data2 = static_cast<std::uint16_t>(v);
    if (!detail::ParseHex(text, 15, 4, v)) return std::nullopt;
    g.Data3 = static_cast<std::uint16_t>(v);
    constexpr std::size_t kBytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!detail::ParseHex(text, kBytePos[i], 2, v)) return std::nullopt;
        g.Data4[i] = static_cast<std::uint8_t>(v);
    }
    return g;
}

// For identifiers fixed at build time; a malformed literal fails to compile.
consteval GUID GuidLiteral(std::string_view text) {
    const std::optional<GUID> g = GuidFromString(text);
    if (!g) {
        detail::MalformedGuidLiteral();
        return GUID_NULL;
    }
    return *g;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case, as StringFromGUID2 writes it.
std::string GuidToString(REFGUID guid);

}  // namespace platform

// Writes the braced text with its NUL; returns the characters written including the NUL,
// or 0 when `cchMax` is too small (nothing is written then).
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax);
// CO_E_CLASSSTRING for anything but the braced form; E_POINTER for null arguments.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
HRESULT IIDFromString(LPCOLESTR text, IID* iid);

template <>
struct std::hash<GUID> {
    std::size_t operator()(const GUID& g) const noexcept {
        std::uint64_t a = (std::uint64_t{g.Data1} << 32) | (std::uint64_t{g.Data2} << 16) |
                          std::uint64_t{g.Data3};
        std::uint64_t b = 0;
        for (int i = 0; i < 8; ++i) b = (b << 8) | g.Data4[i];
        // 64-bit mix of the two halves (splitmix64 finaliser).
        std::uint64_t x = a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
        x ^= x >> 30;
        x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 27;
        x *= 0x94D049BB133111EBull;
        x ^= x >> 31;
        return static_cast<std::size_t>(x);
    }
};
