// The hive files: what they look like, what they carry through, and that a damaged one is
// never overwritten.
#include "RegistryFixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using RegistryTextTest = testsupport::RegistryFixture;

// Compares the whole file byte for byte, so it pins the single header, the blank line before each
// section, a section for every ancestor of the created key, and values in the order they were set.
// 42 is 0x2a, padded to eight lowercase hex digits. Backslashes are doubled in value data but
// stand single in section names.
TEST_F(RegistryTextTest, FileReadsAsPlainSectionsAndValues) {
    UniqueHKey key = CreateKey("Software\\Korvane\\Palisar\\2.0");
    SetString(key.get(), "config", "C:\\Users\\me\\palisar.xml");
    SetNumber(key.get(), "Tips", 42);
    // A null name sets the key's default value, which the file writes as @ without quotes.
    SetString(key.get(), nullptr, "Palisar");
    EXPECT_EQ(ReadHiveFile("HKEY_CURRENT_USER"),
              "Palisar Registry Version 1\n"
              "\n[HKEY_CURRENT_USER]\n"
              "\n[HKEY_CURRENT_USER\\Software]\n"
              "\n[HKEY_CURRENT_USER\\Software\\Korvane]\n"
              "\n[HKEY_CURRENT_USER\\Software\\Korvane\\Palisar]\n"
              "\n[HKEY_CURRENT_USER\\Software\\Korvane\\Palisar\\2.0]\n"
              "\"config\"=\"C:\\\\Users\\\\me\\\\palisar.xml\"\n"
              "\"Tips\"=dword:0000002a\n"
              "@=\"Palisar\"\n");
}

struct TextCase {
    // Becomes the suffix of the test's name, so it must be unique within the suite and a valid
    // identifier part.
    const char* name;
    // Must hold no NUL: the test also passes it through c_str() as a name, which would end there.
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages
// instead of the raw text.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class RegistryRoundTripTest : public testsupport::RegistryFixture,
                              public ::testing::WithParamInterface<TextCase> {};

// The same text is used as data, as a value name and (where a key name can hold it) as a
// key name; every one must come back byte for byte.
TEST_P(RegistryRoundTripTest, TextComesBackUnchanged) {
    const std::string& text = GetParam().text;
    UniqueHKey key = CreateKey("Software\\RoundTrip");
    SetString(key.get(), "data", text);
    // Value names ignore letter case, so a text spelled like "data" would overwrite the value set
    // just before.
    SetString(key.get(), text.c_str(), "named");
    EXPECT_EQ(QueryString(key.get(), "data"), text);
    EXPECT_EQ(QueryString(key.get(), text.c_str()), "named");

    // A backslash separates keys in a path, so such a text would create nested keys instead of
    // one. The Backslashes and SectionLookalike cases therefore skip this part.
    if (text.find('\\') == std::string::npos) {
        UniqueHKey sub;
        ASSERT_EQ(RegCreateKeyExA(key.get(), text.c_str(), KEY_ALL_ACCESS, sub.put()),
                  ERROR_SUCCESS);
        SetString(sub.get(), "inside", "yes");
        char name[256];
        // Goes in as the buffer's capacity and comes back as the name's length without its NUL,
        // which is why the name is then built from both.
        DWORD size = sizeof name;
        ASSERT_EQ(RegEnumKeyExA(key.get(), 0, name, &size), ERROR_SUCCESS);
        EXPECT_EQ(std::string(name, size), text);
        UniqueHKey reopened;
        // Opening by name through a second handle shows that the name also works for lookup, not
        // just in enumeration.
        ASSERT_EQ(RegOpenKeyExA(key.get(), text.c_str(), 0, KEY_READ, reopened.put()),
                  ERROR_SUCCESS);
        EXPECT_EQ(QueryString(reopened.get(), "inside"), "yes");
    }
    // Each value still stands on a line of its own.
    std::string file = ReadHiveFile("HKEY_CURRENT_USER");
    // This search anchors the start of a line and the next one the end of a line. The escaped
    // spelling of the text itself is left open.
    EXPECT_NE(file.find("\n\"data\"="), std::string::npos);
    EXPECT_NE(file.find("\"=\"named\"\n"), std::string::npos);
}

// Several texts imitate the file's own syntax: "@" unquoted is the default value, ";" starts a
// comment, and SectionLookalike would open a new section if its line breaks were written raw. In
// NotUtf8, \xe9 lacks its continuation bytes, \xff never starts a sequence and \xc3 is cut off by
// the end.
INSTANTIATE_TEST_SUITE_P(
    Texts, RegistryRoundTripTest,
    ::testing::Values(TextCase{"Quotes", "say \"hi\" \"\""},
                      TextCase{"Backslashes", "C:\\dir\\\\x\\"},
                      TextCase{"LineBreaks", "one\ntwo\r\nthree\n"}, TextCase{"Tab", "a\tb"},
                      TextCase{"Controls", std::string("\x01\x1f\x7f", 3)},
                      TextCase{"NonAscii", "Grüße, 日本語, 🙂"},
                      TextCase{"NotUtf8", "caf\xe9 \xff\xc3"},
                      TextCase{"SectionLookalike", "]\n[HKEY_CURRENT_USER\\Evil]\n\"x\"=\"y\""},
                      TextCase{"PercentAndBrackets", "100% [x] %41"}, TextCase{"At", "@"},
                      TextCase{"Semicolon", ";not a comment"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading is more lenient than writing: a comment may precede the signature, lines may end in
// CRLF, hex digits may be capitals, and sections need no blank line between them or entries for
// their parents.
TEST_F(RegistryTextTest, HandWrittenFileIsRead) {
    WriteHiveFile("HKEY_CURRENT_USER",
                  "; written by hand\r\n"
                  "Palisar Registry Version 1\r\n"
                  "\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Korvane\\Palisar\\2.0]\r\n"
                  "\"config\"=\"http://example.com/palisar\"\r\n"
                  "\"Tips\"=dword:0000002A\r\n"
                  "; the default value\r\n"
                  "@=\"x\\x41\\ty\"\r\n"
                  "[hkey_current_user\\software\\Other]\r\n");
    UniqueHKey key;
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvane\\Palisar\\2.0", 0, KEY_READ, key.put()),
        ERROR_SUCCESS);
    EXPECT_EQ(QueryString(key.get(), "config"), "http://example.com/palisar");
    // The file holds x\x41\ty: \x41 is the letter A and \t a tab.
    EXPECT_EQ(QueryString(key.get(), nullptr), "xA\ty");
    DWORD number = 0;
    DWORD size = sizeof number;
    // The file spells this name "Tips"; lookup ignores letter case.
    EXPECT_EQ(RegQueryValueExA(key.get(), "tips", nullptr, reinterpret_cast<BYTE*>(&number), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(number, 42u);
    UniqueHKey software;
    // Software has no section of its own here; it exists because longer section paths pass through
    // it.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, software.put()),
              ERROR_SUCCESS);
    char name[32];
    // Reset to the buffer's capacity, because the query above left the value's length in it.
    size = sizeof name;
    // Index 1 is the child after Korvane. Finding Other here also shows that the lowercase path
    // joined the same Software key.
    ASSERT_EQ(RegEnumKeyExA(software.get(), 1, name, &size), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Other");
}

TEST_F(RegistryTextTest, EmptyFileIsAnEmptyHive) {
    // Zero bytes are accepted without a signature, whereas a file with content but no signature is
    // damaged (see NoSignature).
    WriteHiveFile("HKEY_CURRENT_USER", "");
    UniqueHKey key = CreateKey("Software\\New");
    SetString(key.get(), "v", "w");
    EXPECT_EQ(QueryString(key.get(), "v"), "w");
}

struct DamageCase {
    const char* name;
    // A std::string with explicit length can carry NUL bytes, as Garbage does with its last two of
    // ten.
    std::string content;
    // Counted from 1, with blank and comment lines included.
    std::size_t line;  // the first line that breaks the layout
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class RegistryDamageTest : public testsupport::RegistryFixture,
                           public ::testing::WithParamInterface<DamageCase> {};

TEST_P(RegistryDamageTest, DamagedHiveFailsAndIsLeftAsItWas) {
    UniqueHKey machine;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Fine", KEY_ALL_ACCESS, machine.put()),
              ERROR_SUCCESS);
    // Both handles must be opened before the file is damaged, since creating a key in a damaged
    // hive fails. The calls below then have to notice the changed file through a handle that was
    // already open.
    UniqueHKey key = CreateKey("Software\\Korvane");
    WriteHiveFile("HKEY_CURRENT_USER", GetParam().content);

    DWORD one = 1;
    auto* data = reinterpret_cast<const BYTE*>(&one);
    UniqueHKey other;
    DWORD size = 0;
    char name[16];
    DWORD nameSize = sizeof name;
    // Neither "v" nor most of the keys named below exist in the damaged content, so a "not found"
    // result would mean that a lookup ran on a partly read hive.
    EXPECT_EQ(RegSetValueExA(key.get(), "v", REG_DWORD, data, 4), ERROR_BADDB);
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "v", REG_DWORD, data, 4), ERROR_BADDB);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\X", KEY_ALL_ACCESS, other.put()),
              ERROR_BADDB);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, other.put()), ERROR_BADDB);
    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "v", nullptr, nullptr, &size), ERROR_BADDB);
    EXPECT_EQ(RegEnumKeyExA(HKEY_CURRENT_USER, 0, name, &nameSize), ERROR_BADDB);
    EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software"), ERROR_BADDB);
    // A null subkey addresses the contents of the root itself; even emptying the hive must not
    // replace the damaged file.
    EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, nullptr), ERROR_BADDB);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Korvane"), ERROR_BADDB);
    EXPECT_EQ(RegDeleteValueA(HKEY_CURRENT_USER, "v"), ERROR_BADDB);
    // Checked after all the failed calls, so a rewrite or truncation by one of them would show.
    EXPECT_EQ(ReadHiveFile("HKEY_CURRENT_USER"), GetParam().content);

    // The damage is named by file and line, for every handle of that hive.
    for (HKEY handle : {HKEY_CURRENT_USER, key.get()}) {
        auto damage = platform::FindRegistryDamage(handle);
        // Must be an ASSERT, because the lines below dereference the result.
        ASSERT_TRUE(damage.has_value());
        EXPECT_EQ(damage->file, HiveFile("HKEY_CURRENT_USER"));
        EXPECT_EQ(damage->line, GetParam().line);
        EXPECT_EQ(platform::DescribeRegistryDamage(*damage),
                  "the registry file " + HiveFile("HKEY_CURRENT_USER") + " is damaged (line " +
                      std::to_string(GetParam().line) + ")");
    }

    // The other hives go on working, and are not damaged.
    SetNumber(machine.get(), "still", 1);
    EXPECT_FALSE(platform::FindRegistryDamage(machine.get()).has_value());
    EXPECT_FALSE(platform::FindRegistryDamage(HKEY_CLASSES_ROOT).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Damage, RegistryDamageTest,
    ::testing::Values(
        DamageCase{"NoSignature", "[HKEY_CURRENT_USER]\n", 1},
        DamageCase{"Garbage", std::string("\x89PNG\r\n\x1a\n\0\0", 10), 1},
        DamageCase{"ByteOrderMark", "\xEF\xBB\xBFPalisar Registry Version 1\n[HKEY_CURRENT_USER]\n",
                   1},
        DamageCase{"CutInsideText",
                   "Palisar Registry Version 1\n[HKEY_CURRENT_USER\\Software]\n\"config\"=\"/ho",
                   3},
        DamageCase{"CutInsideSection",
                   "Palisar Registry Version 1\n\n[HKEY_CURRENT_USER]\n\"a\"=\"b\"\n[HKEY_CURR", 5},
        DamageCase{"UnknownEscape",
                   "Palisar Registry Version 1\n[HKEY_CURRENT_USER]\n\"a\"=\"\\q\"\n", 3},
        DamageCase{"UnknownType", "Palisar Registry Version 1\n[HKEY_CURRENT_USER]\n\"a\"=hex:01\n",
                   3},
        DamageCase{"ShortDword",
                   "Palisar Registry Version 1\n[HKEY_CURRENT_USER]\n\"a\"=dword:2a\n", 3},
        DamageCase{"TrailingJunk",
                   "Palisar Registry Version 1\n[HKEY_CURRENT_USER]\n\"a\"=\"b\" c\n", 3},
        DamageCase{"TrailingGarbageLines",
                   "Palisar Registry Version 1\r\n[HKEY_CURRENT_USER]\r\n\"a\"=\"b\"\r\n\r\n"
                   "; fine so far\r\n\x01\x02\x03\r\n",
                   6},
        DamageCase{"ValueBeforeSection", "Palisar Registry Version 1\n\"a\"=\"b\"\n", 2},
        DamageCase{"OtherHive", "Palisar Registry Version 1\n[HKEY_LOCAL_MACHINE\\Software]\n", 2},
        DamageCase{"EmptyKeyName", "Palisar Registry Version 1\n[HKEY_CURRENT_USER\\\\A]\n", 2},
        DamageCase{"UnclosedSection", "Palisar Registry Version 1\n[HKEY_CURRENT_USER\n", 2},
        DamageCase{"NulInText",
                   "Palisar Registry Version 1\n[HKEY_CURRENT_USER]\n\"a\"=\"x\\x00y\"\n", 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
