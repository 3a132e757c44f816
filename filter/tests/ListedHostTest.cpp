// A listed name's ASCII host must be exactly the ASCII hosts the filter's list finds for it:
// the browser extension decides with these hosts on the filter's behalf.
#include "filter/ListedHost.h"

#include "filter/HostNameSet.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct ListedCase {
    const char* label;
    std::string name;
    std::optional<std::string> host;
    // ASCII hosts a browser may ask for that are near the name in some way: its other
    // spellings (case, a final dot, the xn-- form of an international name).
    std::vector<std::string> nearby;
};

void PrintTo(const ListedCase& c, std::ostream* os) { *os << c.label; }

// Non-ASCII letters as named constants (UTF-8).
const std::string kLongS = "\xC5\xBF";       // U+017F, capital S
const std::string kDotlessI = "\xC4\xB1";    // U+0131, capital I
const std::string kKelvin = "\xE2\x84\xAA";  // U+212A, its own capital
const std::string kUUmlaut = "\xC3\xBC";     // U+00FC
const std::string kSharpS = "\xC3\x9F";      // U+00DF, no single capital

class ListedHostTest : public ::testing::TestWithParam<ListedCase> {};

std::string AsciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    return text;
}

std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    return text;
}

TEST_P(ListedHostTest, MatchesExactlyTheAsciiHostsTheListFinds) {
    const ListedCase& c = GetParam();
    const std::optional<std::string> host = filter::AsciiHostOfListedName(c.name);
    EXPECT_EQ(host, c.host);

    filter::HostNameSet::Builder builder;
    builder.Add(c.name);
    const filter::HostNameSet list = builder.Build();
    std::vector<std::string> probes = c.nearby;
    if (host) {
        probes.push_back(*host);
        probes.push_back(AsciiLower(*host));
        probes.push_back(*host + ".");
        probes.push_back("www." + *host);
        if (host->size() > 1) probes.push_back(host->substr(1));
    }
    for (const std::string& probe : probes) {
        const bool listed = host && AsciiUpper(probe) == *host;
        EXPECT_EQ(list.Contains(probe), listed) << "host '" << probe << "'";
        EXPECT_EQ(list.Contains(AsciiLower(probe)), listed) << "host '" << probe << "'";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ListedHostTest,
    ::testing::Values(
        ListedCase{"ascii", "ads.example.net", "ADS.EXAMPLE.NET", {"ads.example.net."}},
        ListedCase{"mixed case", "WWW.Example.COM", "WWW.EXAMPLE.COM", {"example.com"}},
        ListedCase{"digits dash underscore", "a-1_b.example", "A-1_B.EXAMPLE", {}},
        ListedCase{"final dot", "dot.example.", "DOT.EXAMPLE.", {"dot.example"}},
        ListedCase{"long s capitalises to ascii",
                   kLongS + "ite.example",
                   "SITE.EXAMPLE",
                   {"site.example"}},
        ListedCase{"dotless i capitalises to ascii",
                   kDotlessI + "ndex.example",
                   "INDEX.EXAMPLE",
                   {"index.example"}},
        ListedCase{"kelvin sign stays itself",
                   kKelvin + "elvin.example",
                   std::nullopt,
                   {"kelvin.example"}},
        ListedCase{"international name",
                   "b" + kUUmlaut + "cher.example",
                   std::nullopt,
                   {"bucher.example", "xn--bcher-kva.example"}},
        ListedCase{"sharp s",
                   "stra" + kSharpS + "e.example",
                   std::nullopt,
                   {"strasse.example", "xn--strae-oqa.example"}},
        ListedCase{"invalid utf-8 byte", "\xFF.example", std::nullopt, {"example"}},
        ListedCase{"empty", "", std::nullopt, {}}),
    [](const ::testing::TestParamInfo<ListedCase>& info) {
        std::string name = info.param.label;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
