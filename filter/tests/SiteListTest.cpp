// The site list must give exactly the order and the answers of a plain sorted array of
// names under CompareNoCase, whatever its layout does to get there.
#include "filter/SiteList.h"

#include "filter/HostHash.h"
#include "platform/TextCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Names that stress the key shortcut: shared 8-byte prefixes, names shorter than 8,
// lower case, non-ASCII letters inside and beyond the key, a name that is a prefix of
// another and invalid UTF-8.
std::string RandomName(std::mt19937& random) {
    static const std::vector<std::string> pieces = {
        "a", "B", "w",    "WWW.",    "www.",    "-",  ".", "0",   "z",    "Z",   "ß", "é",
        "É", "ı", "\xff", "EXAMPLE", "example", "ÄÖ", "_", "ads", "ADS.", "com", "ǅ"};
    std::uniform_int_distribution<std::size_t> count(0, 6);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string name;
    for (std::size_t i = count(random); i > 0; --i) name += pieces[pick(random)];
    return name;
}

TEST(SiteList, SortsAndFindsExactlyLikeASortedArray) {
    std::mt19937 random(20240503);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> names;
        filter::SiteList list;
        // Up to 975 names, and now and then enough for two levels of the list's index.
        const int size = round % 50 == 49 ? 6000 + round : (round % 40) * 25;
        for (int i = 0; i < size; ++i) {
            names.push_back(RandomName(random));
            list.Append(names.back());
        }
        list.Sort();
        const auto less = [](const std::string& a, const std::string& b) {
            return platform::CompareNoCase(a, b) < 0;
        };
        std::sort(names.begin(), names.end(), less);
        ASSERT_EQ(list.Size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Names equal under the comparison may sit in either order.
            ASSERT_EQ(platform::CompareNoCase(list.At(i), names[i]), 0) << "index " << i;
        }
        for (int probe = 0; probe < 200; ++probe) {
            const std::string host = RandomName(random);
            ASSERT_EQ(list.Contains(host),
                      std::binary_search(names.begin(), names.end(), host, less))
                << "host '" << host << "'";
        }
        for (const std::string& name : names) ASSERT_TRUE(list.Contains(name)) << name;
    }
}

// Lists of ASCII names only: the hash table alone decides every ASCII host, and must still
// give the binary search's answer for any letter case, duplicates and near misses.
TEST(SiteList, AsciiListsDecideByTheHashAsTheSortedArrayWould) {
    std::mt19937 random(31337);
    static const std::vector<std::string> pieces = {"a",   "B",   "w",    "WWW.", "www.",
                                                    "-",   ".",   "0",    "z",    "EXAMPLE",
                                                    "ads", "com", ".net", "Q",    "q"};
    const auto name = [&] {
        std::uniform_int_distribution<std::size_t> count(0, 6);
        std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
        std::string text;
        for (std::size_t i = count(random); i > 0; --i) text += pieces[pick(random)];
        return text;
    };
    const auto less = [](const std::string& a, const std::string& b) {
        return platform::CompareNoCase(a, b) < 0;
    };
    for (int round = 0; round < 60; ++round) {
        std::vector<std::string> names;
        filter::SiteList list;
        for (int i = round * 37; i > 0; --i) {
            names.push_back(name());
            list.Append(names.back());
        }
        list.Sort();
        std::sort(names.begin(), names.end(), less);
        for (int probe = 0; probe < 400; ++probe) {
            const std::string host = name();
            const bool expected = std::binary_search(names.begin(), names.end(), host, less);
            ASSERT_EQ(list.Contains(host), expected) << "host '" << host << "'";
            // The form the URL scan uses: the host in capitals with the hash of them.
            const std::string upper = platform::UpperCase(host);
            ASSERT_EQ(list.Contains(upper, true, filter::HashHost(upper)), expected) << upper;
        }
    }
}

// A non-ASCII name can equal an ASCII host under the comparison (dotless i capitalises to
// I); the hash of ASCII names cannot know that, the sorted list does.
TEST(SiteList, NonAsciiNamesEqualToAsciiHostsAreFound) {
    filter::SiteList list;
    list.Append("\xc4\xb1NDEX.EXAMPLE");  // "ıNDEX.EXAMPLE"
    list.Append("OTHER.EXAMPLE");
    list.Sort();
    EXPECT_TRUE(list.Contains("INDEX.EXAMPLE"));
    EXPECT_TRUE(list.Contains("INDEX.EXAMPLE", true, filter::HashHost("INDEX.EXAMPLE")));
    EXPECT_TRUE(list.Contains("other.example"));
    EXPECT_FALSE(list.Contains("INDEX.EXAMPLES"));
}

TEST(SiteList, EmptyListFindsNothing) {
    filter::SiteList list;
    list.Sort();
    EXPECT_FALSE(list.Contains(""));
    EXPECT_FALSE(list.Contains("WWW.EXAMPLE.COM"));
}

TEST(SiteList, ClearReleasesTheMemory) {
    filter::SiteList list;
    for (int i = 0; i < 1000; ++i) list.Append("HOST" + std::to_string(i) + ".EXAMPLE");
    list.Sort();
    EXPECT_TRUE(list.Contains("HOST999.EXAMPLE"));
    list.Clear();
    EXPECT_EQ(list.HeapBytes(), 0u);
    EXPECT_FALSE(list.Contains("HOST999.EXAMPLE"));
}

}  // namespace
