// UTF-8 decoding and encoding for the text case functions. Private to platform_text.
//
// Decoding is strict: overlong forms, surrogates and code points above U+10FFFF are not
// sequences. A byte that starts no valid sequence is one unit of its own ("invalid byte"),
// so every byte string splits into units the same way whatever surrounds it.
#pragma once

#include <cstddef>
#include <cstdint>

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

inline int EncodedLength(char32_t cp) {
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// Writes the sequence of a valid code point; returns its length.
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
