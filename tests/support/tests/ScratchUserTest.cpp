// The scratch user environment points every per-user folder at its own private folders and
// gives the process its old environment back, and the scratch folder leaves nothing behind.
#include "testsupport/ScratchUser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;
using testsupport::ScratchUser;

// Keeps an unset variable (nullopt) apart from one set to an empty string, which the restoring
// tests depend on.
std::optional<std::string> Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    // The mask drops the file type: a folder's 040700 becomes 0700. If stat failed, the zeroed
    // struct gives 0.
    return info.st_mode & 0777;
}

TEST(ScratchFolder, IsPrivateAndRemovedWithItsContent) {
    // Declared outside the block, so the path can still be checked after the folder's destructor
    // has run.
    fs::path kept;
    {
        ScratchFolder folder("palisar-support-test");
        ASSERT_TRUE(folder.Ok());
        kept = folder.Path();
        EXPECT_EQ(ModeOf(kept), 0700u);
        EXPECT_NE(kept.filename().string().find("palisar-support-test-"), std::string::npos);
        // The length of 3 is needed because a plain C string would end at the NUL. It shows that
        // contents are written and read as bytes, and that missing parent folders are made.
        const std::string file = folder.WriteFile("nested/deeper/file.txt", std::string("a\0b", 3));
        EXPECT_EQ(file, folder.PathOf("nested/deeper/file.txt"));
        EXPECT_EQ(folder.ReadFile("nested/deeper/file.txt"), std::string("a\0b", 3));
        EXPECT_EQ(folder.ReadFile("missing"), "");
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(ScratchFolder, IsRemovedAlsoWhenATestTookTheWriteRightAway) {
    fs::path kept;
    {
        ScratchFolder folder("palisar-support-test");
        ASSERT_TRUE(folder.Ok());
        kept = folder.Path();
        ASSERT_NE(folder.WriteFile("locked/inner/file.txt", "x"), "");
        // Rights go from the innermost folder outwards, because once `locked` has none, nothing
        // below it can be reached. The destructor has to work in the opposite direction.
        fs::permissions(kept / "locked" / "inner", fs::perms::owner_read | fs::perms::owner_exec);
        fs::permissions(kept / "locked", fs::perms::none);
        // Without the write right here, even the entry `locked` could not be removed from the top
        // folder.
        fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(ScratchFolder, TwoAtOnceNeverShare) {
    // Both have the same default prefix and live at the same time, so only the generated part of
    // the name can tell them apart.
    ScratchFolder a;
    ScratchFolder b;
    ASSERT_TRUE(a.Ok() && b.Ok());
    EXPECT_NE(a.Path(), b.Path());
}

TEST(ScratchUser, PointsEveryUserFolderIntoItsOwnPrivateFolders) {
    ScratchUser user;
    ASSERT_TRUE(user.Ok());
    const std::pair<const char*, fs::path> expected[] = {
        {"HOME", user.Home()},
        {"XDG_CONFIG_HOME", user.ConfigHome()},
        {"XDG_CONFIG_DIRS", user.MachineConfig()},
        {"XDG_DATA_HOME", user.DataHome()},
        {"XDG_CACHE_HOME", user.CacheHome()},
        {"XDG_RUNTIME_DIR", user.RuntimeDir()},
        {"TMPDIR", user.TempDir()},
    };
    for (const auto& [variable, path] : expected) {
        EXPECT_EQ(Env(variable), path.string()) << variable;
        // Each folder lies directly in the scratch folder, so removing that one folder takes them
        // all along.
        EXPECT_EQ(path.parent_path(), user.Path()) << variable;
        EXPECT_TRUE(fs::is_directory(path)) << variable;
        EXPECT_EQ(ModeOf(path), 0700u) << variable;
    }
}

TEST(ScratchUser, GivesTheOldEnvironmentBackAndRemovesItsFolder) {
    // One variable set and one unset beforehand cover both ways of restoring: writing the old
    // value back and removing the variable again.
    setenv("XDG_CONFIG_HOME", "/somewhere/before", 1);
    unsetenv("XDG_DATA_HOME");
    // HOME is taken as the test finds it, set or not, and must compare equal afterwards.
    const std::optional<std::string> home = Env("HOME");
    fs::path used;
    {
        ScratchUser user;
        ASSERT_TRUE(user.Ok());
        used = user.Path();
        // Makes sure the variables really changed inside the block; otherwise the checks after it
        // would pass without any restoring.
        EXPECT_NE(Env("XDG_CONFIG_HOME"), "/somewhere/before");
        EXPECT_TRUE(Env("XDG_DATA_HOME").has_value());
    }
    EXPECT_EQ(Env("XDG_CONFIG_HOME"), "/somewhere/before");
    EXPECT_FALSE(Env("XDG_DATA_HOME").has_value());
    EXPECT_EQ(Env("HOME"), home);
    EXPECT_FALSE(fs::exists(used));
}

TEST(ScratchUser, FilesBesideTheUserFolders) {
    ScratchUser user;
    ASSERT_TRUE(user.Ok());
    const std::string path = user.WriteFile("document.xml", "<Palisar/>");
    // The file lands next to the per-user folders and not inside one, so it cannot be mistaken for
    // a file that the code under test put there.
    EXPECT_EQ(fs::path(path).parent_path(), user.Path());
    EXPECT_EQ(user.ReadFile("document.xml"), "<Palisar/>");
}

}  // namespace
