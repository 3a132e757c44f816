// The published page-host table must answer exactly as the same-site rule over each of its
// hosts does, whatever mix of hosts it holds and however its places change.
#include "filter/PageHostTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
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

// Windows come and go and change their hosts a few at a time or many at once, so each
// published table is brought up to date from tables some changes behind; after every
// publish the table answers as the rule over the hosts then set.
TEST(PageHostTable, AnswersAsTheRuleOverEveryHost) {
    std::mt19937 random(4711);
    filter::PageHostTable table;
    std::vector<std::size_t> places;
    std::vector<std::optional<filter::PageHost>> hosts;  // by place
    for (int round = 0; round < 600; ++round) {
        const int changes = round % 7 == 6 ? 12 : 1 + round % 3;
        for (int change = 0; change < changes; ++change) {
            const auto which = static_cast<std::size_t>(random());
            if (places.size() < 2 || (places.size() < 24 && which % 5 == 0)) {
                places.push_back(table.AddPlace());
                if (hosts.size() <= places.back()) hosts.resize(places.back() + 1);
            } else if (which % 11 == 0) {
                const std::size_t i = which / 16 % places.size();
                table.RemovePlace(places[i]);
                hosts[places[i]].reset();
                places.erase(places.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                const std::size_t place = places[which / 16 % places.size()];
                if (which % 4 == 0) {
                    table.Set(place, nullptr);
                    hosts[place].reset();
                } else {
                    hosts[place] = filter::PageHost::From(RandomHost(random));
                    table.Set(place, &*hosts[place]);
                }
            }
        }
        table.Publish();
        std::vector<const filter::PageHost*> shown;
        for (const auto& host : hosts)
            if (host) shown.push_back(&*host);
        ASSERT_EQ(table.PublishedSize(), shown.size());
        for (int probe = 0; probe < 60; ++probe) {
            // Requests often go to one of the pages' own hosts, or one with W in front.
            std::string text = RandomHost(random);
            if (!shown.empty() && probe % 3 == 0) {
                text = shown[static_cast<std::size_t>(probe) % shown.size()]->Text();
                if (probe % 2) text = "WWW." + text;
            }
            const filter::HostBuffer request = BufferOf(text);
            bool expected = false;
            for (const filter::PageHost* page : shown)
                expected = expected || filter::IsSameSiteHost(page, request);
            ASSERT_EQ(table.AnySameSite(request), expected)
                << "request '" << text << "', round " << round;
        }
    }
}

// A change is seen only once published, and then all at once.
TEST(PageHostTable, ChangesAppearAtPublish) {
    filter::PageHostTable table;
    const std::size_t first = table.AddPlace();
    const std::size_t second = table.AddPlace();
    const filter::PageHost a = filter::PageHost::From("WWW.A-SITE.EXAMPLE");
    const filter::PageHost b = filter::PageHost::From("B-SITE.EXAMPLE");
    table.Set(first, &a);
    table.Set(second, &b);
    EXPECT_FALSE(table.AnySameSite(BufferOf("A-SITE.EXAMPLE")));
    table.Publish();
    EXPECT_TRUE(table.AnySameSite(BufferOf("A-SITE.EXAMPLE")));
    EXPECT_TRUE(table.AnySameSite(BufferOf("WWW.B-SITE.EXAMPLE")));
    table.RemovePlace(first);
    EXPECT_TRUE(table.AnySameSite(BufferOf("A-SITE.EXAMPLE")));
    table.Publish();
    EXPECT_FALSE(table.AnySameSite(BufferOf("A-SITE.EXAMPLE")));
    EXPECT_TRUE(table.AnySameSite(BufferOf("B-SITE.EXAMPLE")));
    // A place given again starts empty.
    EXPECT_EQ(table.AddPlace(), first);
    table.Publish();
    EXPECT_EQ(table.PublishedSize(), 1u);
}

TEST(PageHostTable, EmptyTableMatchesNothing) {
    filter::PageHostTable table;
    EXPECT_FALSE(table.AnySameSite(BufferOf("EXAMPLE.COM")));
    EXPECT_FALSE(table.AnySameSite(BufferOf("")));
}

}  // namespace
