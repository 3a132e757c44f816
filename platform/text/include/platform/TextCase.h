// Stand-ins for the platform's text case functions as the system uses them:
// CharUpperA (upper-casing in place), lstrcmpiA / lstrcmpiW (case-insensitive ordering).
// Text is UTF-8 on this platform (the system code page), so the ANSI and the Unicode forms
// are one function each. This is the one case-insensitive rule of the whole system: the
// registry's names, the filter's site lists and the editor's name index all use it, so a
// change here changes it everywhere.
//
// Kept: upper-casing that is correct for non-ASCII letters (simple Unicode case mapping per
// code point, as the C.UTF-8 locale gives it); a case-insensitive comparison that orders
// by the upper-cased code points, so one comparison serves sorting and searching and
// treats upper and lower case alike. Invalid UTF-8 bytes are kept as they are and compare
// by byte value.
//
// The rule, unit by unit: a text is read as units (Utf8.h), each a valid UTF-8 sequence or
// an invalid byte. A sequence's key is its code point upper-cased (UpperCodePoint); an
// invalid byte's key is kInvalidByteKey plus the byte, so it never equals a character and
// sorts after every one. CompareNoCase orders texts by their keys, a proper prefix first;
// EqualNoCase is its equality; UpperCase writes each sequence's upper-cased code point and
// each invalid byte as it is, so texts that are EqualNoCase upper-case to the same bytes.
//
// The mapping comes from the C.UTF-8 locale (looked up as "C.UTF-8", then "C.utf8"); on a
// system that has neither, non-ASCII letters keep their case and only ASCII is folded, the
// same in every caller.
//
// Not kept: the user's locale collation (word sort, accents-before-case); the order is by
// code point. ASCII text takes a fast path with no decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Returns the upper-cased copy of the text (CharUpperA).
std::string UpperCase(std::string_view text);
void UpperCaseInPlace(std::string& text);

// <0, 0, >0 as lstrcmpi: compares the texts' unit keys.
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

// The capital of one code point (simple Unicode mapping); the code point itself when it has
// none. Safe from any thread.
char32_t UpperCodePoint(char32_t cp);

// Key of an invalid byte b: kInvalidByteKey + b, above every code point.
inline constexpr std::uint32_t kInvalidByteKey = 0x110000;

// The key of the unit at text[pos] (pos < text.size()), advancing pos past the unit. Two
// texts are EqualNoCase exactly when their key sequences are equal, and CompareNoCase
// orders them as their key sequences compare.
std::uint32_t NoCaseKey(std::string_view text, std::size_t& pos);

}  // namespace platform

inline int lstrcmpiA(std::string_view a, std::string_view b) {
    return platform::CompareNoCase(a, b);
}
inline int lstrcmpiW(std::string_view a, std::string_view b) {
    return platform::CompareNoCase(a, b);
}
