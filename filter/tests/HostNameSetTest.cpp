// The filter's site list (packed table of ASCII names, sorted list of the others) must give
// exactly the answers of a binary search of the sorted names under CompareNoCase, for every
// form a host comes in: any text, a host in capitals with its hash, a scanned host buffer.
#include "filter/HostNameSet.h"

#include "filter/HostHash.h"
#include "filter/UrlHost.h"
#include "platform/TextCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

bool NoCaseLess(const std::string& a, const std::string& b) {
    return platform::CompareNoCase(a, b) < 0;
}

// The plain answer: the names as the settings hold them (upper-cased), sorted, searched.
struct SortedNames {
    std::vector<std::string> names;
    explicit SortedNames(const std::vector<std::string>& raw) {
        for (const std::string& name : raw) names.push_back(platform::UpperCase(name));
        std::sort(names.begin(), names.end(), NoCaseLess);
    }
    bool Contains(const std::string& host) const {
        return std::binary_search(names.begin(), names.end(), host, NoCaseLess);
    }
};

filter::HostNameSet Build(const std::vector<std::string>& names) {
    filter::HostNameSet::Builder builder;
    for (const std::string& name : names) builder.Add(name);
    return builder.Build();
}

// A host as the URL scan leaves it: upper-cased into the buffer, with its facts.
bool ContainsScanned(const filter::HostNameSet& set, const std::string& host) {
    const std::string upper = platform::UpperCase(host);
    filter::HostBuffer buffer;
    if (upper.size() >= sizeof buffer.text) return set.Contains(upper);
    std::memcpy(buffer.text, upper.data(), upper.size());
    buffer.text[upper.size()] = '\0';
    buffer.length = upper.size();
    buffer.facts = filter::HostFacts::Of(upper);
    return set.Contains(buffer);
}

// Every form of the lookup against the sorted names.
void ExpectSameAnswers(const filter::HostNameSet& set, const SortedNames& sorted,
                       const std::string& host) {
    const bool expected = sorted.Contains(host);
    ASSERT_EQ(set.Contains(host), expected) << "host '" << host << "'";
    const std::string upper = platform::UpperCase(host);
    const filter::HostFacts facts = filter::HostFacts::Of(upper);
    ASSERT_EQ(set.Contains(upper, facts.ascii, facts.hash), expected)
        << "capitals '" << upper << "'";
    ASSERT_EQ(ContainsScanned(set, host), expected) << "scanned '" << host << "'";
}

// Pieces that stress the split between the table and the sorted list: ASCII in both cases,
// letters whose capital is ASCII (dotless i, long s), letters that stay non-ASCII, a title
// case letter, an invalid byte, and the dot and dash of host names.
std::string RandomName(std::mt19937& random, std::size_t maxPieces) {
    static const std::vector<std::string> pieces = {"a",
                                                    "B",
                                                    "w",
                                                    "WWW.",
                                                    "www.",
                                                    "-",
                                                    ".",
                                                    "0",
                                                    "z",
                                                    "Z",
                                                    "\xc3\x9f" /* ß */,
                                                    "\xc3\xa9" /* é */,
                                                    "\xc3\x89" /* É */,
                                                    "\xc4\xb1" /* ı */,
                                                    "\xc5\xbf" /* ſ */,
                                                    "\xe2\x84\xaa" /* Kelvin sign */,
                                                    "\xff",
                                                    "EXAMPLE",
                                                    "example",
                                                    "_",
                                                    "ads",
                                                    "ADS.",
                                                    "com",
                                                    "\xc7\x85" /* ǅ */,
                                                    "i",
                                                    "s",
                                                    "k"};
    std::uniform_int_distribution<std::size_t> count(0, maxPieces);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string name;
    for (std::size_t i = count(random); i > 0; --i) name += pieces[pick(random)];
    return name;
}

TEST(HostNameSet, AnswersAsTheSortedNamesOnRandomLists) {
    std::mt19937 random(20250611);
    for (int round = 0; round < 120; ++round) {
        std::vector<std::string> names;
        const int size = round % 30 == 29 ? 20'000 + round : (round % 30) * 31;
        // Some rounds all ASCII, so that the table decides alone.
        const bool asciiOnly = round % 3 == 0;
        while (static_cast<int>(names.size()) < size) {
            std::string name = RandomName(random, 6);
            if (asciiOnly && !std::all_of(name.begin(), name.end(), [](char c) {
                    return static_cast<unsigned char>(c) < 0x80;
                }))
                continue;
            names.push_back(std::move(name));
        }
        const filter::HostNameSet set = Build(names);
        const SortedNames sorted(names);
        ASSERT_EQ(set.Size(), names.size());
        for (int probe = 0; probe < 300; ++probe)
            ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(set, sorted, RandomName(random, 6)));
        for (std::size_t i = 0; i < names.size(); i += 1 + names.size() / 200) {
            ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(set, sorted, names[i]));
            ASSERT_TRUE(set.Contains(names[i])) << names[i];
        }
    }
}

struct FixedCase {
    const char* name;
    std::vector<std::string> names;
    std::vector<std::string> hosts;
};

void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.name; }

// Written apart from the text after them, which a hex escape would otherwise swallow.
const std::string kKelvinSign = "\xe2\x84\xaa";  // U+212A, whose key is ASCII K
const std::string kSharpS = "\xc3\x9f";          // U+00DF, which stays non-ASCII

class FixedListTest : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedListTest, AnswersAsTheSortedNames) {
    const FixedCase& c = GetParam();
    const filter::HostNameSet set = Build(c.names);
    const SortedNames sorted(c.names);
    for (const std::string& host : c.hosts) ExpectSameAnswers(set, sorted, host);
    for (const std::string& name : c.names) {
        ExpectSameAnswers(set, sorted, name);
        EXPECT_TRUE(set.Contains(name)) << name.substr(0, 80);
    }
}

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// Names of every length around what an entry holds inline, and far beyond it.
std::vector<std::string> NamesOfLengths(std::initializer_list<std::size_t> lengths) {
    std::vector<std::string> names;
    for (const std::size_t n : lengths) {
        names.push_back(Repeat('a', n));
        names.push_back(Repeat('b', n - 1) + ".");
    }
    return names;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedListTest,
    testing::Values(FixedCase{"DotlessIAndLongSHaveAsciiKeys",
                              {"INDEX.EXAMPLE", "MISS.EXAMPLE"},
                              {"\xc4\xb1ndex.example", "mi\xc5\xbf\xc5\xbf.example",
                               "\xc4\xb1NDEX.EXAMPL", "index.example.", "miss.example"}},
                    FixedCase{"NonAsciiNamesEqualToAsciiHosts",
                              {"\xc4\xb1NDEX.EXAMPLE", "OTHER.EXAMPLE", kKelvinSign + "EY.EXAMPLE"},
                              {"INDEX.EXAMPLE", "index.example", "KEY.EXAMPLE",
                               kKelvinSign + "ey.example", "other.example", "INDEX.EXAMPLES"}},
                    FixedCase{"NamesThatStayNonAscii",
                              {"CAF\xc3\x89.EXAMPLE", "STRA" + kSharpS + "E.DE", "\xff.EXAMPLE"},
                              {"caf\xc3\xa9.example", "CAFE.EXAMPLE", "strasse.de",
                               "stra" + kSharpS + "e.de", "\xff.example", "\xfe.example"}},
                    FixedCase{"LengthsAroundTheInlineLimit",
                              NamesOfLengths({1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 44, 45, 46, 47,
                                              48, 100, 300, 4000}),
                              {Repeat('a', 46) + "a", Repeat('A', 45), Repeat('a', 301),
                               Repeat('b', 32), Repeat('a', 34), "", "A"}},
                    FixedCase{"TooLongForTheTable",
                              {Repeat('x', 70'000), "SHORT.EXAMPLE"},
                              {Repeat('X', 70'000), Repeat('x', 69'999), "short.example"}},
                    FixedCase{
                        "DuplicatesInAnyCase",
                        {"www.example.com", "WWW.EXAMPLE.COM", "Www.Example.Com", "example.com"},
                        {"www.example.com", "WWW.EXAMPLE.CO", "EXAMPLE.COM"}},
                    FixedCase{"AnEmptyName", {"", "A.EXAMPLE"}, {"", "a.example", "b.example"}},
                    FixedCase{"NoNames", {}, {"", "www.example.com", "caf\xc3\xa9"}}),
    [](const testing::TestParamInfo<FixedCase>& info) { return std::string(info.param.name); });

// Names so long that a bucket holds one of them at most: the table still takes them all,
// with long runs of overflowed buckets, and misses still end.
TEST(HostNameSet, BucketsThatHoldOneNameEach) {
    std::vector<std::string> names;
    std::mt19937 random(5);
    for (int i = 0; i < 5000; ++i) {
        std::string name = std::to_string(i) + ".";
        while (name.size() < filter::PackedNameTable::kInlineLength)
            name += "abcdefghij"[random() % 10];
        names.push_back(name);
    }
    const filter::HostNameSet set = Build(names);
    const SortedNames sorted(names);
    for (const std::string& name : names) ASSERT_TRUE(set.Contains(name)) << name;
    for (int i = 0; i < 2000; ++i) {
        std::string host = names[static_cast<std::size_t>(i)];
        host.back() = host.back() == 'z' ? 'y' : 'z';
        ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(set, sorted, host));
    }
}

}  // namespace

namespace {

std::uint8_t TagOfName(const std::string& name) {
    return filter::PackedNameTable::TagOf(filter::HashHost(name));
}

bool TableOfOneFinds(const std::string& stored, const std::string& probe) {
    filter::PackedNameTable::Builder builder;
    if (!builder.AddAscii(stored)) return false;
    const filter::PackedNameTable table = builder.Build();
    std::string readable = probe;
    // As many readable bytes past any probe as the table may read.
    readable.resize(probe.size() + filter::PackedNameTable::kInlineLength, '\0');
    return table.Find(readable.data(), probe.size(), filter::HashHost(probe));
}

// Names that the tag cannot tell apart (equal hash bits, one bucket in a table of one name),
// so only the comparison of the bytes can: one byte different anywhere, or, for a name kept
// out of line, a shorter name that is its beginning.
TEST(PackedNameTable, ComparesTheWholeNameWhereTheTagAgrees) {
    for (const std::size_t length :
         {1u, 2u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 45u, 46u, 47u, 90u}) {
        for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
            bool tested = false;
            for (char base = 'A'; base <= 'Z' && !tested; ++base) {
                const std::string name(length, base);
                for (int value = 0x21; value < 0x7F && !tested; ++value) {
                    if ((value >= 'a' && value <= 'z') || value == base) continue;
                    std::string other = name;
                    other[at] = static_cast<char>(value);
                    if (TagOfName(other) != TagOfName(name)) continue;
                    tested = true;
                    EXPECT_TRUE(TableOfOneFinds(name, name));
                    EXPECT_FALSE(TableOfOneFinds(name, other))
                        << "length " << length << ", differing at " << at;
                }
            }
            EXPECT_TRUE(tested) << "no name with the same tag, length " << length;
        }
    }
    bool tested = false;
    for (char base = 'A'; base <= 'Z' && !tested; ++base) {
        const std::string name(90, base);
        for (std::size_t shorter = filter::PackedNameTable::kInlineLength + 1; shorter < 90;
             ++shorter) {
            const std::string prefix = name.substr(0, shorter);
            if (TagOfName(prefix) != TagOfName(name)) continue;
            tested = true;
            EXPECT_FALSE(TableOfOneFinds(name, prefix)) << "a prefix of " << shorter;
            EXPECT_FALSE(TableOfOneFinds(prefix, name)) << "longer than " << shorter;
            break;
        }
    }
    EXPECT_TRUE(tested) << "no prefix with the same tag";
}

}  // namespace
