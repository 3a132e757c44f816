/*
 * Covers the two kinds of stored password that CheckPassword accepts: the hash made by
 * MakeStoredPassword and a plain word. The stored text's own prefix decides which comparison
 * applies.
 */
#include "config/PasswordHash.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordHash, StoredFormIsASaltedSelfDescribingHash) {
    std::string first, second;
    ASSERT_TRUE(config::MakeStoredPassword("Open Sesame", first));
    // The same password is stored twice so that the two results can only differ by their salts.
    ASSERT_TRUE(config::MakeStoredPassword("Open Sesame", second));
    EXPECT_TRUE(first.starts_with("$argon2id$"));
    EXPECT_TRUE(config::IsPasswordHash(first));
    EXPECT_EQ(first.find("Open Sesame"), std::string::npos);
    EXPECT_NE(first, second) << "each stored form carries its own salt";

    EXPECT_TRUE(config::CheckPassword("Open Sesame", first));
    EXPECT_TRUE(config::CheckPassword("Open Sesame", second));
    EXPECT_FALSE(config::CheckPassword("open sesame", first));
    EXPECT_FALSE(config::CheckPassword("", first));
    EXPECT_FALSE(config::CheckPassword(first, first)) << "the stored text is no password";
}

// An empty stored word matches nothing, not even empty input. Text with the hash prefix is never
// compared as a plain word, so "$argon2id$broken" fails against itself.
TEST(PasswordHash, PlainStoredWordMatchesExactly) {
    struct Case {
        const char* typed;
        const char* stored;
        bool matches;
    };
    for (const Case& c :
         {Case{"Secret", "Secret", true}, Case{"secret", "Secret", false},
          Case{"Secret ", "Secret", false}, Case{"Secre", "Secret", false}, Case{"", "", false},
          Case{"x", "", false}, Case{"$argon2id$broken", "$argon2id$broken", false}}) {
        EXPECT_EQ(config::CheckPassword(c.typed, c.stored), c.matches)
            << c.typed << " / " << c.stored;
    }
}

TEST(PasswordHash, NonAsciiPasswordRoundTrips) {
    std::string stored;
    ASSERT_TRUE(config::MakeStoredPassword("pässwörd-日本", stored));
    EXPECT_TRUE(config::CheckPassword("pässwörd-日本", stored));
    // The near miss drops both umlauts and ends in 't', so letters must not be folded.
    EXPECT_FALSE(config::CheckPassword("passwort-日本", stored));
}

}  // namespace
