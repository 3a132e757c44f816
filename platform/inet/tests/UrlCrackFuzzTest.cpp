// Bounded, deterministic robustness run: random and mutated texts through the cracker and
// the case-insensitive comparison the filter applies to its result. Under the sanitizer
// build any out-of-bounds read or write fails the run; the checks below pin the
// invariants the callers build on.
#include "platform/TextCase.h"
#include "platform/UrlCrack.h"

#include "UrlCrackCases.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr INTERNET_SCHEME kSchemes[] = {
    INTERNET_SCHEME_UNKNOWN,    INTERNET_SCHEME_FTP,      INTERNET_SCHEME_GOPHER,
    INTERNET_SCHEME_HTTP,       INTERNET_SCHEME_HTTPS,    INTERNET_SCHEME_FILE,
    INTERNET_SCHEME_NEWS,       INTERNET_SCHEME_MAILTO,   INTERNET_SCHEME_SOCKS,
    INTERNET_SCHEME_JAVASCRIPT, INTERNET_SCHEME_VBSCRIPT, INTERNET_SCHEME_RES};

bool IsKnownNumber(INTERNET_SCHEME scheme) {
    for (INTERNET_SCHEME known : kSchemes)
        if (known == scheme) return true;
    return false;
}

std::string Mutate(std::string text, std::mt19937& rng) {
    static const std::string kAlphabet =
        std::string(":/\\?#@[]%.-_aZ09 \t\x7F\x80\xC3\xFF", 22) + std::string(1, '\0');
    std::uniform_int_distribution<int> kind(0, 3);
    for (int edits = std::uniform_int_distribution<int>(1, 4)(rng); edits > 0; --edits) {
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(rng);
        const char c =
            kAlphabet[std::uniform_int_distribution<std::size_t>(0, kAlphabet.size() - 1)(rng)];
        switch (kind(rng)) {
            case 0:
                text.insert(at, 1, c);
                break;
            case 1:
                if (at < text.size()) text.erase(at, 1);
                break;
            case 2:
                if (at < text.size()) text[at] = c;
                break;
            default:
                text = text.substr(0, at);
                break;
        }
    }
    return text;
}

std::string RandomBytes(std::mt19937& rng) {
    std::string text(std::uniform_int_distribution<std::size_t>(0, 80)(rng), '\0');
    for (char& c : text) c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    // Give some of them a scheme so the authority code sees random bytes too.
    if (rng() % 2) text.insert(0, rng() % 3 ? "http://" : "file://");
    return text;
}

// Checks every invariant of one crack; returns the host when it cracked.
std::string CheckOne(const std::string& url) {
    URL_COMPONENTSA components;
    char host[kCrackHostBufferChars + 1];
    std::memset(host, '#', sizeof host);
    components.lpszHostName = host;
    components.dwHostNameLength = kCrackHostBufferChars;
    const bool ok = InternetCrackUrlA(url, ICU_DECODE, &components) != 0;

    URL_COMPONENTSA schemeOnly;
    EXPECT_EQ(InternetCrackUrlA(url, ICU_DECODE, &schemeOnly) != 0, ok) << url;
    if (!ok) {
        // Nothing written, not even past the end of the buffer.
        EXPECT_EQ(host[kCrackHostBufferChars], '#');
        EXPECT_EQ(components.dwHostNameLength, kCrackHostBufferChars);
        return {};
    }
    const DWORD length = components.dwHostNameLength;
    EXPECT_LT(length, kCrackHostBufferChars) << url;
    EXPECT_EQ(host[length], '\0') << url;
    EXPECT_EQ(std::memchr(host, '\0', length), nullptr) << url;
    EXPECT_EQ(host[kCrackHostBufferChars], '#') << url;
    EXPECT_TRUE(IsKnownNumber(components.nScheme)) << url;
    EXPECT_EQ(schemeOnly.nScheme, components.nScheme);

    // Undecoded, the host is a piece of the text and never shorter than the decoded one.
    URL_COMPONENTSA raw;
    char rawHost[kCrackHostBufferChars * 3 + 1];
    raw.lpszHostName = rawHost;
    raw.dwHostNameLength = sizeof rawHost;
    if (InternetCrackUrlA(url, 0, &raw)) {
        EXPECT_NE(url.find(std::string(rawHost, raw.dwHostNameLength)), std::string::npos);
        EXPECT_GE(raw.dwHostNameLength, length);
    }

    // The buffer rule is exact: length + 1 fits, length does not.
    std::string decoded(host, length);
    char exact[kCrackHostBufferChars];
    URL_COMPONENTSA tight;
    tight.lpszHostName = exact;
    tight.dwHostNameLength = length + 1;
    EXPECT_TRUE(InternetCrackUrlA(url, ICU_DECODE, &tight));
    EXPECT_EQ(std::string(exact, tight.dwHostNameLength), decoded);
    tight.dwHostNameLength = length;
    EXPECT_FALSE(InternetCrackUrlA(url, ICU_DECODE, &tight));
    return decoded;
}

TEST(UrlCrackFuzz, MutatedAndRandomTextsKeepTheInvariants) {
    std::mt19937 rng(1812);
    std::vector<std::string> seeds;
    for (const CrackCase& row : CrackCases()) seeds.push_back(row.url);
    std::vector<std::string> hosts;
    int cracked = 0;
    for (int round = 0; round < 6000; ++round) {
        const std::string url =
            round % 3 == 0 ? RandomBytes(rng) : Mutate(seeds[rng() % seeds.size()], rng);
        const std::string host = CheckOne(url);
        if (!host.empty()) {
            ++cracked;
            hosts.push_back(host);
        }
        if (::testing::Test::HasFailure()) FAIL() << "first failure at round " << round;
    }
    // Enough of the texts crack for the host invariants to have been exercised.
    EXPECT_GT(cracked, 600);

    // The filter upper-cases these hosts and compares them: the comparison must be
    // antisymmetric and treat a host and its capitals alike.
    for (std::size_t i = 0; i + 1 < hosts.size(); ++i) {
        const std::string& a = hosts[i];
        const std::string& b = hosts[(i * 7919 + 13) % hosts.size()];
        const int ab = platform::CompareNoCase(a, b);
        const int ba = platform::CompareNoCase(b, a);
        ASSERT_EQ((ab > 0) - (ab < 0), -((ba > 0) - (ba < 0))) << a << " / " << b;
        ASSERT_EQ(platform::CompareNoCase(a, platform::UpperCase(a)), 0) << a;
    }
}

}  // namespace
