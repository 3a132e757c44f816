// The protocol's JSON: flat objects read strictly, written so that they always read back.
#include "nativehost/JsonMessage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using nativehost::JsonNull;
using nativehost::JsonObject;
using nativehost::JsonValue;

// A text that must parse, and the value expected of one of its members.
struct Accepted {
    const char* label;
    std::string text;
    std::string name;  // one member to look at
    JsonValue value;
};
void PrintTo(const Accepted& c, std::ostream* os) { *os << c.label; }

class JsonAccepted : public ::testing::TestWithParam<Accepted> {};

// Find gives a null pointer for a name the object lacks, so the assertion has to come before the
// value is read.
TEST_P(JsonAccepted, ReadsTheMember) {
    const std::optional<JsonObject> object = JsonObject::Parse(GetParam().text);
    ASSERT_TRUE(object) << GetParam().text;
    const JsonValue* value = object->Find(GetParam().name);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, GetParam().value);
}

// Raw literals hand the backslashes to the parser, ordinary ones put the real bytes into the text.
// The surrogate pair works out as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is F0 9F 98 80
// in UTF-8. The escaped NUL is given its length of 3, as the string would otherwise end at the
// NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonAccepted,
    ::testing::Values(
        Accepted{"string", R"({"type":"ack"})", "type", std::string("ack")},
        Accepted{"blanks everywhere", " \t\r\n{ \"a\" :\n\"b\" , \"c\":1 } \n", "a",
                 std::string("b")},
        Accepted{"escapes", R"({"t":"q\"b\\s\/n\nt\tr\rb\bf\f"})", "t",
                 std::string("q\"b\\s/n\nt\tr\rb\bf\f")},
        Accepted{"bmp escape", R"({"t":"\u00fc\u20AC"})", "t", std::string("\xC3\xBC\xE2\x82\xAC")},
        Accepted{"surrogate pair", R"({"t":"\ud83d\ude00"})", "t", std::string("\xF0\x9F\x98\x80")},
        Accepted{"raw utf-8", "{\"t\":\"p\xC3\xA4ss\"}", "t", std::string("p\xC3\xA4ss")},
        Accepted{"escaped nul", R"({"t":"a\u0000b"})", "t", std::string("a\0b", 3)},
        Accepted{"integer", R"({"n":42})", "n", 42.0},
        Accepted{"negative exponent", R"({"n":-1.5e-3})", "n", -1.5e-3},
        Accepted{"zero", R"({"n":0})", "n", 0.0}, Accepted{"true", R"({"b":true})", "b", true},
        Accepted{"false", R"({"b":false})", "b", false},
        Accepted{"null", R"({"z":null})", "z", JsonNull{}}),
    [](const ::testing::TestParamInfo<Accepted>& info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "raw utf-8"
        // becomes "raw_utf_8". Labels must still differ after the replacement.
        std::string name = info.param.label;
        for (char& c : name)
            if (c == ' ' || c == '-') c = '_';
        return name;
    });

struct Refused {
    const char* label;
    std::string text;
};
void PrintTo(const Refused& c, std::ostream* os) { *os << c.label; }

class JsonRefused : public ::testing::TestWithParam<Refused> {};

// A refused text gives no object at all, so a caller never sees the members read before the error.
TEST_P(JsonRefused, IsNoMessage) {
    EXPECT_FALSE(JsonObject::Parse(GetParam().text)) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonRefused,
    ::testing::Values(
        Refused{"empty", ""}, Refused{"array", "[1]"}, Refused{"bare string", "\"a\""},
        Refused{"nested object", R"({"a":{"b":1}})"}, Refused{"nested array", R"({"a":[1]})"},
        Refused{"repeated name", R"({"a":1,"a":2})"},
        Refused{"lone high surrogate", R"({"t":"\ud83d"})"},
        Refused{"high surrogate then other escape", R"({"t":"\ud83d\u0041"})"},
        Refused{"lone low surrogate", R"({"t":"\ude00"})"},
        Refused{"short unicode escape", R"({"t":"\u12"})"},
        Refused{"unknown escape", R"({"t":"\x41"})"},
        Refused{"raw control character", "{\"t\":\"a\nb\"}"},
        Refused{"invalid utf-8", "{\"t\":\"\xFF\"}"},
        Refused{"overlong utf-8", "{\"t\":\"\xC0\xAF\"}"},
        Refused{"unterminated string", R"({"t":"abc})"},
        Refused{"text after the object", R"({"a":1} x)"},
        Refused{"two objects", R"({"a":1}{"b":2})"}, Refused{"trailing comma", R"({"a":1,})"},
        Refused{"missing comma", R"({"a":1 "b":2})"}, Refused{"missing colon", R"({"a" 1})"},
        Refused{"single quotes", "{'a':1}"}, Refused{"leading zero", R"({"n":01})"},
        Refused{"plus sign", R"({"n":+1})"}, Refused{"bare minus", R"({"n":-})"},
        Refused{"dot without digits", R"({"n":1.})"},
        Refused{"exponent without digits", R"({"n":1e})"}, Refused{"not finite", R"({"n":1e999})"},
        Refused{"nan", R"({"n":NaN})"}, Refused{"true misspelt", R"({"b":tru})"},
        Refused{"name not a string", R"({a:1})"}),
    [](const ::testing::TestParamInfo<Refused>& info) {
        std::string name = info.param.label;
        for (char& c : name)
            if (c == ' ' || c == '-') c = '_';
        return name;
    });

// The value counts, not its spelling: 1e3 is the integer 1000, while the string "7" is not
// converted. Both bounds belong to the range, as 1000 is accepted with a maximum of 1000. A
// missing member, a fraction and a number out of range all give the same empty answer.
TEST(JsonObject, IntegersAreWholeNumbersInRange) {
    const auto object = JsonObject::Parse(R"({"a":7,"b":2.5,"c":-1,"d":"7","e":1e3})");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->Integer("a", 0, 10), 7);
    EXPECT_EQ(object->Integer("e", 0, 1000), 1000);
    EXPECT_FALSE(object->Integer("b", 0, 10));
    EXPECT_FALSE(object->Integer("c", 0, 10));
    EXPECT_FALSE(object->Integer("d", 0, 10));
    EXPECT_FALSE(object->Integer("missing", 0, 10));
    EXPECT_FALSE(object->Integer("a", 8, 10));
}

TEST(JsonWriter, WhatItWritesReadsBackAndItsLengthIsKnownBeforehand) {
    // The text with the NUL is given its length, 12, so that the part after the NUL is tested too.
    // In the last one \xFF can never occur in UTF-8, and \xC3 lacks the byte that should follow
    // it.
    const std::string texts[] = {"plain",
                                 "quote \" backslash \\ slash /",
                                 "controls \x01\x1f\n\r\t\b",
                                 std::string("nul \0 inside", 12),
                                 "utf-8 \xE6\x97\xA5\xE6\x9C\xAC",
                                 "invalid \xFF\xC3 bytes"};
    for (const std::string& text : texts) {
        const std::string quoted = nativehost::JsonQuote(text);
        // The length counts the quotes and what the escapes add. For invalid bytes it must count
        // the replacement, three bytes for one.
        EXPECT_EQ(nativehost::JsonQuotedLength(text), quoted.size()) << quoted;
        // The number after the text shows that the quoted string ended where it should: a quote
        // left unescaped would spoil the member behind it.
        const std::string message = nativehost::JsonWriter().Add("t", text).Add("n", 3).Text();
        const auto object = JsonObject::Parse(message);
        ASSERT_TRUE(object) << message;
        const std::optional<std::string> back = object->String("t");
        ASSERT_TRUE(back);
        // Only the last text holds \xFF, so this picks out the one that cannot come back
        // unchanged.
        if (text.find('\xFF') == std::string::npos) {
            EXPECT_EQ(*back, text);
        } else {
            // Invalid bytes come back as U+FFFD, one each.
            EXPECT_EQ(*back, "invalid \xEF\xBF\xBD\xEF\xBF\xBD bytes");
        }
        EXPECT_EQ(object->Integer("n", 0, 9), 3);
    }
}

}  // namespace
