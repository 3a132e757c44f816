// The machine-wide stores under XDG_CONFIG_DIRS beneath the user's: which store a read of
// each hive takes a value from, that a user's changes never reach a machine-wide store, that
// an administrator's (the machine scope) do, and that users can read what the administrator
// wrote and not change it.
#include "RegistryFixture.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The key, below whichever hive a test uses, that most tests here write and read.
constexpr char kKey[] = "Software\\Korvane\\Test";

// A hive file holding one key with the values given as "name=text" pairs.
std::string HiveText(const char* hive, const char* key, const std::vector<std::string>& values) {
    // For HKEY_LOCAL_MACHINE, kKey and "v=user" this gives the version line, the key's full path
    // in brackets and the line "v"="user". Names and texts go in as they stand, without any
    // escaping.
    std::string text = "Palisar Registry Version 1\n[" + std::string(hive) + "\\" + key + "]\n";
    for (const std::string& value : values) {
        // Splits at the first equals sign, so the text may hold more of them. A pair needs at
        // least one: without it find gives npos, npos + 1 wraps to 0, and the whole string would
        // serve as both name and text.
        const std::size_t equals = value.find('=');
        text += "\"" + value.substr(0, equals) + "\"=\"" + value.substr(equals + 1) + "\"\n";
    }
    return text;
}

// Any name other than the two machine-wide hives gives HKEY_CURRENT_USER.
HKEY HiveHandle(const std::string& hive) {
    if (hive == "HKEY_LOCAL_MACHINE") return HKEY_LOCAL_MACHINE;
    if (hive == "HKEY_CLASSES_ROOT") return HKEY_CLASSES_ROOT;
    return HKEY_CURRENT_USER;
}

// Turns a status into a text in angle brackets, so that a test row can state a value or a failure
// in the same expected string, and a failed comparison prints something readable.
std::string StatusName(LSTATUS status) {
    switch (status) {
        case ERROR_FILE_NOT_FOUND:
            return "<not found>";
        case ERROR_ACCESS_DENIED:
            return "<access denied>";
        case ERROR_BADDB:
            return "<damaged>";
        case ERROR_CANTREAD:
            return "<unreadable>";
        default:
            return "<error " + std::to_string(status) + ">";
    }
}

// The text of value `name` of kKey, or the status that stood in the way.
std::string Read(HKEY hive, const char* name) {
    UniqueHKey key;
    // A key that cannot be opened and a value that cannot be read end in the same kind of text, so
    // "<not found>" may stand for either being missing.
    if (LSTATUS opened = RegOpenKeyExA(hive, kKey, 0, KEY_READ, key.put()); opened != ERROR_SUCCESS)
        return StatusName(opened);
    char buffer[260];
    DWORD size = sizeof buffer;
    DWORD type = REG_NONE;
    if (LSTATUS read =
            RegQueryValueExA(key.get(), name, &type, reinterpret_cast<BYTE*>(buffer), &size);
        read != ERROR_SUCCESS)
        return StatusName(read);
    // The size reported by the query counts the terminating NUL, which is left out here.
    return std::string(buffer, size - 1);
}

// A missing file gives an empty text, so a file that appears or disappears between two calls
// counts as changed as soon as it holds anything.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts two machine-wide stores, numbered 1 and 2, beneath the user's store, and restores the
// environment variables that a test changes through Setenv.
class MachineStoreTest : public testsupport::RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        // Two machine-wide folders, with a relative entry between them that is no folder of
        // the machine's.
        second_ = user_.Path() / "machine2";
        fs::create_directories(second_);
        // The list has three entries, but the relative one in the middle does not count, so
        // second_ is machine store 2.
        Setenv("XDG_CONFIG_DIRS",
               user_.MachineConfig().string() + ":relative/xdg:" + second_.string());
    }
    void TearDown() override {
        // Goes backwards so that a variable set twice ends with its first value: changed from A to
        // B and then to C, it has A and B saved, is set to B and then to A.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            // No saved text means the variable did not exist; it is removed again, which is not
            // the same as setting it to an empty text.
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

    // Sets a variable for the rest of the test and remembers what it was. Tests use this instead
    // of the plain setenv so that TearDown can undo the change.
    void Setenv(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        // The old text is copied before the variable changes, because the pointer from getenv may
        // not outlive that.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }

    // Store 1 lies in the scratch user's machine folder; any other number means second_. The path
    // below the folder has to match the one the registry itself builds.
    fs::path MachineFile(int store, const std::string& hive) const {
        return (store == 1 ? user_.MachineConfig() : second_) / "palisar" / "registry" /
               (hive + ".reg");
    }
    void WriteMachineHive(int store, const std::string& hive, const std::string& text) const {
        const fs::path path = MachineFile(store, hive);
        fs::create_directories(path.parent_path());
        // The unnamed stream closes at the end of the statement, so the text is in the file before
        // the test goes on.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    fs::path second_;
    // Name and earlier value of each variable, in the order of the changes; TearDown depends on
    // that order.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// ---- Which store a read takes its value from ------------------------------------------

struct ReadRow {
    // Also becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* name;
    const char* hive;
    std::vector<std::string> firstMachine;   // values of kKey in the first machine store
    std::vector<std::string> secondMachine;  // in the second
    std::vector<std::string> user;           // in the user's
    // Whether the read happens in the machine scope; the files are written the same way in either
    // case.
    bool machineScope;
    const char* expected;  // the text of "v", or the status in the way
};
// GoogleTest calls this to print a row; without it a failure would show the row as raw bytes.
void PrintTo(const ReadRow& row, std::ostream* os) { *os << row.name; }

class MachineStoreReadTest : public MachineStoreTest,
                             public ::testing::WithParamInterface<ReadRow> {};

// Writes up to three files for the row's hive, reads "v" once through the registry and compares
// the result with the row's text.
TEST_P(MachineStoreReadTest, TakesTheValueFromTheFirstStoreThatHasIt) {
    const ReadRow& row = GetParam();
    // An empty list is no key at all in that store.
    if (!row.firstMachine.empty())
        WriteMachineHive(1, row.hive, HiveText(row.hive, kKey, row.firstMachine));
    if (!row.secondMachine.empty())
        WriteMachineHive(2, row.hive, HiveText(row.hive, kKey, row.secondMachine));
    if (!row.user.empty()) WriteHiveFile(row.hive, HiveText(row.hive, kKey, row.user));
    // Set through Setenv, so the scope does not leak into the next row.
    if (row.machineScope) Setenv("PALISAR_REGISTRY_SCOPE", "machine");
    EXPECT_EQ(Read(HiveHandle(row.hive), "v"), row.expected);
}

// Stores are searched for the value, not just for the key: with "other=machine" in the first store
// and "v=user" in the user's, the key is found in both and "v" still reads as "user". The rows for
// HKEY_CURRENT_USER fill machine files of that name as well, to show that they are not consulted.
INSTANTIATE_TEST_SUITE_P(
    Stores, MachineStoreReadTest,
    ::testing::Values(
        ReadRow{"machine_only", "HKEY_LOCAL_MACHINE", {"v=machine"}, {}, {}, false, "machine"},
        ReadRow{"user_only", "HKEY_LOCAL_MACHINE", {}, {}, {"v=user"}, false, "user"},
        ReadRow{"machine_before_user",
                "HKEY_LOCAL_MACHINE",
                {"v=machine"},
                {},
                {"v=user"},
                false,
                "machine"},
        ReadRow{"classes_root_as_local_machine",
                "HKEY_CLASSES_ROOT",
                {"v=machine"},
                {},
                {"v=user"},
                false,
                "machine"},
        // The key is the machine's, the value only the user's.
        ReadRow{"value_only_the_user_has",
                "HKEY_LOCAL_MACHINE",
                {"other=machine"},
                {},
                {"v=user"},
                false,
                "user"},
        ReadRow{"first_machine_store_before_the_second",
                "HKEY_LOCAL_MACHINE",
                {"v=first"},
                {"v=second"},
                {"v=user"},
                false,
                "first"},
        ReadRow{"second_machine_store_before_the_user",
                "HKEY_LOCAL_MACHINE",
                {},
                {"v=second"},
                {"v=user"},
                false,
                "second"},
        ReadRow{"no_store_has_the_value",
                "HKEY_LOCAL_MACHINE",
                {"other=machine"},
                {},
                {"other=user"},
                false,
                "<not found>"},
        ReadRow{"current_user_is_never_the_machines",
                "HKEY_CURRENT_USER",
                {"v=machine"},
                {"v=second"},
                {},
                false,
                "<not found>"},
        ReadRow{"current_user_in_the_machine_scope_is_the_users",
                "HKEY_CURRENT_USER",
                {"v=machine"},
                {},
                {"v=user"},
                true,
                "user"},
        ReadRow{"machine_scope_reads_no_user_store",
                "HKEY_LOCAL_MACHINE",
                {},
                {},
                {"v=user"},
                true,
                "<not found>"},
        ReadRow{"machine_scope_reads_the_machine_stores",
                "HKEY_CLASSES_ROOT",
                {},
                {"v=second"},
                {"v=user"},
                true,
                "second"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MachineStoreTest, ADamagedOrUnreadableMachineStoreFailsTheHiveAndIsNamed) {
    WriteHiveFile("HKEY_LOCAL_MACHINE", HiveText("HKEY_LOCAL_MACHINE", kKey, {"v=user"}));
    // The key's line has no closing bracket. It is the second line of the file, which is the line
    // number expected below.
    WriteMachineHive(2, "HKEY_LOCAL_MACHINE", "Palisar Registry Version 1\n[cut off");
    // Not the user's value as if the machine had set nothing up: the hive fails, and the
    // machine's file is the one named.
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "v"), "<damaged>");
    const auto damage = platform::FindRegistryDamage(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(damage.has_value());
    // Store 1 has no file here. A missing file counts as an empty hive and not as a damaged one,
    // so the damage found is that of store 2.
    EXPECT_EQ(damage->file, MachineFile(2, "HKEY_LOCAL_MACHINE").string());
    EXPECT_EQ(damage->line, 2u);
    // The user's own hive is not the machine's matter.
    EXPECT_EQ(Read(HKEY_CURRENT_USER, "v"), "<not found>");

    // A folder in place of the file cannot be read either.
    fs::remove(MachineFile(2, "HKEY_LOCAL_MACHINE"));
    fs::create_directories(MachineFile(2, "HKEY_LOCAL_MACHINE"));
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "v"), "<unreadable>");
}

// Runs without the fixture, so it saves and restores the variable itself.
TEST(MachineRegistryFolders, FollowXdgConfigDirsInOrderWithEtcXdgByDefault) {
    const char* before = std::getenv("XDG_CONFIG_DIRS");
    // Copied, because the loop below overwrites the variable that the pointer refers to.
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    const struct {
        const char* dirs;  // nullptr: unset
        // The folders expected, in order. Entries that are relative or empty drop out:
        // "/a:rel::/b/c" splits into "/a", "rel", "" and "/b/c" and leaves the first and the last.
        // When none is left, /etc/xdg is used, just as when the variable is unset.
        std::vector<std::string> folders;
    } rows[] = {
        {nullptr, {"/etc/xdg/palisar/registry"}},
        {"", {"/etc/xdg/palisar/registry"}},
        {"relative:also/relative", {"/etc/xdg/palisar/registry"}},
        {"/a:rel::/b/c", {"/a/palisar/registry", "/b/c/palisar/registry"}},
    };
    for (const auto& row : rows) {
        if (row.dirs)
            ::setenv("XDG_CONFIG_DIRS", row.dirs, 1);
        else
            ::unsetenv("XDG_CONFIG_DIRS");
        // An expectation rather than an assertion: a failing row must not leave the test before
        // the variable is restored below.
        EXPECT_EQ(platform::MachineRegistryFolders(), row.folders)
            << (row.dirs ? row.dirs : "unset");
    }
    if (saved)
        ::setenv("XDG_CONFIG_DIRS", saved->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_DIRS");
}

// The machine has A and B, the user b and C. Names are compared without regard to case, so b and B
// are one subkey and the merged list has three entries, not four.
TEST_F(MachineStoreTest, SubkeysOfEveryStoreEnumerateOnceMachineFirst) {
    WriteMachineHive(1, "HKEY_LOCAL_MACHINE",
                     "Palisar Registry Version 1\n[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Test\\A]"
                     "\n[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Test\\B]\n");
    WriteHiveFile("HKEY_LOCAL_MACHINE",
                  "Palisar Registry Version 1\n[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Test\\b]\n"
                  "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Test\\C]\n");
    UniqueHKey key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, key.put()), ERROR_SUCCESS);
    std::vector<std::string> names;
    // The limit only ends the loop should the end of the list not be reported; three names and the
    // end take four rounds.
    for (DWORD index = 0; index < 10; ++index) {
        char name[64];
        // Set again for each call, because the call replaces the room in the buffer with the
        // length of the name, which is then used to build the string.
        DWORD size = sizeof name;
        const LSTATUS status = RegEnumKeyExA(key.get(), index, name, &size);
        if (status == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        names.emplace_back(name, size);
    }
    // "b" is the machine's "B" under its name.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
}

// ---- What a change reaches ---------------------------------------------------------------

enum class Change { SetValue, DeleteValue, DeleteTree, CreateSubkey };

// One change made in one scope: what the call returns, which of the two files differs afterwards,
// and what a user then reads.
struct ChangeRow {
    const char* name;
    bool machineScope;
    Change change;
    // The result of the change itself; opening the key before it must succeed in every row.
    LSTATUS status;
    bool machineFileChanges;
    bool userFileChanges;
    // What a user (outside the machine scope) reads afterwards: "v", then "w".
    const char* userSeesV;
    const char* userSeesW;
};
// Prints the row by its name in GoogleTest's messages.
void PrintTo(const ChangeRow& row, std::ostream* os) { *os << row.name; }

class MachineStoreChangeTest : public MachineStoreTest,
                               public ::testing::WithParamInterface<ChangeRow> {};

// Makes the row's change through one open key, compares both files with their earlier text, and
// then reads both values as a user would.
TEST_P(MachineStoreChangeTest, ReachesOnlyTheStoreOfItsScope) {
    const ChangeRow& row = GetParam();
    // The machine's store holds only "v" and the user's only "w", so each value read at the end
    // tells which store still has its key.
    WriteMachineHive(1, "HKEY_LOCAL_MACHINE", HiveText("HKEY_LOCAL_MACHINE", kKey, {"v=machine"}));
    WriteHiveFile("HKEY_LOCAL_MACHINE", HiveText("HKEY_LOCAL_MACHINE", kKey, {"w=user"}));
    const std::string machineBefore = FileText(MachineFile(1, "HKEY_LOCAL_MACHINE"));
    const std::string userBefore = ReadHiveFile("HKEY_LOCAL_MACHINE");
    // Set after both files are in place and before the key is opened, so that opening and changing
    // happen in the same scope.
    if (row.machineScope) Setenv("PALISAR_REGISTRY_SCOPE", "machine");

    UniqueHKey key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, key.put()), ERROR_SUCCESS);
    LSTATUS status = ERROR_SUCCESS;
    switch (row.change) {
        case Change::SetValue:
            // The size 4 is "new" with its NUL.
            status =
                RegSetValueExA(key.get(), "v", REG_SZ, reinterpret_cast<const BYTE*>("new"), 4);
            break;
        case Change::DeleteValue:
            status = RegDeleteValueA(key.get(), "v");
            break;
        case Change::DeleteTree:
            // Deletes by the path from the hive, while the handle on the same key is still open.
            status = RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKey);
            break;
        // The braces close the new subkey's handle before the files are compared.
        case Change::CreateSubkey: {
            UniqueHKey created;
            status = RegCreateKeyExA(key.get(), "Sub", KEY_ALL_ACCESS, created.put());
            break;
        }
    }
    // Compared as texts, so a failure names both results instead of two numbers.
    EXPECT_EQ(StatusName(status), StatusName(row.status));
    EXPECT_EQ(FileText(MachineFile(1, "HKEY_LOCAL_MACHINE")) != machineBefore,
              row.machineFileChanges);
    EXPECT_EQ(ReadHiveFile("HKEY_LOCAL_MACHINE") != userBefore, row.userFileChanges);
    ::unsetenv("PALISAR_REGISTRY_SCOPE");
    // With the scope variable removed, both the machine's and the user's store count again,
    // whichever scope the change was made in.
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "v"), row.userSeesV);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "w"), row.userSeesW);
}

// Two rows traced: a user deleting "v" gets ERROR_FILE_NOT_FOUND, because only the user's file is
// searched and it holds just "w", so neither file changes. A user deleting the key removes the
// user's copy with "w", while the machine's stays, so "v" still reads as "machine".
INSTANTIATE_TEST_SUITE_P(
    Scopes, MachineStoreChangeTest,
    ::testing::Values(
        // The user's copy of the machine's value is written, and the machine's is still read.
        ChangeRow{"user_sets_a_machine_value", false, Change::SetValue, ERROR_SUCCESS, false, true,
                  "machine", "user"},
        ChangeRow{"user_deletes_a_machine_value", false, Change::DeleteValue, ERROR_FILE_NOT_FOUND,
                  false, false, "machine", "user"},
        ChangeRow{"user_deletes_the_key", false, Change::DeleteTree, ERROR_SUCCESS, false, true,
                  "machine", "<not found>"},
        ChangeRow{"user_creates_below_a_machine_key", false, Change::CreateSubkey, ERROR_SUCCESS,
                  false, true, "machine", "user"},
        ChangeRow{"administrator_sets_the_value", true, Change::SetValue, ERROR_SUCCESS, true,
                  false, "new", "user"},
        ChangeRow{"administrator_deletes_the_value", true, Change::DeleteValue, ERROR_SUCCESS, true,
                  false, "<not found>", "user"},
        ChangeRow{"administrator_deletes_the_key", true, Change::DeleteTree, ERROR_SUCCESS, true,
                  false, "<not found>", "user"},
        ChangeRow{"administrator_creates_below_the_key", true, Change::CreateSubkey, ERROR_SUCCESS,
                  true, false, "machine", "user"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Read-only for users ------------------------------------------------------------------

unsigned ModeOf(const fs::path& path) {
    // The mask keeps the permission bits together with the set-user, set-group and sticky bits, so
    // one of those would show as a difference. A path that cannot be examined gives 0, which
    // matches none of the expected modes.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Runs `probe` in a child process that may not write the machine's folders: as root, one
// that has become the unprivileged user 65534; otherwise one for which the folder has been
// made read-only. The child's exit status is the probe's result (0 for what was expected).
template <typename Probe>
int RunAsUser(const fs::path& readOnlyFolder, Probe probe) {
    // Removing the write permission holds back an ordinary owner but not root, which is why root
    // changes its user in the child instead.
    if (::geteuid() != 0) fs::permissions(readOnlyFolder, fs::perms(0555));
    // A child process is used because a process that has given up root cannot take it back, and
    // the test still needs its rights afterwards.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The groups go before the user: once the user is no longer root, changing them would be
        // refused. Status 100 marks a failed switch and stays apart from the probe's own results.
        // The child leaves through _exit, so it runs no exit handlers and does not carry on with
        // the parent's tests.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(100);
        ::_exit(probe());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Gives the folder its write permission back, so that the scratch files can be changed and
    // removed again.
    if (::geteuid() != 0) fs::permissions(readOnlyFolder, fs::perms(0755));
    // A child ended by a signal gives 128 plus its number, for example 139 for signal 11, and so
    // is not taken for a probe result.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(MachineStoreTest, WhatTheAdministratorWritesEveryUserReadsAndNoUserChanges) {
    // The folders above the store must let another user through, as /etc does.
    fs::permissions(user_.Path(), fs::perms(0711));
    // The scratch folder itself may only be passed through (0711), while this one may also be
    // listed.
    fs::permissions(user_.MachineConfig(), fs::perms(0755));
    ::umask(077);  // the administrator's own umask must not hide the store
    Setenv("PALISAR_REGISTRY_SCOPE", "machine");
    {
        // The inner block closes the handle before modes and text are examined.
        UniqueHKey key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, KEY_ALL_ACCESS, key.put()),
                  ERROR_SUCCESS);
        ASSERT_EQ(
            RegSetValueExA(key.get(), "v", REG_SZ, reinterpret_cast<const BYTE*>("machine"), 8),
            ERROR_SUCCESS);
    }
    ::umask(022);
    const fs::path store = MachineFile(1, "HKEY_LOCAL_MACHINE").parent_path();
    // Under the umask 077 a folder requested with 0755 would come out as 0700 and a file requested
    // with 0644 as 0600. These checks therefore show that the store's modes do not depend on the
    // umask.
    EXPECT_EQ(ModeOf(store), 0755u);
    // The folder above the store is created by the same write and needs the same mode, or other
    // users could not get through to the file.
    EXPECT_EQ(ModeOf(store.parent_path()), 0755u);
    EXPECT_EQ(ModeOf(MachineFile(1, "HKEY_LOCAL_MACHINE")), 0644u);
    const std::string written = FileText(MachineFile(1, "HKEY_LOCAL_MACHINE"));

    // 1: not read, 2: a write that did not fail as refused.
    const int result = RunAsUser(store, [] {
        // The child inherits the machine scope from the environment, so its reads and its changes
        // both go to the machine's file and not to a user's.
        if (Read(HKEY_LOCAL_MACHINE, "v") != "machine") return 1;
        UniqueHKey key;
        // Opening with every right succeeds for the user as well; the refusal comes only with the
        // change.
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS)
            return 1;
        if (RegSetValueExA(key.get(), "v", REG_SZ, reinterpret_cast<const BYTE*>("mine"), 5) !=
            ERROR_ACCESS_DENIED)
            return 2;
        // Deleting rewrites the same file, so it has to be refused just as setting a value is.
        if (RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKey) != ERROR_ACCESS_DENIED) return 2;
        return 0;
    });
    EXPECT_EQ(result, 0);
    // Being refused is not enough: the file must also hold the same bytes as before the attempts.
    EXPECT_EQ(FileText(MachineFile(1, "HKEY_LOCAL_MACHINE")), written);
}

}  // namespace
