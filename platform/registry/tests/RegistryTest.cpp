// Keys, values, rights and result codes of the registry, through its public operations.
#include "RegistryFixture.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using RegistryTest = testsupport::RegistryFixture;

// Collects the direct subkey names by asking for index 0, 1, 2 and so on until
// ERROR_NO_MORE_ITEMS. The handle needs the right to enumerate. Any other status is recorded as a
// test failure and ends the walk, so the caller then gets the names read so far.
std::vector<std::string> SubkeyNames(HKEY key) {
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        char name[256];
        // The size is both input and output: capacity going in, name length coming out. It has to
        // be reset on each round, or a short name would shrink the room offered to the next one.
        DWORD size = sizeof name;
        LSTATUS status = RegEnumKeyExA(key, index, name, &size);
        if (status == ERROR_NO_MORE_ITEMS) break;
        EXPECT_EQ(status, ERROR_SUCCESS);
        // The index bound ends the loop even if the end of the list is never reported; indexes 0
        // to 1000 are kept at most.
        if (status != ERROR_SUCCESS || index > 1000) break;
        // On success the size leaves out the NUL, so it can serve directly as the string length
        // below.
        EXPECT_EQ(size, std::strlen(name));
        names.emplace_back(name, size);
    }
    return names;
}

// Writes through one handle and reads through another that was opened separately with only the
// query right, so the values must live in the key and not in the handle that wrote them.
TEST_F(RegistryTest, CreatedKeysAndValuesReadBackThroughAFreshHandle) {
    DWORD disposition = 0;
    UniqueHKey created;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Korvane\\Palisar\\2.0", KEY_ALL_ACCESS,
                              created.put(), &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    SetString(created.get(), "config", "/home/me/palisar.xml");
    SetNumber(created.get(), "Tips", 0x2a);
    // A null name addresses the key's default value. The reads below expect it under both the
    // empty name and a null name.
    SetString(created.get(), nullptr, "default text");

    UniqueHKey again;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Korvane\\Palisar\\2.0", KEY_READ,
                              again.put(), &disposition),
              ERROR_SUCCESS);
    // The variable still held REG_CREATED_NEW_KEY from the first call, so this also shows that the
    // second call overwrites it.
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    UniqueHKey opened;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvane\\Palisar\\2.0", 0,
                            KEY_QUERY_VALUE, opened.put()),
              ERROR_SUCCESS);
    EXPECT_EQ(QueryString(opened.get(), "config"), "/home/me/palisar.xml");
    EXPECT_EQ(QueryString(opened.get(), ""), "default text");
    EXPECT_EQ(QueryString(opened.get(), nullptr), "default text");

    DWORD type = REG_NONE;
    DWORD number = 0;
    DWORD size = sizeof number;
    ASSERT_EQ(
        RegQueryValueExA(opened.get(), "Tips", &type, reinterpret_cast<BYTE*>(&number), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(number, 0x2au);

    // Size only: data nullptr reports the size with the NUL and succeeds.
    size = 0;
    EXPECT_EQ(RegQueryValueExA(opened.get(), "config", &type, nullptr, &size), ERROR_SUCCESS);
    // The path has 20 characters, so 21 bytes are reported.
    EXPECT_EQ(size, std::strlen("/home/me/palisar.xml") + 1);

    // Rewriting changes the type and data.
    SetNumber(created.get(), "config", 7);
    // Both data and size may be null when only the type is wanted. The write went through the
    // other handle, yet this one sees the new type without being reopened.
    EXPECT_EQ(RegQueryValueExA(opened.get(), "config", &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
}

TEST_F(RegistryTest, MissingKeysAndValuesAreFileNotFound) {
    UniqueHKey key = CreateKey("Software\\Korvane");
    UniqueHKey missing;
    // Here the key directly below Software is missing; the second open fails one level deeper,
    // under a key that does exist.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nobody", 0, KEY_READ, missing.put()),
              ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(missing);
    EXPECT_EQ(
        RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvane\\Palisar", 0, KEY_READ, missing.put()),
        ERROR_FILE_NOT_FOUND);
    // The buffer is large enough for a short text, so a lack of room cannot be the reason for the
    // failure.
    DWORD size = 100;
    BYTE buffer[100];
    EXPECT_EQ(RegQueryValueExA(key.get(), "config", nullptr, buffer, &size), ERROR_FILE_NOT_FOUND);
    // A new key has no default value until one is set: the query reports it as not found instead
    // of returning an empty text.
    EXPECT_EQ(RegQueryValueExA(key.get(), nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(key.get(), "config"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Nobody"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Nobody"), ERROR_FILE_NOT_FOUND);
}

// Checks the separation both ways: a path made under the user hive is absent from the machine
// hive, and a key made under the classes hive is absent from the user hive and from its file.
TEST_F(RegistryTest, HivesAreSeparate) {
    UniqueHKey user = CreateKey("Software\\Shared");
    SetString(user.get(), "where", "user");
    UniqueHKey machine;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Shared", 0, KEY_READ, machine.put()),
              ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "Palisar.Main", KEY_ALL_ACCESS, machine.put()),
              ERROR_SUCCESS);
    SetString(machine.get(), nullptr, "Palisar Class");
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Palisar.Main", 0, KEY_READ, user.put()),
              ERROR_FILE_NOT_FOUND);
    // The handle that wrote the text is still open at this point, so the value is expected in the
    // hive file without the test closing it first.
    EXPECT_NE(ReadHiveFile("HKEY_CLASSES_ROOT").find("Palisar Class"), std::string::npos);
    EXPECT_EQ(ReadHiveFile("HKEY_CURRENT_USER").find("Palisar Class"), std::string::npos);
}

TEST_F(RegistryTest, NamesMatchInAnyCaseAndKeepTheirFirstCase) {
    UniqueHKey key = CreateKey("Software\\Korvane\\Ärger");
    SetString(key.get(), "Config", "one");
    // Hits the value written as "Config": the data becomes "two" while the stored name keeps its
    // first spelling.
    SetString(key.get(), "CONFIG", "two");

    UniqueHKey other;
    // The case rule reaches beyond ASCII, since Ä and ä must match here as well as the plain
    // letters.
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\korvane\\äRGER", 0, KEY_READ, other.put()),
        ERROR_SUCCESS);
    EXPECT_EQ(QueryString(other.get(), "config"), "two");

    DWORD disposition = 0;
    UniqueHKey same;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "software\\KORVANE\\ärger", KEY_ALL_ACCESS,
                              same.put(), &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    UniqueHKey software;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\korvane", 0, KEY_READ, software.put()),
              ERROR_SUCCESS);
    // The key has been reached as "äRGER" and "ärger" since it was made, and enumeration still
    // returns the spelling it was created with.
    EXPECT_EQ(SubkeyNames(software.get()), std::vector<std::string>{"Ärger"});
    std::string file = ReadHiveFile("HKEY_CURRENT_USER");
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\Korvane\\Ärger]"), std::string::npos);
    EXPECT_NE(file.find("\"Config\"=\"two\""), std::string::npos);
    // Rules out a second entry: the later spelling must not appear in the file beside "Config".
    EXPECT_EQ(file.find("CONFIG"), std::string::npos);

    // Distinct names stay distinct.
    SetString(key.get(), "Configs", "three");
    EXPECT_EQ(QueryString(other.get(), "config"), "two");
}

// The registry shares the platform's case rule: a byte that is no UTF-8 matches only
// itself, while the letters around it still match in any case.
TEST_F(RegistryTest, BytesThatAreNotUtf8MatchOnlyThemselves) {
    // 0xE9 starts a multi-byte UTF-8 sequence, but nothing follows it, so the name is invalid
    // UTF-8. The escape has to stay last in its literal, because a hex escape also takes in any
    // hex digits after it.
    UniqueHKey key = CreateKey("Software\\caf\xE9");
    SetString(key.get(), "v", "latin-1");
    UniqueHKey sameBytes;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\CAF\xE9", 0, KEY_READ, sameBytes.put()),
              ERROR_SUCCESS);
    EXPECT_EQ(QueryString(sameBytes.get(), "V"), "latin-1");
    // 0xC9 would be the capital in Latin-1; here it is another invalid byte.
    UniqueHKey otherByte;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\CAF\xC9", 0, KEY_READ, otherByte.put()),
              ERROR_FILE_NOT_FOUND);
}

// One row of the size table. The text length leaves out the NUL and the buffer size is the
// capacity passed to the query, so success is expected exactly when textLength + 1 <= bufferSize.
struct BufferCase {
    // Becomes part of the generated test name, so it must be unique in the table and use only
    // characters GoogleTest accepts there.
    const char* name;
    std::size_t textLength;
    DWORD bufferSize;
    LSTATUS expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// BufferCase. Without it, a failing case would be printed as raw bytes.
void PrintTo(const BufferCase& c, std::ostream* out) { *out << c.name; }

// Joins the fixture's helpers with GetParam(), which TEST_P needs.
class RegistryBufferTest : public testsupport::RegistryFixture,
                           public ::testing::WithParamInterface<BufferCase> {};

TEST_P(RegistryBufferTest, TextFitsOnlyWithItsNul) {
    const BufferCase& c = GetParam();
    UniqueHKey key = CreateKey("Software\\Korvane\\Palisar\\2.0");
    std::string text(c.textLength, 'p');
    SetString(key.get(), "config", text);

    // The extra byte keeps the vector non-empty when the tested size is 0, so the data pointer and
    // buffer[0] remain valid. The 0xEE fill makes a write to the first byte visible.
    std::vector<BYTE> buffer(c.bufferSize + 1, 0xEE);
    DWORD size = c.bufferSize;
    DWORD type = REG_NONE;
    EXPECT_EQ(RegQueryValueExA(key.get(), "config", &type, buffer.data(), &size), c.expected);
    EXPECT_EQ(type, REG_SZ);
    // The full size is reported whether or not the text fits: 260 characters offered 260 bytes
    // give ERROR_MORE_DATA and a size of 261.
    EXPECT_EQ(size, c.textLength + 1);
    if (c.expected == ERROR_SUCCESS) {
        // Building the string from a bare pointer reads up to the first NUL, so the comparison
        // also depends on the terminator having been copied.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data())), text);
    } else {
        EXPECT_EQ(buffer[0], 0xEE) << "nothing is copied when the value does not fit";
    }
}

// The rows sit on both sides of the limit: 259 + 1 = 260 fits in 260, while 260 + 1 = 261 does
// not. An empty text still needs one byte. With a non-null buffer, a size of 0 is a failure and
// not a size query.
INSTANTIATE_TEST_SUITE_P(Sizes, RegistryBufferTest,
                         ::testing::Values(BufferCase{"Chars259In260", 259, 260, ERROR_SUCCESS},
                                           BufferCase{"Chars260In260", 260, 260, ERROR_MORE_DATA},
                                           BufferCase{"EmptyInOne", 0, 1, ERROR_SUCCESS},
                                           BufferCase{"EmptyInZero", 0, 0, ERROR_MORE_DATA},
                                           BufferCase{"OneInOne", 1, 1, ERROR_MORE_DATA}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryTest, NumberNeedsFourBytes) {
    UniqueHKey key = CreateKey("Software\\Numbers");
    SetNumber(key.get(), "n", 0xDEADBEEF);
    BYTE buffer[4] = {1, 2, 3, 4};
    // One byte short. The query must report the 4 bytes needed and leave the buffer as it was,
    // with no partial number in it.
    DWORD size = 3;
    EXPECT_EQ(RegQueryValueExA(key.get(), "n", nullptr, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(buffer[0], 1);
    DWORD tooShort = 1;
    // The variable is a full DWORD; it is the length argument of 2 that makes the data too short
    // for the type.
    EXPECT_EQ(RegSetValueExA(key.get(), "bad", REG_DWORD, reinterpret_cast<BYTE*>(&tooShort), 2),
              ERROR_INVALID_PARAMETER);
    // Here the length is a valid 4, so the refusal comes from the type alone.
    EXPECT_EQ(
        RegSetValueExA(key.get(), "bad", 3 /* REG_BINARY */, reinterpret_cast<BYTE*>(&tooShort), 4),
        ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, TextWithoutNulIsStoredWholeAndTextIsCutAtItsFirstNul) {
    UniqueHKey key = CreateKey("Software\\Texts");
    const char bare[] = {'a', 'b', 'c'};
    // The length of 3 covers just the letters. The value must read back as exactly "abc", although
    // no terminator was supplied.
    ASSERT_EQ(RegSetValueExA(key.get(), "bare", REG_SZ, reinterpret_cast<const BYTE*>(bare), 3),
              ERROR_SUCCESS);
    EXPECT_EQ(QueryString(key.get(), "bare"), "abc");
    const char inner[] = "ab\0cd";
    // sizeof counts 6 bytes: two letters, the inner NUL, two more letters and the closing NUL.
    // Only the part before the inner NUL comes back.
    ASSERT_EQ(RegSetValueExA(key.get(), "inner", REG_SZ, reinterpret_cast<const BYTE*>(inner),
                             sizeof inner),
              ERROR_SUCCESS);
    EXPECT_EQ(QueryString(key.get(), "inner"), "ab");
    // Null data is accepted together with length 0 and stores an empty text, which is a value that
    // exists, unlike a missing one.
    ASSERT_EQ(RegSetValueExA(key.get(), "empty", REG_SZ, nullptr, 0), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(key.get(), "empty"), "");
}

// Opens the same key with four different access masks and tries operations inside and outside
// each. Refusals must depend on the handle used, since the setup handle can write to the very same
// key.
TEST_F(RegistryTest, EachHandleHasOnlyTheRightsItWasOpenedWith) {
    UniqueHKey setup = CreateKey("Software\\Korvane\\Palisar\\2.0");
    SetString(setup.get(), "config", "x");
    // The returned handle is not kept. The key itself is needed below, as an existing subkey to
    // reach and as an entry to enumerate.
    CreateKey("Software\\Korvane\\Palisar\\2.0\\Child");
    const char* path = "Software\\Korvane\\Palisar\\2.0";
    DWORD one = 1;
    auto* data = reinterpret_cast<const BYTE*>(&one);
    char name[64];
    DWORD nameSize = sizeof name;

    UniqueHKey query;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, query.put()),
              ERROR_SUCCESS);
    EXPECT_EQ(QueryString(query.get(), "config"), "x");
    EXPECT_EQ(RegSetValueExA(query.get(), "config", REG_DWORD, data, 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(query.get(), "config"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegEnumKeyExA(query.get(), 0, name, &nameSize), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeA(query.get(), nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(query.get(), ""), ERROR_ACCESS_DENIED);
    UniqueHKey sub;
    // Creating a subkey that does not exist yet needs a right on the parent, which a query-only
    // handle lacks.
    EXPECT_EQ(RegCreateKeyExA(query.get(), "New", KEY_ALL_ACCESS, sub.put()), ERROR_ACCESS_DENIED);
    // Reaching an existing subkey needs no right on the parent.
    EXPECT_EQ(RegCreateKeyExA(query.get(), "Child", KEY_ALL_ACCESS, sub.put()), ERROR_SUCCESS);

    UniqueHKey set;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_SET_VALUE, set.put()), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(set.get(), "config", nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    // Setting does not imply reading: the same handle was just refused a query. This also turns
    // "config" into a number, so later steps cannot read it as text.
    EXPECT_EQ(RegSetValueExA(set.get(), "config", REG_DWORD, data, 4), ERROR_SUCCESS);

    UniqueHKey write;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_WRITE, write.put()), ERROR_SUCCESS);
    // KEY_WRITE includes the right to create subkeys, so the "New" that was refused through the
    // query handle is made here.
    EXPECT_EQ(RegCreateKeyExA(write.get(), "New", KEY_READ, sub.put()), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(write.get(), ""), ERROR_ACCESS_DENIED) << "KEY_WRITE has no DELETE";

    UniqueHKey read;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, read.put()), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(read.get(), "config", REG_DWORD, data, 4), ERROR_ACCESS_DENIED);
    // The size may have been changed by the earlier call, so the full capacity is set again.
    nameSize = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(read.get(), 0, name, &nameSize), ERROR_SUCCESS);
}

TEST_F(RegistryTest, SubkeysEnumerateInCreationOrder) {
    // "Mid" comes into being only as the parent of "Deep". "ALPHA\Below" goes under the existing
    // "alpha", so it neither adds an entry nor changes the order or spelling. Five paths therefore
    // give four subkeys.
    for (const char* path : {"Software\\Zeta", "Software\\alpha", "Software\\Mid\\Deep",
                             "Software\\ALPHA\\Below", "Software\\Beta"}) {
        CreateKey(path);
    }
    UniqueHKey software;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, software.put()),
              ERROR_SUCCESS);
    EXPECT_EQ(SubkeyNames(software.get()),
              (std::vector<std::string>{"Zeta", "alpha", "Mid", "Beta"}));

    char name[8];
    DWORD size = 5;  // "alpha" needs 6 with its NUL
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(RegEnumKeyExA(software.get(), 1, name, &size), ERROR_MORE_DATA);
    // The size means two things: when the name does not fit it is the room needed with the NUL, 6
    // for "alpha"; on success it is the length without it, 5.
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(name[0], 'x');
    size = 6;
    EXPECT_EQ(RegEnumKeyExA(software.get(), 1, name, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);
    EXPECT_STREQ(name, "alpha");
    size = sizeof name;
    // The four subkeys have indexes 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(RegEnumKeyExA(software.get(), 4, name, &size), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryTest, DeleteKeyRefusesKeysWithSubkeysAndDeleteTreeTakesThemAll) {
    CreateKey("Software\\Classes\\CLSID\\{class}\\InprocServer32");
    // This handle is kept open on purpose, to see how it behaves once its key has been deleted.
    UniqueHKey programmable = CreateKey("Software\\Classes\\CLSID\\{class}\\Programmable");
    UniqueHKey classKey = CreateKey("Software\\Classes\\CLSID\\{class}");
    SetString(classKey.get(), nullptr, "Palisar Class");

    // The key still has two subkeys, so the plain delete refuses it. Its childless subkey can be
    // deleted right after.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\{class}"),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\{class}\\Programmable"),
              ERROR_SUCCESS);
    EXPECT_EQ(SubkeyNames(classKey.get()), std::vector<std::string>{"InprocServer32"});

    // A handle whose key is gone fails with ERROR_KEY_DELETED everywhere.
    DWORD size = 0;
    UniqueHKey sub;
    EXPECT_EQ(RegQueryValueExA(programmable.get(), nullptr, nullptr, nullptr, &size),
              ERROR_KEY_DELETED);
    // Creating below a deleted key must fail too; it does not bring the parent back.
    EXPECT_EQ(RegCreateKeyExA(programmable.get(), "x", KEY_ALL_ACCESS, sub.put()),
              ERROR_KEY_DELETED);
    // A null path means the handle's own key, so even reopening that fails.
    EXPECT_EQ(RegOpenKeyExA(programmable.get(), nullptr, 0, KEY_READ, sub.put()),
              ERROR_KEY_DELETED);

    // With a subkey named, the tree delete removes that key itself along with everything below it.
    // The null form empties the key but leaves it in place.
    EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\{class}"),
              ERROR_SUCCESS);
    UniqueHKey clsid;
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Classes\\CLSID", 0, KEY_READ, clsid.put()),
        ERROR_SUCCESS);
    EXPECT_TRUE(SubkeyNames(clsid.get()).empty());
    EXPECT_EQ(RegQueryValueExA(classKey.get(), nullptr, nullptr, nullptr, &size),
              ERROR_KEY_DELETED);
    EXPECT_EQ(ReadHiveFile("HKEY_CURRENT_USER").find("{class}"), std::string::npos);
}

TEST_F(RegistryTest, DeleteTreeWithoutSubkeyEmptiesTheKeyButKeepsIt) {
    UniqueHKey key = CreateKey("Software\\Box");
    SetString(key.get(), "a", "1");
    SetString(key.get(), nullptr, "d");
    CreateKey("Software\\Box\\Inner\\Deeper");
    // Values, the default value and nested subkeys all go, while the key and this handle stay
    // usable, as the write at the end shows.
    ASSERT_EQ(RegDeleteTreeA(key.get(), nullptr), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key.get(), "a", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(key.get(), nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(SubkeyNames(key.get()).empty());
    SetString(key.get(), "again", "works");
    EXPECT_EQ(QueryString(key.get(), "again"), "works");
}

TEST_F(RegistryTest, KeyDeletesItselfOnlyWithTheDeleteRightAndHiveRootsStay) {
    CreateKey("Software\\Leaf");
    UniqueHKey leaf;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Leaf", 0, KEY_ALL_ACCESS, leaf.put()),
              ERROR_SUCCESS);
    // An empty name aims the delete at the handle's own key. It succeeds because the key has no
    // subkeys and KEY_ALL_ACCESS includes the delete right.
    EXPECT_EQ(RegDeleteKeyA(leaf.get(), ""), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Leaf", 0, KEY_READ, leaf.put()),
              ERROR_FILE_NOT_FOUND);
    // Possible only because "Leaf" is already gone; a key that still has subkeys would be refused.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
    // Null and empty differ here: an empty name means the key itself, while null is a bad
    // argument. RegDeleteTreeA, by contrast, accepts null.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, nullptr), ERROR_INVALID_PARAMETER);
}

// A handle whose key was deleted works again once a key exists at the same path. Code must
// therefore not treat ERROR_KEY_DELETED as a lasting state of the handle.
TEST_F(RegistryTest, ARecreatedKeyIsReachedByItsOldHandle) {
    UniqueHKey key = CreateKey("Software\\Again");
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Again"), ERROR_SUCCESS);
    CreateKey("Software\\Again");
    SetString(key.get(), "v", "new");
    EXPECT_EQ(QueryString(key.get(), "v"), "new");
}

TEST_F(RegistryTest, BadHandlesAndPathsAreRefused) {
    // A plain handle, because the test closes it by hand and then goes on using the stale value.
    HKEY raw = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Handle", KEY_ALL_ACCESS, &raw),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(raw), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(raw), ERROR_INVALID_HANDLE);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(raw, "x", nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(nullptr, "x", nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS) << "predefined handles stay open";

    UniqueHKey key;
    // Each of these paths has an empty component: before the first backslash, between two, or
    // around a lone one.
    for (const char* path : {"\\Software", "Software\\\\Double", "\\"}) {
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS, key.put()),
                  ERROR_INVALID_PARAMETER)
            << path;
    }
    std::string longName(256, 'n');
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, longName.c_str(), KEY_ALL_ACCESS, key.put()),
              ERROR_INVALID_PARAMETER);
    // Drops the name from 256 to 255 characters, the longest accepted.
    longName.pop_back();
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, longName.c_str(), KEY_ALL_ACCESS, key.put()),
              ERROR_SUCCESS);
    // With the backslash the path is 256 characters long and still opens, so the limit applies to
    // the key name and not to the whole path. The key was made by the call just before.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (longName + "\\").c_str(), 0, KEY_READ, key.put()),
              ERROR_SUCCESS)
        << "one trailing backslash is allowed";
}

}  // namespace
