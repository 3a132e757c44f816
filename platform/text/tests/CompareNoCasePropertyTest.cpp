// Random texts made of ASCII, multi-byte letters and broken sequences, checked against a
// plain reference (decode everything, upper-case each code point, compare the lists), so
// the fast paths of the comparison and of the upper-casing cannot drift from the rule.
#include "platform/TextCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <locale.h>
#include <random>
#include <string>
#include <vector>
#include <wctype.h>

namespace {

using platform::CompareNoCase;
using platform::UpperCase;

// Reduces a result to -1, 0 or 1, so CompareNoCase may return any magnitude and still match
// ReferenceCompare, which returns just those three values.
int Sign(int v) { return (v > 0) - (v < 0); }

// The locale is created on the first call and kept for the whole process. It is named outright so
// that the reference does not depend on the locale the tests are started in. newlocale gives a
// null handle when "C.UTF-8" is not installed.
locale_t ReferenceLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

// One unit of the reference split: a code point, or an invalid byte marked above U+10FFFF.
struct Unit {
    // The capital's code point, or 0x110000 plus the byte for an invalid one. Comparing keys as
    // plain numbers is therefore the whole ordering rule.
    std::uint32_t key;
    // What upper-casing writes for this unit: the encoded capital, or the invalid byte unchanged.
    std::string bytes;
};

// Splits the text from left to right. A well-formed sequence gives one unit for its capital.
// Anything else gives a unit for a single byte, and decoding starts again at the next byte, so
// "\xE2\x82" becomes two invalid units, and a stray lead byte does not swallow the letter after
// it.
std::vector<Unit> ReferenceUnits(const std::string& s) {
    std::vector<Unit> units;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        // The number of continuation bytes the lead byte asks for, or -1 when the byte cannot
        // start a sequence.
        int need = 0;
        // min is the smallest code point that needs this many bytes; anything below it is an
        // overlong form.
        std::uint32_t cp = 0, min = 0;
        if (b0 < 0x80) {
            need = 0, cp = b0;
        } else if (b0 >= 0xC0 && b0 < 0xE0) {
            // 0xC0 and 0xC1 pass here and are refused by the min check: "\xC0\xAF" decodes to
            // 0x2F, which is below 0x80.
            need = 1, cp = b0 & 0x1Fu, min = 0x80;
        } else if (b0 >= 0xE0 && b0 < 0xF0) {
            need = 2, cp = b0 & 0x0Fu, min = 0x800;
        } else if (b0 >= 0xF0 && b0 < 0xF8) {
            // Leads 0xF5 to 0xF7 also come this way; the upper bound on cp refuses them, as it
            // does "\xF4\x90\x80\x80", which decodes to 0x110000.
            need = 3, cp = b0 & 0x07u, min = 0x10000;
        } else {
            need = -1;
        }
        // The test for need >= 0 has to come first, because -1 cast to size_t would wrap around
        // and pass the length test. The last byte of the sequence sits at i + need, so that index
        // itself must lie inside the text.
        bool ok = need >= 0 && i + static_cast<std::size_t>(need) < s.size();
        for (int k = 1; ok && k <= need; ++k) {
            const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        // Bytes of the right shape can still be no character: overlong forms, values above
        // U+10FFFF, and surrogates such as "\xED\xA0\x80", which decodes to 0xD800.
        if (ok && need > 0 && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)))
            ok = false;
        if (!ok) {
            // Invalid bytes sort after all code points and among themselves by value: 0x80 gets
            // 0x110080 and 0xFF gets 0x1100FF.
            units.push_back({0x110000u + b0, s.substr(i, 1)});
            ++i;
            continue;
        }
        // towupper_l maps one code point to one code point, so a letter whose capital would be two
        // letters cannot expand here. ASCII is done by arithmetic and does not need the locale.
        const std::uint32_t upper =
            cp < 0x80 ? static_cast<std::uint32_t>(cp >= 'a' && cp <= 'z' ? cp - 32 : cp)
                      : static_cast<std::uint32_t>(towupper_l(cp, ReferenceLocale()));
        std::string bytes;
        // The test is on the capital, not on the input: the two-byte U+0131 has the capital "I"
        // and so shrinks to one byte.
        if (upper < 0x80) {
            bytes = std::string(1, static_cast<char>(upper));
        } else {
            // Re-encode the capital.
            char out[4];
            int n;
            if (upper < 0x800) {
                // U+00C9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x09 = 0x89.
                out[0] = static_cast<char>(0xC0 | (upper >> 6));
                out[1] = static_cast<char>(0x80 | (upper & 0x3F));
                n = 2;
            } else if (upper < 0x10000) {
                // U+2C6F, the capital of the two-byte U+0250, comes out as E2 B1 AF, so the text
                // grows by a byte.
                out[0] = static_cast<char>(0xE0 | (upper >> 12));
                out[1] = static_cast<char>(0x80 | ((upper >> 6) & 0x3F));
                out[2] = static_cast<char>(0x80 | (upper & 0x3F));
                n = 3;
            } else {
                out[0] = static_cast<char>(0xF0 | (upper >> 18));
                out[1] = static_cast<char>(0x80 | ((upper >> 12) & 0x3F));
                out[2] = static_cast<char>(0x80 | ((upper >> 6) & 0x3F));
                out[3] = static_cast<char>(0x80 | (upper & 0x3F));
                n = 4;
            }
            bytes.assign(out, static_cast<std::size_t>(n));
        }
        units.push_back({upper, bytes});
        // Moves by the length of the input sequence, which may differ from the length of its
        // capital.
        i += static_cast<std::size_t>(need) + 1;
    }
    return units;
}

// Walks both texts unit by unit rather than byte by byte, since equal units may have different
// byte lengths. When one text runs out first, it is the smaller one.
int ReferenceCompare(const std::string& a, const std::string& b) {
    const auto ua = ReferenceUnits(a);
    const auto ub = ReferenceUnits(b);
    for (std::size_t i = 0; i < ua.size() && i < ub.size(); ++i)
        if (ua[i].key != ub[i].key) return ua[i].key < ub[i].key ? -1 : 1;
    return ua.size() < ub.size() ? -1 : ua.size() > ub.size() ? 1 : 0;
}

std::string ReferenceUpper(const std::string& s) {
    std::string out;
    for (const Unit& u : ReferenceUnits(s)) out += u.bytes;
    return out;
}

// Pieces chosen to hit case pairs, length-changing capitals, shared lead bytes and every
// kind of broken sequence, at word boundaries and inside words.
const std::vector<std::string> kPieces = {"a",
                                          "A",
                                          "z",
                                          "Z",
                                          "w",
                                          "W",
                                          ".",
                                          "-",
                                          "_",
                                          "`",
                                          "{",
                                          "@",
                                          "[",
                                          "0",
                                          "9",
                                          "www.",
                                          "WWW.",
                                          "example",
                                          "EXAMPLE",
                                          ".com",
                                          "\xC3\xA9",
                                          "\xC3\x89",
                                          "\xC3\xA8",
                                          "\xC3\x9F",
                                          "\xC4\xB1",
                                          "\xC4\xB0",
                                          "\xC5\xBF",
                                          "\xC9\x90",
                                          "\xE2\xB1\xAF",
                                          "\xCF\x82",
                                          "\xCE\xA3",
                                          "\xD0\xBF",
                                          "\xD0\x9F",
                                          "\xF0\x90\x90\xA8",
                                          "\xF0\x90\x90\x80",
                                          "\xF4\x8F\xBF\xBF",
                                          "\x80",
                                          "\xBF",
                                          "\xC3",
                                          "\xE2\x82",
                                          "\xF0\x90",
                                          "\xFF",
                                          "\xC0\xAF",
                                          "\xED\xA0\x80",
                                          "\xF4\x90\x80\x80",
                                          std::string("\0", 1)};

// Joins 0 to 12 pieces, so the empty text occurs too. Pieces can fuse where they meet: "\xC3"
// followed by "\xBF" is a valid U+00FF, although each is invalid alone.
std::string RandomText(std::mt19937& rng) {
    std::uniform_int_distribution<int> count(0, 12);
    std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
    std::string s;
    for (int n = count(rng); n > 0; --n) s += kPieces[piece(rng)];
    return s;
}

TEST(CompareNoCaseProperty, AgreesWithReferenceOnRandomTexts) {
    // towupper_l must not be given a null locale, so the test stops here if the reference could
    // not be set up.
    ASSERT_NE(ReferenceLocale(), locale_t{});
    // A fixed seed repeats the same texts on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(20261218);
    for (int round = 0; round < 20000; ++round) {
        const std::string a = RandomText(rng);
        // Half the pairs share a long prefix so the difference falls deep inside.
        std::string b = (round % 2) ? a.substr(0, a.size() / 2) + RandomText(rng) : RandomText(rng);
        // Independent random texts are seldom equal, so every seventh round forces a pair that
        // differs in case at most and must compare as 0.
        if (round % 7 == 0) b = ReferenceUpper(a);
        const int expected = ReferenceCompare(a, b);
        ASSERT_EQ(Sign(CompareNoCase(a, b)), expected)
            << ::testing::PrintToString(a) << " vs " << ::testing::PrintToString(b);
        // Swapping the arguments must flip the sign, and leave 0 as it is.
        ASSERT_EQ(Sign(CompareNoCase(b, a)), -expected)
            << ::testing::PrintToString(a) << " vs " << ::testing::PrintToString(b);
    }
}

TEST(CompareNoCaseProperty, UpperCaseAgreesWithReferenceAndIsIdempotent) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20000; ++round) {
        const std::string s = RandomText(rng);
        const std::string upper = UpperCase(s);
        ASSERT_EQ(upper, ReferenceUpper(s)) << ::testing::PrintToString(s);
        // A capital must map to itself, or repeated upper-casing would keep changing the text.
        ASSERT_EQ(UpperCase(upper), upper) << ::testing::PrintToString(s);
        ASSERT_EQ(CompareNoCase(s, upper), 0) << ::testing::PrintToString(s);
    }
}

// The public unit keys are the reference's units: callers that key or hash texts by them
// (the filter's site keys) agree with the comparison.
TEST(CompareNoCaseProperty, UnitKeysAreTheReferenceUnits) {
    std::mt19937 rng(4242);
    for (int round = 0; round < 20000; ++round) {
        const std::string s = RandomText(rng);
        std::vector<std::uint32_t> expected;
        for (const Unit& u : ReferenceUnits(s)) expected.push_back(u.key);
        std::vector<std::uint32_t> keys;
        // The loop has no step of its own: NoCaseKey has to move pos past the unit it read, or the
        // loop would not end.
        for (std::size_t pos = 0; pos < s.size();) keys.push_back(platform::NoCaseKey(s, pos));
        ASSERT_EQ(keys, expected) << ::testing::PrintToString(s);
    }
}

// A total order: sorting with it and then checking every pair finds no contradiction.
TEST(CompareNoCaseProperty, OrderIsTransitiveOverASortedSample) {
    std::mt19937 rng(99);
    std::vector<std::string> texts;
    texts.reserve(400);
    for (int i = 0; i < 400; ++i) texts.push_back(RandomText(rng));
    std::sort(texts.begin(), texts.end(),
              [](const std::string& l, const std::string& r) { return CompareNoCase(l, r) < 0; });
    // All 79,800 pairs are checked, not just neighbours: ordered neighbours would imply the rest
    // only if the order were already known to be transitive. Equal texts may occur in the sample,
    // hence "at most 0" rather than "below 0".
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            ASSERT_LE(CompareNoCase(texts[i], texts[j]), 0)
                << ::testing::PrintToString(texts[i]) << " vs "
                << ::testing::PrintToString(texts[j]);
}

}  // namespace
