// Stand-ins for the platform's text case functions as the system uses them:
// CharUpperA (upper-casing in place), lstrcmpiA / lstrcmpiW (case-insensitive ordering).
// Text is UTF-8 on this platform (the system code page), so the ANSI and the Unicode forms
// are one function each.
//
// Kept: upper-casing that is correct for non-ASCII letters (simple Unicode case mapping per
// code point, as the C.UTF-8 locale gives it); a case-insensitive comparison that orders
// by the upper-cased code points, so one comparison serves sorting and searching and
// treats upper and lower case alike. Invalid UTF-8 bytes are kept as they are and compare
// by byte value.
//
// Not kept: the user's locale collation (word sort, accents-before-case); the order is by
// code point. ASCII text takes a fast path with no decoding.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Returns the upper-cased copy of the text (CharUpperA).
std::string UpperCase(std::string_view text);
void UpperCaseInPlace(std::string& text);

// <0, 0, >0 as lstrcmpi: compares the upper-cased code points.
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

}  // namespace platform

inline int lstrcmpiA(std::string_view a, std::string_view b) {
    return platform::CompareNoCase(a, b);
}
inline int lstrcmpiW(std::string_view a, std::string_view b) {
    return platform::CompareNoCase(a, b);
}
