// The URL helpers: scheme numbers, host extraction and the same-site rule.
#include "filter/UrlHost.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Checks the URL helpers by their results alone, without a filter or a window. A table of page
// hosts and request URLs drives the same-site rule, with page hosts written in capitals because
// that is the form host extraction produces. The extraction tests cover decoding, upper-casing,
// the length limit and what a failed call leaves behind. The scheme test fixes the numbers that
// callers compare against.
struct SameSiteCase {
    const char* name;
    const char* pageHost;  // null: absent
    const char* requestUrl;
    bool same;
    friend void PrintTo(const SameSiteCase& c, std::ostream* os) { *os << c.name; }
};

class SameSiteTest : public ::testing::TestWithParam<SameSiteCase> {};

TEST_P(SameSiteTest, FollowsTheWRule) {
    const SameSiteCase& c = GetParam();
    // Null has to become nullopt here, since building a std::string from a null pointer is
    // undefined.
    const std::optional<std::string> page =
        c.pageHost ? std::optional<std::string>(c.pageHost) : std::nullopt;
    EXPECT_EQ(filter::IsSameSite(page, c.requestUrl), c.same);
}

// Hosts match when equal or when dropping one leading label that starts with W makes them equal:
// WEB.EXAMPLE.COM matches EXAMPLE.COM. BothW fails because neither host is the other's remainder,
// and TwoLabelsDropped because ADS.EXAMPLE.COM is left. A.BC equals itself, but with four
// characters it is too short to match as a remainder.
INSTANTIATE_TEST_SUITE_P(
    Sites, SameSiteTest,
    ::testing::Values(
        SameSiteCase{"Equal", "EXAMPLE.COM", "http://example.com/a.png", true},
        SameSiteCase{"EqualShort", "A.BC", "http://a.bc/", true},
        SameSiteCase{"PageWithoutW", "EXAMPLE.COM", "http://www.example.com/x", true},
        SameSiteCase{"PageWithW", "WWW.EXAMPLE.COM", "http://example.com/x", true},
        SameSiteCase{"AnyWLabel", "WEB.EXAMPLE.COM", "http://example.com/x", true},
        SameSiteCase{"BothW", "WWW.EXAMPLE.COM", "http://web.example.com/x", false},
        SameSiteCase{"OtherLabel", "ADS.EXAMPLE.COM", "http://example.com/x", false},
        SameSiteCase{"TooShort", "WWW.A.BC", "http://a.bc/", false},
        SameSiteCase{"RequestTooShortOtherWay", "A.BC", "http://www.a.bc/", false},
        SameSiteCase{"Absent", nullptr, "http://example.com/", false},
        SameSiteCase{"AbsentShortHost", nullptr, "http://a.b/", false},
        SameSiteCase{"WWithoutDot", "WEXAMPLE", "http://example/", false},
        SameSiteCase{"TwoLabelsDropped", "WWW.ADS.EXAMPLE.COM", "http://example.com/", false},
        SameSiteCase{"Foreign", "WWW.EXAMPLE.COM", "http://ads.example.net/b.gif", false},
        SameSiteCase{"Https", "WWW.EXAMPLE.COM", "https://example.com/x", true},
        SameSiteCase{"PortIgnored", "EXAMPLE.COM", "http://example.com:8080/x", true},
        SameSiteCase{"EscapesDecoded", "EXAMPLE.COM", "http://ex%61mple.com/", true},
        SameSiteCase{"Unparsable", "EXAMPLE.COM", "not a url", false},
        SameSiteCase{"NonAsciiUpperCased", "MÜNCHEN.EXAMPLE", "http://münchen.example/", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExtractHost, UpperCasesAndDecodes) {
    std::string host = "previous";
    // User info, port, path and query are dropped, and %41 decodes to A before the host is
    // upper-cased.
    ASSERT_TRUE(filter::ExtractHost("http://user@Www.Ex%41mple.com:81/p?q", host));
    EXPECT_EQ(host, "WWW.EXAMPLE.COM");

    filter::HostBuffer buffer;
    ASSERT_TRUE(filter::ExtractHost("https://straße.example/", buffer));
    // Compared with UpperCaseHost and not with a literal, so the test does not fix how ß is
    // capitalised.
    EXPECT_EQ(buffer.View(), filter::UpperCaseHost("straße.example"));
    EXPECT_EQ(buffer.text[buffer.length], '\0');
}

TEST(ExtractHost, FailureKeepsThePreviousValue) {
    std::string host = "KEPT";
    EXPECT_FALSE(filter::ExtractHost("no url here", host));
    // One character over the limit: 259 characters and their NUL fit, 260 do not. The failed calls
    // must leave the string as it was.
    EXPECT_FALSE(filter::ExtractHost("http://" + std::string(260, 'a') + "/", host));
    EXPECT_EQ(host, "KEPT");
    EXPECT_TRUE(filter::ExtractHost("http://" + std::string(259, 'a') + "/", host));
    EXPECT_EQ(host, std::string(259, 'A'));
}

TEST(GetUrlScheme, NumbersTheSchemes) {
    // These are WinINet's INTERNET_SCHEME values; -1 stands for a URL that does not parse.
    EXPECT_EQ(filter::GetUrlScheme("http://example.com/"), 3);
    EXPECT_EQ(filter::GetUrlScheme("HTTPS://example.com/"), 4);
    EXPECT_EQ(filter::GetUrlScheme("ftp://example.com/"), 1);
    EXPECT_EQ(filter::GetUrlScheme("garbage"), -1);
    EXPECT_FALSE(filter::IsHttpScheme(filter::GetUrlScheme("file:///tmp/a.html")));
}

}  // namespace
