// The site list must give exactly the order and the answers of a plain sorted array of
// names under CompareNoCase, whatever its layout does to get there.
#include "filter/SiteList.h"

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
