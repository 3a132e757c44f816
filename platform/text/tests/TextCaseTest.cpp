/*
 * Checks upper-casing and case-blind comparison of UTF-8 text against written-out results. Each
 * upper-case row goes through the copying call and the in-place call, and is then compared with
 * its own capitals. Each comparison row runs in both argument orders and also through lstrcmpiW
 * and EqualNoCase, so these cannot disagree on the rows. Further tests put each ASCII byte at each
 * offset of a longer text, and use the comparison as the order of a sorted list that
 * std::binary_search then searches. The tests share only constant tables, so they can run in any
 * order.
 */
#include "platform/TextCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::CompareNoCase;
using platform::UpperCase;
using platform::UpperCaseInPlace;

int Sign(int v) { return (v > 0) - (v < 0); }

struct UpperCaseRow {
    // Also becomes part of the test's name, so it must be unique within the table and hold only
    // characters that googletest accepts there.
    const char* name;
    // A std::string rather than a pointer, so that a row can hold a zero byte; such a row has to
    // pass its length, as EmbeddedNul does.
    std::string input;
    std::string expected;
    // googletest finds this by argument-dependent lookup and prints the row's name instead of
    // dumping the bytes of the object.
    friend void PrintTo(const UpperCaseRow& c, std::ostream* os) { *os << c.name; }
};

// Inputs longer than eight bytes go through the word-at-a-time path, shorter ones and
// tails through the byte loop; both must agree with the per-letter mapping.
const UpperCaseRow kUpperRows[] = {
    {"Empty", "", ""},
    {"ShortAscii", "ab.c", "AB.C"},
    {"HostLongerThanAWord", "www.example-host.com", "WWW.EXAMPLE-HOST.COM"},
    {"NeighboursOfLetters", "`az{@AZ[`az{@AZ[", "`AZ{@AZ[`AZ{@AZ["},
    {"DigitsAndSigns", "0123456789-_~!", "0123456789-_~!"},
    {"AccentedLetter", "caf\xC3\xA9", "CAF\xC3\x89"},
    {"SharpSHasNoSimpleCapital",
     "stra\xC3\x9F"
     "e",
     "STRA\xC3\x9F"
     "E"},
    {"DotlessIShrinksToAscii", "\xC4\xB1stanbul.example", "ISTANBUL.EXAMPLE"},
    {"LongSShrinksToAscii", "\xC5\xBFun", "SUN"},
    {"TurnedAGrowsToThreeBytes", "x\xC9\x90y", "X\xE2\xB1\xAFY"},
    {"GreekFinalSigma", "\xCF\x82\xCF\x83", "\xCE\xA3\xCE\xA3"},
    {"Cyrillic", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84",
     "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x9C\xD0\x95\xD0\xA0.\xD0\xA0\xD0\xA4"},
    {"FourByteDeseret", "\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},
    {"NonAsciiAfterAWordOfAscii", "abcdefghij\xC3\xA9kl", "ABCDEFGHIJ\xC3\x89KL"},
    {"InvalidBytesKept",
     "\xFF"
     "ab\x80"
     "c",
     "\xFF"
     "AB\x80"
     "C"},
    {"TruncatedSequenceKept", "a\xC3", "A\xC3"},
    {"OverlongFormKept",
     "\xC0\xAF"
     "a",
     "\xC0\xAF"
     "A"},
    {"EncodedSurrogateKept",
     "\xED\xA0\x80"
     "a",
     "\xED\xA0\x80"
     "A"},
    {"LeadBeforeShrinkingLetter", "\xC3\xC4\xB1", "\xC3I"},
    {"EmbeddedNul", std::string("a\0b", 3), std::string("A\0B", 3)},
};

class UpperCaseTable : public ::testing::TestWithParam<UpperCaseRow> {};

TEST_P(UpperCaseTable, CopyAndInPlaceGiveTheCapitals) {
    const UpperCaseRow& row = GetParam();
    EXPECT_EQ(UpperCase(row.input), row.expected);
    // The in-place call gets its own copy because the row is constant and shared. Rows whose
    // capitals are shorter or longer than the input make it change the length of the string as
    // well.
    std::string inPlace = row.input;
    UpperCaseInPlace(inPlace);
    EXPECT_EQ(inPlace, row.expected);
    // Upper-casing the capitals changes nothing, and the two compare equal.
    EXPECT_EQ(UpperCase(row.expected), row.expected);
    // Holds even where the byte lengths differ, as for "\xC5\xBFun" and "SUN".
    EXPECT_EQ(CompareNoCase(row.input, row.expected), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, UpperCaseTable, ::testing::ValuesIn(kUpperRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UpperCase, EveryAsciiByteAtEveryOffsetMatchesToupper) {
    for (int c = 0; c < 128; ++c) {
        // Place the byte at each offset of a 17-byte text so it falls into both paths.
        for (std::size_t at = 0; at < 17; ++at) {
            // Seventeen bytes are two words of eight and a tail of one. The "q" around the tested
            // byte must become "Q" in every place, so a byte that disturbs its neighbours within a
            // word is noticed.
            std::string text(17, 'q');
            text[at] = static_cast<char>(c);
            std::string expected(17, 'Q');
            // c stays below 128, so it is a valid argument for toupper. For c = 0 the text holds a
            // zero byte, and the string comparison still covers all 17 bytes.
            expected[at] = static_cast<char>(std::toupper(c));
            ASSERT_EQ(UpperCase(text), expected) << "byte " << c << " at " << at;
        }
    }
}

struct CompareRow {
    const char* name;
    std::string a;
    std::string b;
    // The expected sign for a against b; the reverse order must give its negative.
    int sign;
    friend void PrintTo(const CompareRow& c, std::ostream* os) { *os << c.name; }
};

// The order is that of whole units, not of bytes. In SharedLeadThenInvalid the first differing
// bytes are 0x28 and 0xA9, yet the first text is the greater one: its 0xC3 has no continuation
// byte, so it counts as an invalid byte and sorts after U+00C9.
const CompareRow kCompareRows[] = {
    {"BothEmpty", "", "", 0},
    {"EmptyFirst", "", "a", -1},
    {"CaseIgnored", "Example.COM", "eXAMPLE.com", 0},
    {"CaseIgnoredBeyondAWord", "www.example-one.com", "WWW.EXAMPLE-ONE.COM", 0},
    {"DifferenceInSecondWord", "www.example-one.com", "WWW.EXAMPLE-TWO.COM", -1},
    {"DifferenceInTail", "www.example.com", "www.example.con", -1},
    {"PrefixIsLess", "example", "EXAMPLE.COM", -1},
    {"LettersOrderedAsCapitals", "a", "B", -1},
    // '_' lies between the capitals and the small letters: it sorts after every letter.
    {"UnderscoreAfterLetters", "a_", "Az", 1},
    {"AccentedCapitalEqual",
     "\xC3\xA9"
     "cole",
     "\xC3\x89"
     "COLE",
     0},
    {"AccentedAfterAscii",
     "\xC3\x89"
     "COLE",
     "ZEBRA", 1},
    {"DotlessIEqualsCapitalI",
     "\xC4\xB1"
     "bm",
     "IBM", 0},
    {"DottedIIsNotDotless", "\xC4\xB0", "I", 1},
    {"SharpSIsNotSS",
     "stra\xC3\x9F"
     "e",
     "STRASSE", 1},
    {"NonAsciiLongPrefix",
     "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
     "a",
     "\xC3\x89\xC3\x89\xC3\x89\xC3\x89"
     "B",
     -1},
    {"InvalidByteAfterEveryCodePoint", "\xFF", "\xF4\x8F\xBF\xBF", 1},
    {"InvalidBytesByValue", "\x80", "\xFF", -1},
    {"TruncatedLeadAfterLetter", "a\xC3", "a\xC3\xA9", 1},
    {"SharedLeadDifferentContinuation", "x\xC3\xA9", "x\xC3\xA8", 1},
    {"SharedLeadCaseOnly", "x\xC3\xA9y", "X\xC3\x89Y", 0},
    {"SharedLeadThenInvalid", "x\xC3(", "x\xC3\xA9", 1},
};

class CompareTable : public ::testing::TestWithParam<CompareRow> {};

TEST_P(CompareTable, OrdersByCapitalCodePoints) {
    const CompareRow& row = GetParam();
    EXPECT_EQ(Sign(CompareNoCase(row.a, row.b)), row.sign);
    EXPECT_EQ(Sign(CompareNoCase(row.b, row.a)), -row.sign);
    EXPECT_EQ(Sign(lstrcmpiW(row.a, row.b)), row.sign);
    // Equality must hold for exactly those rows whose sign is 0, including pairs of different byte
    // length such as DotlessIEqualsCapitalI.
    EXPECT_EQ(platform::EqualNoCase(row.a, row.b), row.sign == 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, CompareTable, ::testing::ValuesIn(kCompareRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The filter sorts its lists with this comparison and binary-searches them with the same
// one; a host in any letter case must be found, and one that is not there must not.
TEST(CompareNoCase, SortedListIsSearchableInAnyCase) {
    std::vector<std::string> hosts = {
        "www.example.com",  "ADS.EXAMPLE.NET",     "\u00E9cole.example",
        "b\u0131g.example", "zz.example",          "a.bc",
        "WWW.A.BC",         "_underscore.example", "x\xFF.example",
        "example.com",      "example.co",          "\xD0\xBF.example"};
    // std::binary_search needs the list sorted by the order it searches with. A plain byte order
    // would put "ADS.EXAMPLE.NET" before "a.bc", while this one puts it after.
    std::sort(hosts.begin(), hosts.end(),
              [](const std::string& l, const std::string& r) { return CompareNoCase(l, r) < 0; });
    // Takes views, so one comparator serves both the std::string elements and the string_view keys
    // searched for below.
    const auto less = [](std::string_view l, std::string_view r) {
        return CompareNoCase(l, r) < 0;
    };
    for (const std::string& host : hosts) {
        // The capitals may have another length than the stored host: the dotless i in one of them
        // turns into a plain "I", and the host must still be found.
        const std::string upper = UpperCase(host);
        EXPECT_TRUE(std::binary_search(hosts.begin(), hosts.end(), upper, less)) << upper;
    }
    // The first three are proper prefixes of hosts in the list, so a search that took a prefix for
    // a match would fail here. "zzz" shares only its first two letters with "zz.example".
    for (std::string_view absent : {"example.c", "www.example.co",
                                    "\xC3\x89"
                                    "COLE",
                                    "zzz"})
        EXPECT_FALSE(std::binary_search(hosts.begin(), hosts.end(), absent, less)) << absent;
}

}  // namespace
