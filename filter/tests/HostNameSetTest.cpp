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

// Names longer than the block a lookup compares at once, so that both the block
// comparison and the long one run, with many names in each bucket: every name is found,
// and a name that differs in its last byte is not.
TEST(HostNameSet, NamesLongerThanOneBlock) {
    std::vector<std::string> names;
    std::mt19937 random(5);
    for (int i = 0; i < 5000; ++i) {
        std::string name = std::to_string(i) + ".";
        const std::size_t length = 28 + static_cast<std::size_t>(i % 60);
        while (name.size() < length) name += "abcdefghij"[random() % 10];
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

filter::PackedNameTable TableOf(const std::vector<std::string>& names) {
    filter::PackedNameTable::Builder builder;
    for (const std::string& name : names) EXPECT_TRUE(builder.AddAscii(name)) << name;
    return builder.Build();
}

// The table's own comparison, with the filter left out (it would turn nearly every probe
// away before its bytes are compared): HashHost of the capitals, as the set asks.
bool NamesHold(const filter::PackedNameTable& table, const std::string& probe) {
    std::string readable = probe;
    // As many readable bytes past any probe as the table may read.
    readable.resize(probe.size() + filter::PackedNameTable::kKeyReadable, '\0');
    const bool found =
        table.FindWithoutFilter(readable.data(), probe.size(), filter::HashHost(probe));
    // The filter never turns away a name the table holds.
    EXPECT_TRUE(!found || table.Find(readable.data(), probe.size(), filter::HashHost(probe)));
    return found;
}

// A table of one name has one bucket, so every probe is compared byte by byte with that
// name: one byte different anywhere, a name that is its beginning, one that goes on past it.
TEST(PackedNameTable, ComparesTheWholeName) {
    for (const std::size_t length :
         {1u, 2u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 45u, 46u, 47u, 90u}) {
        const std::string name(length, 'N');
        const filter::PackedNameTable table = TableOf({name});
        EXPECT_TRUE(NamesHold(table, name)) << length;
        for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
            for (const char other : {'M', 'O', '.', '\x7f', '\x01'}) {
                std::string probe = name;
                probe[at] = other;
                EXPECT_FALSE(NamesHold(table, probe)) << "length " << length << " at " << at;
            }
        }
        EXPECT_FALSE(NamesHold(table, name.substr(0, length - 1))) << "a prefix of " << length;
        EXPECT_FALSE(NamesHold(table, name + "N")) << "longer than " << length;
        EXPECT_FALSE(NamesHold(table, name + ".")) << "longer than " << length;
    }
}

// Duplicates are packed once, whatever their order and however many names share their
// buckets, and every name stays found.
TEST(PackedNameTable, DuplicatesArePackedOnce) {
    std::mt19937 random(77);
    std::vector<std::string> distinct;
    for (int i = 0; i < 3000; ++i) distinct.push_back("HOST" + std::to_string(i) + ".EXAMPLE");
    std::vector<std::string> names = distinct;
    for (int i = 0; i < 3000; ++i) names.push_back(distinct[random() % distinct.size()]);
    std::shuffle(names.begin(), names.end(), random);
    const filter::PackedNameTable table = TableOf(names);
    EXPECT_EQ(table.Names(), distinct.size());
    std::size_t bytes = 0;
    for (const std::string& name : distinct) {
        bytes += name.size();
        ASSERT_TRUE(NamesHold(table, name)) << name;
    }
    // The names once, with the index and the filter (sized for every name staged): under
    // two bytes for each beyond the distinct names' text, and a page of rounding.
    EXPECT_LE(table.HeapBytes(), bytes + 2 * names.size() + 4096);
    EXPECT_FALSE(NamesHold(table, "HOST3000.EXAMPLE"));
}

// The filter turns away nearly every name the table does not hold (about one in a hundred
// passes at its size); one that let most through would cost every miss a look at the names.
TEST(PackedNameTable, TheFilterTurnsAwayNearlyEveryOtherName) {
    std::vector<std::string> names;
    for (int i = 0; i < 20'000; ++i) names.push_back("LISTED" + std::to_string(i) + ".EXAMPLE");
    const filter::PackedNameTable table = TableOf(names);
    int passed = 0;
    const int probes = 20'000;
    for (int i = 0; i < probes; ++i)
        passed += table.MayContain(filter::HashHost("OTHER" + std::to_string(i) + ".EXAMPLE"));
    EXPECT_LT(passed, probes / 40);
    for (const std::string& name : names) ASSERT_TRUE(table.MayContain(filter::HashHost(name)));
}

}  // namespace
