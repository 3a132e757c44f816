#include "platform/TextCase.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <locale.h>
#include <wctype.h>

namespace platform {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

constexpr std::array<unsigned char, 128> MakeAsciiUpper() {
    std::array<unsigned char, 128> table{};
    for (unsigned c = 0; c < 128; ++c)
        table[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
    return table;
}
constexpr std::array<unsigned char, 128> kAsciiUpper = MakeAsciiUpper();

// The C.UTF-8 character classes give the simple per-code-point case mapping of Unicode,
// independent of the user's locale. Made once; the object is never freed, glibc's
// towupper_l only reads it, so every thread may use it at once.
locale_t CaseLocale() {
    static const locale_t locale = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        if (made == locale_t{}) made = newlocale(LC_CTYPE_MASK, "C.utf8", locale_t{});
        return made;
    }();
    return locale;
}

char32_t MappedUpper(char32_t cp) {
    const locale_t locale = CaseLocale();
    // Without the locale (a stripped system) non-ASCII letters keep their case.
    if (locale == locale_t{}) return cp;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), locale));
}

// Capitals of the code points below U+0800 (ASCII and every two-byte sequence: the Latin,
// Greek and Cyrillic letters), filled once, so those letters skip the locale call.
constexpr char32_t kTableEnd = 0x800;
struct UpperTable {
    std::array<char32_t, kTableEnd> upper;
    UpperTable() {
        for (char32_t cp = 0; cp < kTableEnd; ++cp)
            upper[cp] = cp < 0x80 ? kAsciiUpper[cp] : MappedUpper(cp);
    }
};

const UpperTable& Table() {
    static const UpperTable table;
    return table;
}

std::uint64_t Load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Store8(char* p, std::uint64_t v) { std::memcpy(p, &v, sizeof v); }

// Upper-cases eight ASCII bytes at once (no byte may have its high bit set): a byte
// gets 0x20 taken off when it lies in 'a'..'z'. The additions cannot carry across bytes.
std::uint64_t UpperAscii8(std::uint64_t x) {
    const std::uint64_t atLeastA = x + kOnes * (0x80 - 'a');
    const std::uint64_t aboveZ = x + kOnes * (0x80 - 'z' - 1);
    const std::uint64_t lower = atLeastA & ~aboveZ & kHighBits;
    return x - (lower >> 2);
}

// Index of the first byte (in memory order) where two words differ; they must differ.
int FirstDifferentByte(std::uint64_t x, std::uint64_t y) {
    const std::uint64_t diff = x ^ y;
    if constexpr (std::endian::native == std::endian::little)
        return std::countr_zero(diff) / 8;
    else
        return std::countl_zero(diff) / 8;
}

std::uint32_t ByteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// Both texts agree (as units) on every byte before j, and every byte they share there has
// the same class (ASCII, lead or continuation). Returns a position at or before j where
// a unit starts in both texts, so decoding may resume there.
std::size_t UnitStartBefore(std::string_view s, std::size_t j) {
    for (std::size_t back = 1; back <= 3 && back <= j; ++back) {
        const auto c = static_cast<unsigned char>(s[j - back]);
        if (utf8::IsContinuation(c)) continue;
        // A lead byte always starts a unit; after an ASCII byte the continuation bytes up
        // to j are single invalid units, so j itself starts one.
        return c >= 0xC0 ? j - back : j;
    }
    // Only continuation bytes within reach: no sequence can cover j.
    return j;
}

int CompareFrom(std::string_view a, std::string_view b, std::size_t i) {
    std::size_t k = i;
    while (i < a.size() && k < b.size()) {
        const std::uint32_t ka = NoCaseKey(a, i);
        const std::uint32_t kb = NoCaseKey(b, k);
        if (ka != kb) return static_cast<int>(ka) - static_cast<int>(kb);
    }
    if (i < a.size()) return 1;
    if (k < b.size()) return -1;
    return 0;
}

}  // namespace

char32_t UpperCodePoint(char32_t cp) {
    if (cp < 0x80) return kAsciiUpper[cp];
    if (cp < kTableEnd) return Table().upper[cp];
    return MappedUpper(cp);
}

std::uint32_t NoCaseKey(std::string_view text, std::size_t& pos) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
    if (*p < 0x80) {
        ++pos;
        return kAsciiUpper[*p];
    }
    char32_t cp;
    const int length = utf8::Decode(text, pos, cp);
    if (length == 0) {
        ++pos;
        return kInvalidByteKey + *p;
    }
    pos += static_cast<std::size_t>(length);
    return UpperCodePoint(cp);
}

void UpperCaseInPlace(std::string& text) {
    const std::size_t n = text.size();
    char* p = text.data();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t x = Load8(p + i);
        if (x & kHighBits) break;
        Store8(p + i, UpperAscii8(x));
    }
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c >= 0x80) break;
        p[i] = static_cast<char>(kAsciiUpper[c]);
    }
    if (i == n) return;

    // Non-ASCII text: rewrite in place while every upper-cased sequence keeps its length,
    // which is nearly always; the rare letter whose capital is longer or shorter in UTF-8
    // (dotless i, long s, ...) moves the rest into a new string.
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    const unsigned char* end = bytes + n;
    std::string moved;
    bool moving = false;
    while (i < n) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c < 0x80) {  // ASCII between the letters: no decoding
            const char upper = static_cast<char>(kAsciiUpper[c]);
            if (moving)
                moved.push_back(upper);
            else
                p[i] = upper;
            ++i;
            continue;
        }
        char32_t cp;
        const int length = utf8::Decode(bytes + i, end, cp);
        if (length == 0) {  // invalid byte: kept as it is
            if (moving) moved.push_back(p[i]);
            ++i;
            continue;
        }
        const char32_t upper = UpperCodePoint(cp);
        char encoded[4];
        const int upperLength = utf8::Encode(upper, encoded);
        if (!moving && upperLength != length) {
            moving = true;
            moved.reserve(n + 8);
            moved.assign(p, i);
        }
        if (moving)
            moved.append(encoded, static_cast<std::size_t>(upperLength));
        else
            std::memcpy(p + i, encoded, static_cast<std::size_t>(length));
        i += static_cast<std::size_t>(length);
    }
    if (moving) text.swap(moved);
}

std::string UpperCase(std::string_view text) {
    std::string result(text);
    UpperCaseInPlace(result);
    return result;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    const char* pa = a.data();
    const char* pb = b.data();
    std::size_t i = 0;
    // ASCII fast path, eight bytes at a time: identical words pass whatever they hold;
    // ASCII words compare upper-cased; anything else goes byte by byte.
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t x = Load8(pa + i);
        const std::uint64_t y = Load8(pb + i);
        if (x == y) continue;
        if (((x | y) & kHighBits) != 0) break;
        const std::uint64_t ux = UpperAscii8(x);
        const std::uint64_t uy = UpperAscii8(y);
        if (ux == uy) continue;
        const std::size_t at = i + static_cast<std::size_t>(FirstDifferentByte(ux, uy));
        return static_cast<int>(kAsciiUpper[ByteAt(a, at)]) -
               static_cast<int>(kAsciiUpper[ByteAt(b, at)]);
    }
    for (; i < n; ++i) {
        const std::uint32_t ca = ByteAt(a, i);
        const std::uint32_t cb = ByteAt(b, i);
        if (ca == cb) continue;
        if ((ca | cb) >= 0x80) return CompareFrom(a, b, UnitStartBefore(a, i));
        const int diff = static_cast<int>(kAsciiUpper[ca]) - static_cast<int>(kAsciiUpper[cb]);
        if (diff != 0) return diff;
    }
    if (a.size() == b.size()) return 0;
    // One text is a prefix of the other, unless its last sequence goes on in the longer.
    const std::string_view longer = a.size() > b.size() ? a : b;
    if (utf8::IsContinuation(static_cast<unsigned char>(longer[n])))
        return CompareFrom(a, b, UnitStartBefore(longer, n));
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace platform
