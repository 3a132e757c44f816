// The registry API on a fuzzed hive file: a damaged file makes every operation fail with
// ERROR_BADDB, is named with a line, and is never rewritten; a whole one works as any
// hive does, including the writes and a read back of them.
#include "FuzzSupport.h"
#include "RegistryFormat.h"
#include "platform/Registry.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using palisar::fuzz::AsText;
using palisar::fuzz::ReadFile;

std::string HivePath() { return platform::RegistryFolder() + "/HKEY_CURRENT_USER.reg"; }

}  // namespace

// The folder must exist before the first input, because every run starts by writing its hive file
// there and stops if that write fails.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    palisar::fuzz::UseScratchHome();
    std::filesystem::create_directories(platform::RegistryFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = AsText(data, size);
    FUZZ_CHECK(palisar::fuzz::WriteFile(HivePath(), text), "cannot write the hive file");
    // The parser applied directly to the input is the yardstick: its result picks which half of
    // the checks below applies, and the tree it fills tells what the API should enumerate.
    platform::registry::RegKey reference("HKEY_CURRENT_USER");
    const bool whole = platform::registry::ParseHive(text, "HKEY_CURRENT_USER", reference);

    UniqueHKey key;
    DWORD size32 = 0;
    char name[300];
    DWORD nameSize = sizeof name;
    // These four calls run before the branch so that both outcomes judge the same statuses. Create
    // comes last because it adds "Software": on an empty hive, an enumeration after it would find
    // a subkey that the reference tree lacks.
    const LSTATUS open = RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, key.put());
    // Only the damaged case checks this status, since a whole hive may or may not hold a value
    // "v".
    const LSTATUS query = RegQueryValueExA(HKEY_CURRENT_USER, "v", nullptr, nullptr, &size32);
    const LSTATUS enumerate = RegEnumKeyExA(HKEY_CURRENT_USER, 0, name, &nameSize);
    UniqueHKey created;
    const LSTATUS create =
        RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Fuzz\\Target", KEY_ALL_ACCESS, created.put());

    if (!whole) {
        for (LSTATUS status : {open, query, enumerate, create})
            FUZZ_CHECK(status == ERROR_BADDB, "a damaged hive answered " + std::to_string(status));
        // The write goes to the root key itself, as the failed create leaves no key to write to.
        DWORD one = 1;
        FUZZ_CHECK(RegSetValueExA(HKEY_CURRENT_USER, "v", REG_DWORD,
                                  reinterpret_cast<const BYTE*>(&one), 4) == ERROR_BADDB,
                   "a write to a damaged hive did not fail");
        FUZZ_CHECK(RegDeleteTreeA(HKEY_CURRENT_USER, nullptr) == ERROR_BADDB,
                   "a delete in a damaged hive did not fail");
        // Compared byte for byte after the create, the set and the delete have all been tried, so
        // a rewrite by any of them shows here.
        FUZZ_CHECK(ReadFile(HivePath()) == text, "a damaged hive file was rewritten");
        const auto damage = platform::FindRegistryDamage(HKEY_CURRENT_USER);
        FUZZ_CHECK(damage && damage->line >= 1 && damage->file == HivePath(),
                   "the damage is not named");
        return 0;
    }

    FUZZ_CHECK(!platform::FindRegistryDamage(HKEY_CURRENT_USER), "a whole hive called damaged");
    // Whether "Software" exists is up to the input, so both answers are right.
    FUZZ_CHECK(open == ERROR_SUCCESS || open == ERROR_FILE_NOT_FOUND,
               "open: " + std::to_string(open));
    // Key names are at most 255 bytes: the first one always fits the buffer.
    FUZZ_CHECK(enumerate == (reference.Subkeys().empty() ? ERROR_NO_MORE_ITEMS : ERROR_SUCCESS),
               "enumerate: " + std::to_string(enumerate));
    // nameSize went in as the buffer's size and comes back as the name's length without its NUL.
    if (enumerate == ERROR_SUCCESS)
        FUZZ_CHECK(std::string(name, nameSize) == reference.Subkeys().front()->Name(),
                   "the first subkey is another");
    FUZZ_CHECK(create == ERROR_SUCCESS, "create in a whole hive: " + std::to_string(create));
    // A quote, a newline and a backslash test the file format's escaping; the text is 16 bytes,
    // stored as 17 with its NUL.
    const std::string textValue = "fuzzed \"value\"\n\\";
    FUZZ_CHECK(RegSetValueExA(created.get(), "text", REG_SZ,
                              reinterpret_cast<const BYTE*>(textValue.c_str()),
                              static_cast<DWORD>(textValue.size() + 1)) == ERROR_SUCCESS,
               "set");
    char back[64];
    DWORD backSize = sizeof back;
    // Asking for "TEXT" after setting "text" also checks that value names ignore case. backSize
    // goes in as 64 and must return as 17.
    FUZZ_CHECK(RegQueryValueExA(created.get(), "TEXT", nullptr, reinterpret_cast<BYTE*>(back),
                                &backSize) == ERROR_SUCCESS &&
                   backSize == textValue.size() + 1 &&
                   std::memcmp(back, textValue.c_str(), backSize) == 0,
               "the value does not read back");
    FUZZ_CHECK(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Fuzz\\Target") == ERROR_SUCCESS,
               "delete tree");
    // A fresh tree, so the reread rests on the file alone.
    platform::registry::RegKey after("HKEY_CURRENT_USER");
    FUZZ_CHECK(platform::registry::ParseHive(ReadFile(HivePath()), "HKEY_CURRENT_USER", after),
               "the rewritten hive does not read");
    return 0;
}
