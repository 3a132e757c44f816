#include "platform/UrlCrack.h"

#include "UrlCrackCases.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The shape of every call in the system: ICU_DECODE and a 260-character host buffer.
struct Crack {
    BOOL ok = 0;
    URL_COMPONENTSA components;
    char host[kCrackHostBufferChars];

    explicit Crack(std::string_view url, DWORD flags = ICU_DECODE,
                   DWORD bufferChars = kCrackHostBufferChars) {
        std::memset(host, '#', sizeof host);
        components.lpszHostName = host;
        components.dwHostNameLength = bufferChars;
        ok = InternetCrackUrlA(url, flags, &components);
    }
    std::string Host() const { return std::string(host, components.dwHostNameLength); }
};

class CrackTable : public ::testing::TestWithParam<CrackCase> {};

TEST_P(CrackTable, CracksAsPinned) {
    const CrackCase& row = GetParam();
    const Crack crack(row.url);
    ASSERT_EQ(crack.ok != 0, row.scheme.has_value());
    if (!row.scheme) return;
    EXPECT_EQ(crack.components.nScheme, *row.scheme);
    EXPECT_EQ(crack.Host(), row.host);
    EXPECT_EQ(crack.host[crack.components.dwHostNameLength], '\0');
    // The W form is the same function on this platform.
    URL_COMPONENTSW wide;
    char wideHost[kCrackHostBufferChars];
    wide.lpszHostName = wideHost;
    wide.dwHostNameLength = kCrackHostBufferChars;
    ASSERT_TRUE(InternetCrackUrlW(row.url, ICU_DECODE, &wide));
    EXPECT_EQ(std::string(wideHost), row.host);
}

INSTANTIATE_TEST_SUITE_P(Rows, CrackTable, ::testing::ValuesIn(CrackCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UrlCrack, WithoutDecodeTheHostKeepsItsEscapes) {
    const Crack crack("http://a%2Eexample%00x/", 0);
    ASSERT_TRUE(crack.ok);
    EXPECT_EQ(crack.Host(), "a%2Eexample%00x");
    // Decoding it would put a NUL into the host, so the decoding crack refuses it.
    EXPECT_FALSE(Crack("http://a%2Eexample%00x/").ok);
}

// The system passes 260 characters: a host of 259 fits with its NUL, 260 does not. The
// limit counts the decoded host, not the escapes in the text.
TEST(UrlCrack, HostMustFitTheBufferWithItsNul) {
    struct Row {
        const char* name;
        std::string host;
        bool fits;
        std::size_t decodedLength;
    };
    const std::string escaped259 = std::string(256, 'a') + "%41%42%43";
    const Row rows[] = {
        {"Host259", std::string(259, 'a'), true, 259},
        {"Host260", std::string(260, 'a'), false, 0},
        {"EscapedTextLongerButDecodedFits", escaped259, true, 259},
        {"EscapedDecodedTooLong", escaped259 + "%44", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Crack crack("https://" + row.host + ":443/");
        ASSERT_EQ(crack.ok != 0, row.fits);
        if (row.fits) {
            EXPECT_EQ(crack.components.dwHostNameLength, row.decodedLength);
        }
    }
    // Smaller buffers follow the same rule: "abc" needs four characters.
    EXPECT_TRUE(Crack("http://abc/", ICU_DECODE, 4).ok);
    EXPECT_FALSE(Crack("http://abc/", ICU_DECODE, 3).ok);
    EXPECT_FALSE(Crack("http://abc/", ICU_DECODE, 0).ok);
    // An empty file host needs room for its NUL only.
    EXPECT_TRUE(Crack("file:///x", ICU_DECODE, 1).ok);
}

TEST(UrlCrack, FailureChangesNothing) {
    for (const char* url : {"example.com",
                            "http://"
                            "toolong",
                            "http://h:99999/"}) {
        SCOPED_TRACE(url);
        char host[8];
        std::memset(host, '#', sizeof host);
        URL_COMPONENTSA components;
        components.nScheme = INTERNET_SCHEME_RES;
        components.lpszHostName = host;
        components.dwHostNameLength = 4;  // too small for "toolong"
        EXPECT_FALSE(InternetCrackUrlA(url, ICU_DECODE, &components));
        EXPECT_EQ(components.nScheme, INTERNET_SCHEME_RES);
        EXPECT_EQ(components.dwHostNameLength, 4u);
        EXPECT_EQ(std::string(host, sizeof host), std::string(8, '#'));
    }
}

TEST(UrlCrack, NullHostBufferGivesTheSchemeOnly) {
    URL_COMPONENTSA components;
    components.dwHostNameLength = 7;
    // The host does not need to fit anywhere when it is not asked for.
    const std::string url = "https://" + std::string(400, 'h') + "/";
    ASSERT_TRUE(InternetCrackUrlA(url, ICU_DECODE, &components));
    EXPECT_EQ(components.nScheme, INTERNET_SCHEME_HTTPS);
    EXPECT_EQ(components.dwHostNameLength, 7u);
    EXPECT_FALSE(InternetCrackUrlA("a.xml", ICU_DECODE, &components));
    EXPECT_FALSE(InternetCrackUrlA("http://x/", ICU_DECODE, nullptr));
}

// The URL is a view, not C text: only its own characters count.
TEST(UrlCrack, ReadsOnlyTheViewItIsGiven) {
    const std::string text = "http://host.example/and-more";
    const Crack crack(std::string_view(text).substr(0, 16));
    ASSERT_TRUE(crack.ok);
    EXPECT_EQ(crack.Host(), "host.exam");
    EXPECT_FALSE(Crack(std::string_view(text).substr(0, 7)).ok);  // "http://"
}

}  // namespace
