/*
 * Checks the conversions from text to a boolean and to a 32-bit integer: which texts are accepted,
 * and what they give. Each table row pairs a text with an optional, where a value means success
 * with that result and nullopt means a false return with the output left untouched. The table
 * tests preset the output, convert, and compare the return before the value. A last test times
 * both conversions on far negative exponents, where the work must depend on the digits present and
 * not on the size of the exponent.
 */
#include "platform/VariantConvert.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

using platform::VarBoolFromStr;
using platform::VarI4FromStr;

struct BoolRow {
    const char* name;
    std::string text;
    std::optional<bool> expected;  // nullopt: the conversion fails
    friend void PrintTo(const BoolRow& c, std::ostream* os) { *os << c.name; }
};

// Any non-zero digit makes a number true, whatever its sign or exponent, so 0.4 is true although
// it rounds to the integer 0, and "0e12" is false. In EmbeddedNul the zero byte is not a blank, so
// parsing stops at position 1 of 2 and the text is refused.
const BoolRow kBoolRows[] = {
    {"One", "1", true},
    {"Zero", "0", false},
    {"Two", "2", true},
    {"MinusOne", "-1", true},
    {"Seven", "7", true},
    {"MinusZero", "-0", false},
    {"ZeroFraction", "0.000", false},
    {"SmallFractionIsNonZero", "0.4", true},
    {"ZeroWithExponent", "0e12", false},
    {"HugeExponent", "1e999999999999", true},
    {"HexZero", "&H0", false},
    {"HexNonZero", "&H1F", true},
    {"WordTrue", "True", true},
    {"WordFalseUpper", "FALSE", false},
    {"WordTrueLower", "true", true},
    {"WordMixedCase", "fAlSe", false},
    {"WordWithBlanks", " \ttrue\r\n", true},
    {"NumberWithBlanks", "  0  ", false},
    {"Letters", "abc", std::nullopt},
    {"Empty", "", std::nullopt},
    {"OnlyBlanks", "   ", std::nullopt},
    {"OtherWord", "yes", std::nullopt},
    {"WordWithTail", "truee", std::nullopt},
    {"WordWithLongS",
     "fal\xC5\xBF"
     "e",
     std::nullopt},
    {"TwoNumbers", "1 2", std::nullopt},
    {"ThousandsSeparator", "1,000", std::nullopt},
    {"BareSign", "-", std::nullopt},
    {"BarePoint", ".", std::nullopt},
    {"ExponentWithoutDigits", "1e", std::nullopt},
    {"HexWithoutDigits", "&H", std::nullopt},
    {"EmbeddedNul", std::string("1\0", 2), std::nullopt},
};

class BoolTable : public ::testing::TestWithParam<BoolRow> {};

TEST_P(BoolTable, ConvertsOrFails) {
    const BoolRow& row = GetParam();
    // Both starting values are needed: a failing conversion that wrote false over false would
    // otherwise go unnoticed.
    for (bool before : {false, true}) {
        bool value = before;
        const bool ok = VarBoolFromStr(row.text, value);
        // An ASSERT, because the next check reads the optional whenever ok is true, and that
        // requires it to hold a value.
        ASSERT_EQ(ok, row.expected.has_value());
        // A failed conversion leaves the caller's value alone.
        EXPECT_EQ(value, ok ? *row.expected : before);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BoolTable, ::testing::ValuesIn(kBoolRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct IntRow {
    const char* name;
    std::string text;
    std::optional<std::int32_t> expected;
    friend void PrintTo(const IntRow& c, std::ostream* os) { *os << c.name; }
};

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Halves go to the even neighbour, and the range is checked after rounding. "25e-1" keeps 2
// because 2 is even, while "15e-1" goes from 1 to 2. At the limits, "-2147483648.5" stays at the
// minimum since its last digit is even, but "2147483647.5" rounds up to 2147483648 and fails.
const IntRow kIntRows[] = {
    {"Zero", "0", 0},
    {"Seven", "7", 7},
    {"Blanks", " 7 ", 7},
    {"TabsAndLineEnd", "\t-12\r\n", -12},
    {"PlusSign", "+5", 5},
    {"LeadingZeros", "0000000000002147483647", kMax},
    {"OneAndAHalfUp", "1.5", 2},
    {"TwoAndAHalfToEven", "2.5", 2},
    {"MinusOneAndAHalf", "-1.5", -2},
    {"MinusTwoAndAHalf", "-2.5", -2},
    {"HalfToZero", "0.5", 0},
    {"MinusHalfToZero", "-0.5", 0},
    {"JustAboveHalf", "2.5000001", 3},
    {"JustBelowHalf", "2.4999999", 2},
    {"NoWholeDigits", ".5", 0},
    {"NoFractionDigits", "1.", 1},
    {"Exponent", "1e3", 1000},
    {"ExponentOnFraction", "1.5E1", 15},
    {"NegativeExponentHalf", "25e-1", 2},
    {"NegativeExponentUp", "15e-1", 2},
    {"TinyNumber", "1e-999999999", 0},
    {"TinyHalf", "5e-9999999", 0},
    {"TinyNegative", "-9.99e-9999999", 0},
    {"PointFarLeftOfManyDigits", "123456789e-1000001", 0},
    {"ZeroHugeExponent", "0e999999999", 0},
    {"Maximum", "2147483647", kMax},
    {"Minimum", "-2147483648", kMin},
    {"MaximumFractionDown", "2147483647.4", kMax},
    {"MinimumHalfToEven", "-2147483648.5", kMin},
    {"HexLower", "&h1f", 31},
    {"Hex", "&H1F", 31},
    {"HexAllBitsIsMinusOne", "&HFFFFFFFF", -1},
    {"HexTopBit", "&H80000000", kMin},
    {"Octal", "&O17", 15},
    {"MaximumPlusOne", "2147483648", std::nullopt},
    {"MinimumMinusOne", "-2147483649", std::nullopt},
    {"MaximumHalfRoundsOver", "2147483647.5", std::nullopt},
    {"MinimumBeyondHalf", "-2147483648.6", std::nullopt},
    {"ElevenDigits", "99999999999", std::nullopt},
    {"ExponentOverflow", "1e10", std::nullopt},
    {"HexBeyond32Bits", "&H100000000", std::nullopt},
    {"OctalDigitEight", "&O8", std::nullopt},
    {"SignBeforeHex", "-&H1", std::nullopt},
    {"WordTrueIsNoInteger", "True", std::nullopt},
    {"Letters", "abc", std::nullopt},
    {"Empty", "", std::nullopt},
    {"DoubleSign", "--1", std::nullopt},
    {"TwoPoints", "1.2.3", std::nullopt},
    {"BlankAfterSign", "- 1", std::nullopt},
    {"Parentheses", "(1)", std::nullopt},
};

class IntTable : public ::testing::TestWithParam<IntRow> {};

TEST_P(IntTable, ConvertsOrFails) {
    const IntRow& row = GetParam();
    // No row expects 4242, so finding it afterwards shows that a failed conversion wrote nothing.
    std::int32_t value = 4242;
    const bool ok = VarI4FromStr(row.text, value);
    ASSERT_EQ(ok, row.expected.has_value());
    EXPECT_EQ(value, ok ? *row.expected : 4242);
}

INSTANTIATE_TEST_SUITE_P(Rows, IntTable, ::testing::ValuesIn(kIntRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A decimal point far to the left of the digits once cost one step per place between them,
// about 10 ms a call at the exponent clamp, so a document full of such values stalled every
// load. Two thousand of them must now take a small fraction of a second (without the bound
// they took about 20 s).
TEST(VariantConvert, FarNegativeExponentsCostNoMoreThanTheirDigits) {
    // Exponent digits stop counting once the value reaches 1,000,000, so "-5e-999999999999" is
    // taken as -9999999. The decimal point then lies millions of places left of the 5.
    // "0.5e-1000000" has a leading zero as well, so its first non-zero digit is not the first
    // digit.
    const std::string texts[] = {"1e-9999999", "-5e-999999999999", "0.5e-1000000",
                                 "123456789e-1000001"};
    // A steady clock cannot jump when the system time is set during the run.
    const auto start = std::chrono::steady_clock::now();
    // 500 rounds of four texts make the two thousand values; each goes through both conversions.
    for (int round = 0; round < 500; ++round) {
        for (const std::string& text : texts) {
            std::int32_t value = 4242;
            ASSERT_TRUE(VarI4FromStr(text, value)) << text;
            ASSERT_EQ(value, 0) << text;
            bool flag = false;
            ASSERT_TRUE(VarBoolFromStr(text, flag)) << text;
            // The same text is 0 as an integer but true as a boolean, since the boolean looks at
            // the digits and does not round. The flag starts as false, so true must have been
            // written by the call.
            ASSERT_TRUE(flag) << text;
        }
    }
    // The limit is a tenth of the time quoted above for the unbounded loop, which leaves room for
    // a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
