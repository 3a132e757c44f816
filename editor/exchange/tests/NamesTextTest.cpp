/*
 * Tables of cases for the text helpers: cutting a block of names at line ends, joining names with
 * CRLF, and taking the host out of a URL. Each split case goes through both SplitNamesText and
 * ForEachName, which must give the same pieces in the same order. A row's label also becomes its
 * test name, after other characters than letters and digits are replaced.
 */
#include "exchange/NamesText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillet::exchange {
namespace {

using ::testing::ElementsAreArray;

struct SplitCase {
    const char* name;
    std::string text;
    // Views of string literals, not of text, so they stay valid when GoogleTest copies the row; do
    // not build one from a temporary string.
    std::vector<std::string_view> pieces;
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

class SplitNamesTextTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitNamesTextTest, CutsAtEveryLineEndAndDropsEmptyPieces) {
    const SplitCase& c = GetParam();
    EXPECT_THAT(SplitNamesText(c.text), ElementsAreArray(c.pieces));
    std::vector<std::string_view> visited;
    ForEachName(c.text, [&](std::string_view piece) { visited.push_back(piece); });
    EXPECT_THAT(visited, ElementsAreArray(c.pieces));
}

// Any run of CR and LF acts as one separator, so the mixed row gives just a, b and c. Blanks are
// kept: " a " stays three characters long. The NUL row passes its length, 5, since a plain literal
// would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitNamesTextTest,
    ::testing::Values(SplitCase{"crlf between names", "a\r\nb\r\nc", {"a", "b", "c"}},
                      SplitCase{"blank lines in crlf", "a\r\n\r\nb\r\n", {"a", "b"}},
                      SplitCase{"lf only", "a\nb\nc\n", {"a", "b", "c"}},
                      SplitCase{"cr only", "a\rb", {"a", "b"}},
                      SplitCase{"mixed runs", "a\n\r\n\rb\r\r\nc", {"a", "b", "c"}},
                      SplitCase{"leading line ends", "\r\n\na", {"a"}},
                      SplitCase{"no line end", "single.example", {"single.example"}},
                      SplitCase{"empty", "", {}}, SplitCase{"only line ends", "\r\n\n\r", {}},
                      SplitCase{"blanks are part of a name", " a \r\nb c", {" a ", "b c"}},
                      SplitCase{"nul inside a name",
                                std::string("a\0b\nc", 5),
                                {std::string_view("a\0b", 3), "c"}}),
    [](const auto& info) {
        // Labels must stay distinct after this, as GoogleTest rejects duplicate names in one
        // suite: "lf only" becomes lf_only.
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(JoinNamesTextTest, JoinsWithCrLfAndNothingAfterTheLast) {
    const std::vector<std::string> three = {"a", "b", "c"};
    EXPECT_EQ(JoinNamesText(three), "a\r\nb\r\nc");
    const std::vector<std::string> one = {"b"};
    EXPECT_EQ(JoinNamesText(one), "b");
    EXPECT_EQ(JoinNamesText(std::vector<std::string>{}), "");
    const std::vector<std::string> withEmpty = {"", "x"};
    // An empty name still gets its separator, but a split drops it, so joining and then splitting
    // gives back the same list only when no name is empty.
    EXPECT_EQ(JoinNamesText(withEmpty), "\r\nx");
    EXPECT_THAT(SplitNamesText(JoinNamesText(three)), ElementsAreArray({"a", "b", "c"}));
}

struct HostCase {
    const char* name;
    std::string url;
    std::optional<std::string> host;
    friend void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }
};

class HostOfUrlTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostOfUrlTest, GivesTheDecodedHostOrNone) {
    EXPECT_EQ(HostOfUrl(GetParam().url), GetParam().host);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostOfUrlTest,
    ::testing::Values(HostCase{"http", "http://www.example.com/a/b?c#d", "www.example.com"},
                      HostCase{"keeps letter case", "https://WWW.Example.COM", "WWW.Example.COM"},
                      HostCase{"user and port dropped", "ftp://user:pw@files.example.org:2121/x",
                               "files.example.org"},
                      HostCase{"escapes decoded", "http://ex%61mple.com/", "example.com"},
                      HostCase{"unknown scheme with authority", "gopher+x://host.example/",
                               "host.example"},
                      HostCase{"bare host", "www.example.com", std::nullopt},
                      HostCase{"relative link", "/path/page.html", std::nullopt},
                      HostCase{"mailto", "mailto:someone@example.com", std::nullopt},
                      HostCase{"javascript", "javascript:void(0)", std::nullopt},
                      HostCase{"file url without host", "file:///home/u/a.html", std::nullopt},
                      HostCase{"empty", "", std::nullopt},
                      HostCase{"host of 259 chars fits", "http://" + std::string(259, 'h') + "/",
                               std::string(259, 'h')},
                      HostCase{"host of 260 chars does not",
                               "http://" + std::string(260, 'h') + "/", std::nullopt}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
}  // namespace quillet::exchange
