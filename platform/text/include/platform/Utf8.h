// UTF-8 decoding and encoding, the one decoder every layer uses (case mapping, the
// registry's names, the XML service's names and texts, the filter's site keys).
//
// Decoding is strict: overlong forms, surrogates (U+D800 to U+DFFF) and code points above
// U+10FFFF are not sequences, nor is a sequence cut short by the end of the text. A byte that
// starts no valid sequence is one unit of its own (an "invalid byte"), so every byte string
// splits into units the same way whatever surrounds it, and a caller decides what an
// invalid byte means (the case rule compares it as itself; the XML service refuses it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::utf8 {

inline bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length (1 to 4) of the valid sequence at p, with its code point; 0 when the byte at p
// starts no valid sequence. Requires p < end.
inline int Decode(const unsigned char* p, const unsigned char* end, char32_t& cp) {
    const unsigned c = p[0];
    const std::ptrdiff_t left = end - p;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if (c < 0xC2) return 0;  // continuation byte, or lead of an overlong 2-byte form
    if (c < 0xE0) {
        if (left < 2 || !IsContinuation(p[1])) return 0;
        cp = ((c & 0x1Fu) << 6) | (p[1] & 0x3Fu);
        return 2;
    }
    if (c < 0xF0) {
        if (left < 3 || !IsContinuation(p[1]) || !IsContinuation(p[2])) return 0;
        cp = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
        return 3;
    }
    if (c < 0xF5) {
        if (left < 4 || !IsContinuation(p[1]) || !IsContinuation(p[2]) || !IsContinuation(p[3]))
            return 0;
        cp = ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
        if (cp < 0x10000 || cp > 0x10FFFF) return 0;
        return 4;
    }
    return 0;
}

// The same on a text: the valid sequence at text[pos] (pos < text.size()).
inline int Decode(std::string_view text, std::size_t pos, char32_t& cp) {
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    return Decode(begin + pos, begin + text.size(), cp);
}

// Length of the valid sequence at text[pos] (pos < text.size()); 0 for an invalid byte.
inline std::size_t SequenceLength(std::string_view text, std::size_t pos) {
    char32_t ignored;
    return static_cast<std::size_t>(Decode(text, pos, ignored));
}

// True when the whole text is valid UTF-8.
inline bool IsValid(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = SequenceLength(text, pos);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

inline int EncodedLength(char32_t cp) {
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// Writes the sequence of a valid code point (not a surrogate, at most U+10FFFF) to out,
// which has room for 4 bytes; returns its length.
inline int Encode(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

}  // namespace platform::utf8
