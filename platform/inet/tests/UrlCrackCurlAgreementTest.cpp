// Our cracker against libcurl's URL parser: wherever both accept an http or https URL, they
// must name the same host. libcurl is the reference the fetch uses, so a disagreement would
// mean the filter judges one host while the document is fetched from another.
#include "platform/UrlCrack.h"

#include "CurlUrlHost.h"
#include "UrlCrackCases.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using testsupport::CurlHost;
using testsupport::CurlIpv4Address;
using testsupport::SameHost;

std::optional<std::string> OurHttpHost(const std::string& url) {
    char host[kCrackHostBufferChars];
    URL_COMPONENTSA components;
    components.lpszHostName = host;
    components.dwHostNameLength = kCrackHostBufferChars;
    if (!InternetCrackUrlA(url, ICU_DECODE, &components)) return std::nullopt;
    if (components.nScheme != INTERNET_SCHEME_HTTP && components.nScheme != INTERNET_SCHEME_HTTPS)
        return std::nullopt;
    return std::string(host, components.dwHostNameLength);
}

bool IsHttpRow(const CrackCase& row) {
    return row.url.rfind("http", 0) == 0 || row.url.rfind("HTTP", 0) == 0 ||
           row.url.rfind("hTtP", 0) == 0;
}

TEST(UrlCrackCurlAgreement, TableHostsAgreeWhereBothAccept) {
    int compared = 0;
    for (const CrackCase& row : CrackCases()) {
        if (!IsHttpRow(row) || row.url.find('\0') != std::string::npos) continue;
        SCOPED_TRACE(row.name);
        const auto ours = OurHttpHost(row.url);
        const auto theirs = CurlHost(row.url);
        if (std::string(row.name) == "BackslashEndsHost") {
            // The one deliberate difference: libcurl takes '\' as part of the user info,
            // the browser (and so the cracker) as the end of the host.
            ASSERT_TRUE(ours && theirs);
            EXPECT_NE(*ours, *theirs);
            continue;
        }
        if (!ours || !theirs) continue;
        EXPECT_PRED2(SameHost, *ours, *theirs) << row.url;
        ++compared;
    }
    // Most http rows must be comparable, or this test would check nothing.
    EXPECT_GE(compared, 20);
}

// Generated http URLs from pieces that exercise user info, escapes, IPv6 literals and ports.
TEST(UrlCrackCurlAgreement, GeneratedHostsAgreeWhereBothAccept) {
    const std::vector<std::string> schemes = {"http://", "https://", "HTTP://"};
    const std::vector<std::string> userInfo = {"", "", "u@", "u:p@", "%41@", "a@b@", "@"};
    const std::vector<std::string> hostPieces = {
        "a", "Z", "w", "-", ".", "0", "9", "%41", "%2e", "%2E", "%7a", "%zz", "%4", "%C3%A9",
        "\xC3\xA9", "_", "~", "example", "com", "%25",
        // Separators, raw and escaped: a host that holds one is refused by the cracker.
        "[", "]", "%5b", "%5B", "%5d", "%3a", "%40", "%3A%3A1"};
    const std::vector<std::string> ipv6 = {"[::1]",
                                           "[2001:db8::1]",
                                           "[::ffff:127.0.0.1]",
                                           "[2001:DB8:0:0:8:800:200C:417A]",
                                           "[1:2:3:4:5:6:7::]",
                                           "[::]",
                                           "[1]",
                                           "[1::2::3]",
                                           "[::1%25eth0]",
                                           "[::1%@evil.example]",
                                           "[::1%25@evil.example]",
                                           "[::1]]",
                                           "[::01.2.3.4]"};
    const std::vector<std::string> ports = {"", "", ":", ":80", ":08080", ":65535", ":65536"};
    const std::vector<std::string> tails = {"", "/", "/a@b", "?q=@", "#f", "/x:y"};
    std::mt19937 rng(4242);
    const auto pick = [&rng](const std::vector<std::string>& from) -> const std::string& {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
    };
    int compared = 0;
    for (int round = 0; round < 6000; ++round) {
        std::string host;
        if (round % 10 == 0) {
            host = pick(ipv6);
        } else {
            for (int n = std::uniform_int_distribution<int>(1, 8)(rng); n > 0; --n)
                host += pick(hostPieces);
        }
        const std::string url = pick(schemes) + pick(userInfo) + host + pick(ports) + pick(tails);
        const auto ours = OurHttpHost(url);
        const auto theirs = CurlHost(url);
        if (!ours || !theirs) continue;
        ASSERT_PRED2(SameHost, *ours, *theirs) << url;
        ++compared;
    }
    EXPECT_GE(compared, 1000);
}

// Numeric hosts: the cracker keeps them as written, libcurl writes the dotted address it
// connects to. Its reading is what the comparison expects of every other URL.
TEST(UrlCrackCurlAgreement, NumericHostsAreTheAddressesLibcurlReads) {
    struct Row {
        const char* host;
        const char* curlHost;  // the name itself when libcurl reads no address in it
    };
    const Row rows[] = {
        {"0xa", "0.0.0.10"},  // the fuzz target's finding
        {"9", "0.0.0.9"},
        {"010", "0.0.0.8"},  // octal
        {"08", "08"},        // no octal number: a name
        {"127.1", "127.0.0.1"},
        {"0x7f.1", "127.0.0.1"},
        {"1.2.3", "1.2.0.3"},
        {"1.0x10", "1.0.0.16"},
        {"2130706433", "127.0.0.1"},
        {"4294967295", "255.255.255.255"},
        {"4294967296", "4294967296"},  // past 32 bits: a name
        {"0x100000000", "0x100000000"},
        {"1.2.3.256", "1.2.3.256"},
        {"1.16777216", "1.16777216"},
        {"1.2.3.4.", "1.2.3.4."},  // a final dot: a name to libcurl
        {"1..2", "1..2"},
        {"0x", "0x"},
        {"0xA.0XB", "10.0.0.11"},
    };
    for (const Row& row : rows) {
        const std::string url = std::string("http://") + row.host + "/";
        SCOPED_TRACE(url);
        const auto ours = OurHttpHost(url);
        const auto theirs = CurlHost(url);
        ASSERT_TRUE(ours && theirs);
        EXPECT_EQ(*ours, row.host) << "kept as written";
        EXPECT_EQ(*theirs, row.curlHost) << "libcurl changed its reading";
        EXPECT_PRED2(SameHost, *ours, *theirs);
        EXPECT_EQ(CurlIpv4Address(row.host).value_or(row.host), row.curlHost);
    }
    EXPECT_FALSE(SameHost("0xa", "0.0.0.11"));
    EXPECT_FALSE(SameHost("a.0xa", "0.0.0.10"));
}

// URLs for which libcurl names a host other than the text a plain split would give: the
// cracker refuses them, so no host is judged that the fetch or the engine would not use.
TEST(UrlCrackCurlAgreement, UrlsLibcurlReadsAsAnotherHostDoNotCrack) {
    struct Row {
        const char* url;
        const char* curlHost;  // what libcurl makes of it
    };
    const Row rows[] = {
        {"http://u@[::1%@evil.example]/", "::1"},
        {"http://[::1%@evil.example]/", "::1"},
        {"http://%5b%3a%3a%7a/", "::"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        const auto theirs = CurlHost(row.url);
        // A libcurl that refuses them as well agrees with the cracker; one that accepts
        // them names the address inside the brackets.
        if (theirs) {
            EXPECT_PRED2(SameHost, std::string(row.curlHost), *theirs);
        }
        EXPECT_FALSE(OurHttpHost(row.url).has_value());
    }
}

}  // namespace
