// The published page-host table must answer exactly as the same-site rule over each of its
// hosts does, whatever mix of hosts it holds and however often it is rebuilt.
#include "filter/PageHostTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

filter::HostBuffer BufferOf(const std::string& text) {
    filter::HostBuffer host;
    std::memcpy(host.text, text.data(), text.size());
    host.text[text.size()] = '\0';
    host.length = text.size();
    host.facts = filter::HostFacts::Of(host.View());
    return host;
}

// Upper-cased hosts around the rule's edges: leading W labels, four and five characters,
// no dot, non-ASCII letters.
std::string RandomHost(std::mt19937& random) {
    static const std::vector<std::string> pieces = {"W",   "WWW.", "WEB.", "A", "B", ".",
                                                    "EX",  ".COM", "É",    "ẞ", "0", "-",
                                                    "ADS", "WW",   ".BC",  "W."};
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> count(0, 5);
    std::string host;
    for (int i = count(random); i > 0; --i) host += pieces[pick(random)];
    return host;
}

TEST(PageHostTable, AnswersAsTheRuleOverEveryHost) {
    std::mt19937 random(4711);
    filter::PageHostTable table;
    for (int round = 0; round < 400; ++round) {
        std::vector<filter::PageHost> pages;
        for (int i = round % 12; i > 0; --i)
            pages.push_back(filter::PageHost::From(RandomHost(random)));
        table.Draft();
        for (const filter::PageHost& page : pages) table.Add(page);
        table.Publish();
        ASSERT_EQ(table.PublishedSize(), pages.size());
        for (int probe = 0; probe < 60; ++probe) {
            // Requests often go to one of the pages' own hosts, or one with W in front.
            std::string text = RandomHost(random);
            if (!pages.empty() && probe % 3 == 0) {
                text = pages[static_cast<std::size_t>(probe) % pages.size()].Text();
                if (probe % 2) text = "WWW." + text;
            }
            const filter::HostBuffer request = BufferOf(text);
            bool expected = false;
            for (const filter::PageHost& page : pages)
                expected = expected || filter::IsSameSiteHost(&page, request);
            ASSERT_EQ(table.AnySameSite(request), expected) << "request '" << text << "'";
        }
    }
}

TEST(PageHostTable, EmptyTableMatchesNothing) {
    filter::PageHostTable table;
    EXPECT_FALSE(table.AnySameSite(BufferOf("EXAMPLE.COM")));
    EXPECT_FALSE(table.AnySameSite(BufferOf("")));
}

}  // namespace
