// Registration through the regsvr program and the real library: exactly the entries of the
// class, its ProgIDs, the in-process server, the Browser Helper Objects entry and the type
// library; twice gives one set; unregistering removes them and nothing else.
#include "filter/ClassIds.h"
#include "filter/Registration.h"
#include "platform/Guid.h"
#include "platform/Registry.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ConfiguredLocation.h"
#include "testsupport/ScratchUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

// The tests run the regsvr program as a child process, then check what it left in two ways:
// through the registry calls made in the test process itself, and as the raw text of the hive
// files. Both work because the child and the test use the same scratch user's store, which each
// test gets afresh. The library path is made canonical because the registered paths are compared
// with it as text; a missing library throws here, before any test starts.
const std::string kLibrary = std::filesystem::canonical(PALISAR_LIBRARY_PATH).string();
const std::string kClass = platform::GuidToString(filter::CLSID_Main);
const std::string kTypeLib = platform::GuidToString(filter::LIBID_PALISARLib);

// A value's text, or nullopt when the key or the value is missing.
std::optional<std::string> Value(HKEY root, const std::string& path, const char* name = nullptr) {
    // The key closes itself on every return path, including the early ones for a missing value.
    UniqueHKey key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
        return std::nullopt;
    // A value longer than 4096 bytes makes the query fail, so it too comes back as nullopt.
    char data[4096];
    DWORD size = sizeof data;
    DWORD type = 0;
    if (RegQueryValueExA(key.get(), name, &type, reinterpret_cast<BYTE*>(data), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // The size counts the terminating zero, so "IMain" arrives as 6 bytes and gives 5 characters.
    // The check for zero keeps an empty value from wrapping the subtraction round.
    return std::string(data, size > 0 ? size - 1 : 0);
}

// Any failure to open counts as absent, not just a missing key.
bool KeyExists(HKEY root, const std::string& path) {
    UniqueHKey key;
    return RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, key.put()) == ERROR_SUCCESS;
}

class RegistrationTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no registration runs
    // without a working scratch user.
    void SetUp() override { ASSERT_TRUE(scratch_.Ok()); }

    // A child that did not exit normally gives -1, which no test expects, so a crash cannot pass
    // for one of the exit codes 0, 1 or 2.
    int Regsvr(const std::vector<std::string>& arguments) {
        const auto result = testsupport::RunChild(PALISAR_REGSVR_PATH, arguments);
        return result.exited ? result.exitCode : -1;
    }
    // A hive file that does not exist reads as an empty string, the same as an empty one. Callers
    // that need the file to be there must check for text.
    std::string HiveFile(const char* hive) const {
        std::ifstream in(scratch_.Path() / "config" / "palisar" / "registry" / hive);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    testsupport::ScratchUser scratch_;
};

TEST_F(RegistrationTest, WritesTheClassProgIdsServerAndBrowserHelperEntries) {
    ASSERT_EQ(Regsvr({kLibrary}), 0);
    const std::string classKey = "CLSID\\" + kClass;
    // A null name stands for the key's default value.
    struct Entry {
        HKEY root;
        std::string path;
        const char* name;
        std::string value;
    };
    const Entry entries[] = {
        {HKEY_CLASSES_ROOT, "Palisar.Main.1", nullptr, "Palisar Class"},
        {HKEY_CLASSES_ROOT, "Palisar.Main.1\\CLSID", nullptr, kClass},
        {HKEY_CLASSES_ROOT, "Palisar.Main", nullptr, "Palisar Class"},
        {HKEY_CLASSES_ROOT, "Palisar.Main\\CLSID", nullptr, kClass},
        {HKEY_CLASSES_ROOT, "Palisar.Main\\CurVer", nullptr, "Palisar.Main.1"},
        {HKEY_CLASSES_ROOT, classKey, nullptr, "Palisar Class"},
        {HKEY_CLASSES_ROOT, classKey + "\\ProgID", nullptr, "Palisar.Main.1"},
        {HKEY_CLASSES_ROOT, classKey + "\\VersionIndependentProgID", nullptr, "Palisar.Main"},
        {HKEY_CLASSES_ROOT, classKey + "\\InprocServer32", nullptr, kLibrary},
        {HKEY_CLASSES_ROOT, classKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {HKEY_CLASSES_ROOT, classKey + "\\TypeLib", nullptr, kTypeLib},
        {HKEY_LOCAL_MACHINE,
         "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\" +
             kClass,
         nullptr, "Palisar"},
        {HKEY_CLASSES_ROOT, "TypeLib\\" + kTypeLib + "\\1.0", nullptr, "Palisar 1.0 Type Library"},
        {HKEY_CLASSES_ROOT, "TypeLib\\" + kTypeLib + "\\1.0\\0\\win32", nullptr, kLibrary},
        {HKEY_CLASSES_ROOT, "Interface\\" + platform::GuidToString(filter::IID_IMain), nullptr,
         "IMain"},
        {HKEY_CLASSES_ROOT, "Interface\\" + platform::GuidToString(filter::IID_IMain) + "\\TypeLib",
         nullptr, kTypeLib},
    };
    // Each entry is checked without stopping, so one run names all the wrong ones. A missing value
    // is nullopt, which equals no string, not even an empty one.
    for (const Entry& e : entries) {
        EXPECT_EQ(Value(e.root, e.path, e.name), e.value)
            << e.path << " " << (e.name ? e.name : "@");
    }
    // This key is checked for presence alone, as no value is expected of it.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, classKey + "\\Programmable"));
}

TEST_F(RegistrationTest, RegisteringTwiceLeavesOneSetAndReplacesTheClassKeyWhole) {
    ASSERT_EQ(Regsvr({kLibrary}), 0);
    const std::string once = HiveFile("HKEY_CLASSES_ROOT.reg");
    const std::string machineOnce = HiveFile("HKEY_LOCAL_MACHINE.reg");
    // Without this, two missing files would compare equal below and the test would prove nothing.
    ASSERT_FALSE(once.empty());
    // Leftovers of an older version under the class key and the helper entry go.
    UniqueHKey stale;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, ("CLSID\\" + kClass + "\\LocalServer32").c_str(),
                              KEY_ALL_ACCESS, stale.put()),
              ERROR_SUCCESS);
    // Closes the handle before regsvr runs and leaves the holder empty for the next key.
    stale.reset();
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, (filter::BrowserHelperKeyPath() + "\\Old").c_str(),
                        KEY_ALL_ACCESS, stale.put()),
        ERROR_SUCCESS);
    stale.reset();
    ASSERT_EQ(Regsvr({kLibrary}), 0);
    // Equal text shows both things at once: a second run adds no duplicates, and the planted
    // LocalServer32 key is gone, since it would otherwise appear in the hive.
    EXPECT_EQ(HiveFile("HKEY_CLASSES_ROOT.reg"), once);
    EXPECT_EQ(HiveFile("HKEY_LOCAL_MACHINE.reg"), machineOnce);
}

TEST_F(RegistrationTest, UnregisteringRemovesExactlyTheEntries) {
    // Neighbours that must survive.
    UniqueHKey other;
    // It sits beside the class key under the same parent, so removing too high up the tree would
    // take it along.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{00000000-1111-2222-3333-444444444444}",
                              KEY_ALL_ACCESS, other.put()),
              ERROR_SUCCESS);
    other.reset();
    const std::string helpers =
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                              (helpers + "\\{00000000-1111-2222-3333-444444444444}").c_str(),
                              KEY_ALL_ACCESS, other.put()),
              ERROR_SUCCESS);
    other.reset();
    ASSERT_EQ(Regsvr({kLibrary}), 0);
    // Registration is asserted first, so the absences below come from unregistering and not from
    // entries that were never written.
    ASSERT_EQ(Regsvr({"/u", kLibrary}), 0);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Palisar.Main.1"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Palisar.Main"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "CLSID\\" + kClass));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, filter::BrowserHelperKeyPath()));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "TypeLib\\" + kTypeLib));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, filter::InterfaceKeyPath()));
    // The shared parent key has to stay, not only the neighbour inside it.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "CLSID"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "CLSID\\{00000000-1111-2222-3333-444444444444}"));
    EXPECT_TRUE(
        KeyExists(HKEY_LOCAL_MACHINE, helpers + "\\{00000000-1111-2222-3333-444444444444}"));
    // Unregistering what is not registered is no failure.
    EXPECT_EQ(Regsvr({"/u", kLibrary}), 0);
}

TEST_F(RegistrationTest, RegsvrReportsFailures) {
    // Exit code 2 answers a wrong command line, 1 a library or registration that failed.
    EXPECT_EQ(Regsvr({}), 2);
    EXPECT_EQ(Regsvr({(scratch_.Path() / "missing.so").string()}), 1);
    // A damaged hive makes registration fail, and regsvr says so.
    const auto hive = scratch_.Path() / "config" / "palisar" / "registry";
    // Nothing has been registered for this scratch user yet, so the directory is made by hand.
    std::filesystem::create_directories(hive);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the child reads it.
    std::ofstream(hive / "HKEY_CLASSES_ROOT.reg") << "not a registry file\n";
    EXPECT_EQ(Regsvr({kLibrary}), 1);
}

// An administrator's registration (--machine) goes to the machine-wide store that every
// user reads, not to the administrator's own; a user's store with nothing in it then finds
// the class and its helper entry, and --machine /u takes them away again.
TEST_F(RegistrationTest, MachineWideRegistrationIsFoundByEveryUserAndRemovedAgain) {
    const auto machine = scratch_.MachineConfig() / "palisar" / "registry";
    ASSERT_EQ(Regsvr({"--machine", kLibrary}), 0);
    EXPECT_TRUE(std::filesystem::exists(machine / "HKEY_CLASSES_ROOT.reg"));
    EXPECT_TRUE(std::filesystem::exists(machine / "HKEY_LOCAL_MACHINE.reg"));
    EXPECT_EQ(HiveFile("HKEY_CLASSES_ROOT.reg"), "");
    EXPECT_EQ(HiveFile("HKEY_LOCAL_MACHINE.reg"), "");
    // The user's own hives are empty at this point, so the answer can only come from the
    // machine-wide store.
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "CLSID\\" + kClass + "\\InprocServer32"), kLibrary);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, filter::BrowserHelperKeyPath()), "Palisar");

    // A user's own registration of another copy does not hide the machine's: the machine's
    // library is the one browsers load. Unregistering it takes only the user's entries.
    const std::string copy = (scratch_.Path() / "libpalisar-copy.so").string();
    // The copy has a path of its own, which lets the lookup below tell whose registration
    // answered.
    std::filesystem::copy_file(kLibrary, copy);
    ASSERT_EQ(Regsvr({copy}), 0);
    // Shows that the user's registration was really written, so the next check has two candidates
    // to choose from.
    EXPECT_NE(HiveFile("HKEY_CLASSES_ROOT.reg"), "");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "CLSID\\" + kClass + "\\InprocServer32"), kLibrary);
    ASSERT_EQ(Regsvr({"/u", copy}), 0);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, filter::BrowserHelperKeyPath()), "Palisar");

    ASSERT_EQ(Regsvr({"--machine", "/u", kLibrary}), 0);
    // This also catches a user entry left by the earlier unregistering, which would show once the
    // machine's is gone.
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "CLSID\\" + kClass));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, filter::BrowserHelperKeyPath()));
}

TEST_F(RegistrationTest, RegsvrRefusesWhatItDoesNotTake) {
    EXPECT_EQ(Regsvr({"--bogus", kLibrary}), 2);
    EXPECT_EQ(Regsvr({kLibrary, kLibrary}), 2);
    EXPECT_EQ(Regsvr({"--machine"}), 2);
    // The first two refused commands named a real library, so the missing key shows that they were
    // turned down before anything was written.
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "CLSID\\" + kClass));
}

}  // namespace
