// The one UTF-8 decoder: which byte strings are sequences, how long they are, and that
// encoding and decoding agree at every boundary of the code point ranges.
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using platform::utf8::Decode;
using platform::utf8::Encode;
using platform::utf8::EncodedLength;
using platform::utf8::IsValid;
using platform::utf8::SequenceLength;

// One byte string and what decoding at its start must give. The views point at string literals,
// which live as long as the program.
struct SequenceRow {
    const char* name;
    std::string_view bytes;
    std::size_t length;  // of the sequence at the start; 0 for an invalid byte
    char32_t codePoint;  // when length > 0
};

// Has to stand in the same namespace as SequenceRow for googletest to find it and print the name.
void PrintTo(const SequenceRow& row, std::ostream* out) { *out << row.name; }

// The rows sit on both sides of each limit: "\xE0\xA0\x80" is the lowest three-byte form and
// "\xE0\x80\xAF" is overlong, while U+D7FF and U+E000 enclose the surrogates. The Nul row gives
// its length explicitly, because a view made from a bare literal ends at the first zero byte.
constexpr SequenceRow kSequenceRows[] = {
    {"Ascii", "a", 1, U'a'},
    {"Nul", std::string_view("\0", 1), 1, 0},
    {"TwoBytes", "\xC3\xA9", 2, 0xE9},
    {"TwoBytesLowest", "\xC2\x80", 2, 0x80},
    {"ThreeBytes", "\xE2\x82\xAC", 3, 0x20AC},
    {"ThreeBytesLowest", "\xE0\xA0\x80", 3, 0x800},
    {"BelowSurrogates", "\xED\x9F\xBF", 3, 0xD7FF},
    {"AboveSurrogates", "\xEE\x80\x80", 3, 0xE000},
    {"FourBytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
    {"Highest", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
    {"SequenceThenMore", "\xC3\xA9x", 2, 0xE9},
    {"LoneContinuation", "\x80", 0, 0},
    {"OverlongTwoBytes", "\xC0\xAF", 0, 0},
    {"OverlongC1", "\xC1\xBF", 0, 0},
    {"OverlongThreeBytes", "\xE0\x80\xAF", 0, 0},
    {"OverlongFourBytes", "\xF0\x80\x80\xAF", 0, 0},
    {"Surrogate", "\xED\xA0\x80", 0, 0},
    {"AboveHighest", "\xF4\x90\x80\x80", 0, 0},
    {"LeadF5", "\xF5\x80\x80\x80", 0, 0},
    {"LeadFF", "\xFF", 0, 0},
    {"CutShortByTheEnd", "\xE2\x82", 0, 0},
    {"CutShortByAscii", "\xE2\x82x", 0, 0},
    {"LeadThenLead", "\xC3\xC3\xA9", 0, 0},
};

class SequenceTable : public ::testing::TestWithParam<SequenceRow> {};

TEST_P(SequenceTable, LengthAndCodePoint) {
    const SequenceRow& row = GetParam();
    EXPECT_EQ(SequenceLength(row.bytes, 0), row.length);
    char32_t cp = 0;
    // Decode reports the same length as SequenceLength, as an int, with 0 for an invalid start.
    EXPECT_EQ(Decode(row.bytes, 0, cp), static_cast<int>(row.length));
    if (row.length > 0) {
        EXPECT_EQ(static_cast<std::uint32_t>(cp), static_cast<std::uint32_t>(row.codePoint));
        // The pointer form reads no further than it is told.
        const auto* p = reinterpret_cast<const unsigned char*>(row.bytes.data());
        EXPECT_EQ(Decode(p, p + row.length, cp), static_cast<int>(row.length));
        if (row.length > 1) {
            // With the end moved one byte forward the sequence is incomplete and must give 0, even
            // though the missing byte is there in memory. One-byte rows are left out, as nothing
            // would remain to decode.
            EXPECT_EQ(Decode(p, p + row.length - 1, cp), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SequenceTable, ::testing::ValuesIn(kSequenceRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8, WholeTextValidity) {
    EXPECT_TRUE(IsValid(""));
    EXPECT_TRUE(
        IsValid("www.\xC3\xA9"
                "cole.example"));
    // The 0xC3 is followed by a full stop instead of a continuation byte, so one bad byte in the
    // middle spoils the whole text.
    EXPECT_FALSE(IsValid("www.\xC3.example"));
    EXPECT_FALSE(IsValid("ends cut short \xF0\x9F\x98"));
}

TEST(Utf8, EncodeAndDecodeAgreeAtEveryRangeBoundary) {
    // 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF and 0x10000 are the last and first code points of
    // neighbouring lengths, where an off-by-one in a range check would show.
    for (const char32_t cp : {0x00u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFDu,
                              0xFFFFu, 0x10000u, 0x10FFFFu}) {
        // Four bytes hold the longest sequence, that of U+10FFFF.
        char bytes[4] = {};
        const int length = Encode(cp, bytes);
        // Printed as an integer, because a char32_t is not written to a narrow stream as a
        // character.
        const auto shown = static_cast<std::uint32_t>(cp);
        EXPECT_EQ(length, EncodedLength(cp)) << std::hex << shown;
        char32_t back = 0;
        // The view covers only the bytes written. For code point 0 that is a single zero byte, so
        // the length cannot be found by looking for a terminator.
        EXPECT_EQ(Decode(std::string_view(bytes, static_cast<std::size_t>(length)), 0, back),
                  length)
            << std::hex << shown;
        EXPECT_EQ(static_cast<std::uint32_t>(back), shown);
    }
}

}  // namespace
