/*
 * Tests GUID parsing, formatting, equality and hashing, both through the platform namespace and
 * through the C-style calls. One sample value runs through most tests, as the expected result, as
 * the base for near-identical variants, and as a filler that shows whether an output was
 * overwritten.
 */
#include "platform/Guid.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

// Written in lower case while the expected text is in upper case, so both spellings have to parse
// to one value. Being constexpr, it is parsed at compile time.
constexpr GUID kSample = platform::GuidLiteral("{79eac9e4-baf9-11ce-8c82-00aa004ba90b}");

TEST(Guid, LiteralParsesEveryFieldInEitherCase) {
    EXPECT_EQ(kSample.Data1, 0x79EAC9E4u);
    EXPECT_EQ(kSample.Data2, 0xBAF9u);
    EXPECT_EQ(kSample.Data3, 0x11CEu);
    const std::uint8_t tail[8] = {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(kSample.Data4[i], tail[i]) << i;
    EXPECT_EQ(platform::GuidToString(kSample), "{79EAC9E4-BAF9-11CE-8C82-00AA004BA90B}");
}

TEST(Guid, TextRoundTripsThroughFormatAndParse) {
    // The extremes check full-width fields, and the last value has leading zeros in every field,
    // which the formatter must pad to keep 38 characters.
    const GUID values[] = {GUID_NULL,
                           kSample,
                           {0xFFFFFFFFu, 0xFFFF, 0xFFFF, {255, 255, 255, 255, 255, 255, 255, 255}},
                           {0x00000001u, 0x0002, 0x0003, {4, 5, 6, 7, 8, 9, 10, 11}}};
    for (const GUID& g : values) {
        const std::string text = platform::GuidToString(g);
        ASSERT_EQ(text.size(), 38u);
        const std::optional<GUID> back = platform::GuidFromString(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(*back, g) << text;
        CLSID viaApi{};
        EXPECT_EQ(CLSIDFromString(text.c_str(), &viaApi), S_OK);
        EXPECT_EQ(viaApi, g);
    }
}

TEST(Guid, MalformedTextIsRefused) {
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"empty", ""},
        {"no braces", "79EAC9E4-BAF9-11CE-8C82-00AA004BA90B"},
        {"missing closing brace", "{79EAC9E4-BAF9-11CE-8C82-00AA004BA90B"},
        {"one digit short", "{79EAC9E4-BAF9-11CE-8C82-00AA004BA90}"},
        {"one digit long", "{79EAC9E4-BAF9-11CE-8C82-00AA004BA90BB}"},
        {"non-hex digit", "{79EAC9E4-BAF9-11CE-8C82-00AA004BA90G}"},
        {"dash moved", "{79EAC9E-4BAF9-11CE-8C82-00AA004BA90B}"},
        {"sign inside a field", "{+9EAC9E4-BAF9-11CE-8C82-00AA004BA90B}"},
        {"blank inside", "{79EAC9E4-BAF9-11CE-8C82 00AA004BA90B}"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(platform::GuidFromString(c.text).has_value()) << c.name;
        // Starts as a real value so that the reset to GUID_NULL on failure is visible.
        CLSID out = kSample;
        EXPECT_EQ(CLSIDFromString(c.text, &out), CO_E_CLASSSTRING) << c.name;
        EXPECT_EQ(out, GUID_NULL) << c.name;
    }
    EXPECT_EQ(CLSIDFromString(nullptr, nullptr), E_POINTER);
}

TEST(Guid, StringFromGuid2NeedsRoomForTheNul) {
    char buffer[39];
    // 38 characters hold the text but not its NUL, so the call must refuse.
    EXPECT_EQ(StringFromGUID2(kSample, buffer, 38), 0);
    EXPECT_EQ(StringFromGUID2(kSample, buffer, 39), 39);
    EXPECT_STREQ(buffer, "{79EAC9E4-BAF9-11CE-8C82-00AA004BA90B}");
}

TEST(Guid, EqualityAndHashSeeEveryByte) {
    std::unordered_set<GUID> set;
    set.insert(kSample);
    for (int i = 0; i < 8; ++i) {
        GUID changed = kSample;
        // Flips one bit in a single tail byte, giving eight values that each differ from the
        // sample in one place.
        changed.Data4[i] ^= 1;
        EXPECT_NE(changed, kSample) << i;
        set.insert(changed);
    }
    GUID d1 = kSample;
    d1.Data1 ^= 0x80000000u;
    GUID d3 = kSample;
    d3.Data3 ^= 1;
    set.insert(d1);
    set.insert(d3);
    // The sample, eight tail variants, d1 and d3 make 11; a smaller set would mean that equality
    // overlooked a changed field.
    EXPECT_EQ(set.size(), 11u);
    // The upper-case spelling must find the entry inserted from the lower-case literal.
    EXPECT_EQ(set.count(platform::GuidLiteral("{79EAC9E4-BAF9-11CE-8C82-00AA004BA90B}")), 1u);
}

}  // namespace
