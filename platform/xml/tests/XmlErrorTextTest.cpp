// A refused document says why, and where: "line 3, column 6: mismatched tag </Palisar>".
// The parse works in place and overwrites bytes of the text, line breaks among them; the
// positions must still be those of the text as it was given.
#include "platform/XmlDocument.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace platform {
namespace {

struct ErrorTextCase {
    const char* name;
    std::string text;
    const char* says;
    friend void PrintTo(const ErrorTextCase& c, std::ostream* os) { *os << c.name; }
};

class ErrorTextTest : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(ErrorTextTest, SaysWhatAndWhere) {
    const ErrorTextCase& c = GetParam();
    XmlDocument doc;
    const Result<void> loaded = doc.LoadXml(c.text);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().Message(), c.says);
}

std::string Nested(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "<a>";
    for (int i = 0; i < levels; ++i) text += "</a>";
    return text;
}

// An element with count attributes a0, a1, ... and then extra.
std::string ManyAttributes(int count, const std::string& extra) {
    std::string text = "<a";
    for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=''";
    return text + extra + "/>";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ErrorTextTest,
    ::testing::Values(
        ErrorTextCase{"MismatchedTag", "<Palisar>\n   <general>\n   </Palisar>",
                      "line 3, column 6: mismatched tag </Palisar>"},
        ErrorTextCase{"EndsInsideAnElement", "<a>\n<b>",
                      "line 2, column 4: unexpected end of document"},
        // The NUL after "a" lands on the line break; the position counts it all the same.
        ErrorTextCase{"LineBreaksRightAfterNames", "<a\n  x='1'\n>\n<b></c></a>",
                      "line 4, column 6: mismatched tag </c>"},
        ErrorTextCase{"CrLfLines", "<a>\r\n<b>\r\n</c>", "line 3, column 3: mismatched tag </c>"},
        ErrorTextCase{"CrLines", "<a>\r<b>\r</c>", "line 3, column 3: mismatched tag </c>"},
        ErrorTextCase{"ColumnsCountCharacters", "<a>\n  caf\xC3\xA9 &nbsp;</a>",
                      "line 2, column 8: undefined entity &nbsp;"},
        ErrorTextCase{"NotUtf8", "<a>\n\xC3</a>", "line 2, column 1: not valid UTF-8"},
        ErrorTextCase{"ControlCharacter", "<a>\x01</a>",
                      "line 1, column 4: character U+0001 is not allowed"},
        ErrorTextCase{"TextOutsideTheRoot", "<a/>\nx",
                      "line 2, column 1: text outside the root element"},
        ErrorTextCase{"TwoRoots", "<a/>\n<b/>", "line 2, column 1: more than one root element"},
        ErrorTextCase{"NoRoot", "<!--c-->", "no root element"},
        ErrorTextCase{"Empty", "", "no root element"},
        ErrorTextCase{"DocumentType", "<?xml version=\"1.0\"?>\n<!DOCTYPE r>\n<r/>",
                      "line 2, column 1: document type declarations are not accepted"},
        ErrorTextCase{"DoubleHyphen", "<a>\n <!-- -- --></a>",
                      "line 2, column 2: \"--\" inside a comment"},
        ErrorTextCase{"AttributeTwice", "<a x='1' x='2'/>",
                      "line 1, column 10: attribute x given twice"},
        // Past the few that are compared pair by pair: "<a", ten of " aN=''", thirty of
        // " aNN=''", then the repeat's blank.
        ErrorTextCase{"AttributeTwiceAmongMany", ManyAttributes(40, " a17='x'"),
                      "line 1, column 274: attribute a17 given twice"},
        ErrorTextCase{"FirstOfTwoFaultsAmongMany", ManyAttributes(30, " b='<' a3='' c='<'"),
                      "line 1, column 207: \"<\" in an attribute value"},
        ErrorTextCase{"UnquotedAttribute", "<a b=c/>", "line 1, column 6: malformed attribute"},
        ErrorTextCase{"TooDeep", Nested(257),
                      "line 1, column 769: elements nested deeper than 256 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

// Line and column of offset in text, counted plainly (CR LF, CR and LF end a line).
std::string PlainPosition(const std::string& text, std::size_t offset) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        const char c = text[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
            column = 1;
        } else if (c != '\r') {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Random layouts full of line breaks where the parse writes its NULs (after element and
// attribute names, in text and attribute values), then one end tag that does not match.
TEST(ErrorPositionTest, MatchesThePlainCountOfTheTextAsGiven) {
    std::mt19937 random(8128u);
    const char* breaks[] = {"\n", "\r\n", "\r", " ", "\t\n"};
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    for (int round = 0; round < 300; ++round) {
        std::string text = "<root";
        text += breaks[pick(5)];
        text += ">";
        const int elements = 1 + static_cast<int>(pick(8));
        for (int i = 0; i < elements; ++i) {
            text += breaks[pick(5)];
            text += "<e" + std::to_string(i);
            if (pick(2) == 0) {
                text += breaks[pick(5)];
                text += "k";
                text += breaks[pick(5)];
                text += "='v";
                text += breaks[pick(5)];
                text += "w'";
            }
            text += breaks[pick(5)];
            text += ">t";
            text += breaks[pick(5)];
            text += "x</e" + std::to_string(i);
            text += breaks[pick(5)];
            text += ">";
        }
        text += breaks[pick(5)];
        const std::size_t wrong = text.size() + 2;  // at the name of this end tag
        text += "</wrong>";
        XmlDocument doc;
        const Result<void> loaded = doc.LoadXml(text);
        ASSERT_FALSE(loaded) << text;
        EXPECT_EQ(loaded.error().Message(),
                  PlainPosition(text, wrong) + ": mismatched tag </wrong>")
            << text;
    }
}

}  // namespace
}  // namespace platform
