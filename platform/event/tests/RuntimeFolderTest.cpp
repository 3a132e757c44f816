// The private runtime folder (RuntimeFolder.h) as two users meet it: another user who makes
// /tmp/palisar-<uid> first, or a runtime folder others may enter, must not take the user's
// reload signals; the user's programs go to a private folder instead and still meet there.
// The cases run as root (as CI does), which prepares the folders of both users, then give
// root up in a child process and look as nobody.
#include "platform/NamedEvent.h"
#include "platform/RuntimeFolder.h"
#include "testsupport/ScratchFolder.h"
#include "testsupport/ScratchUserFixture.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::NamedEvent;

constexpr uid_t kRoot = 0;
constexpr uid_t kUser = 65534;   // nobody, whose folder is looked for
// Needs no account of its own, since chown takes any numeric id.
constexpr uid_t kOther = 65533;  // another user
constexpr const char* kName = "REREAD_PALISAR_CONFIG";

// What XDG_RUNTIME_DIR points to in the child; Unset removes the variable.
enum class Runtime { Unset, Private, OpenToOthers, AnotherUsers, ALink };
// What already stands at palisar-<uid> inside the folder that TMPDIR names.
enum class Tmp { Missing, MadeByAnotherUser, AnotherUsersLink, OwnOpenToOthers };
// The base folder expected to win. The cases expect the runtime folder first, then the one under
// TMPDIR, then the cache, and None when all of them fail.
enum class Chosen { Runtime, Tmp, Cache, None };

struct FolderCase {
    const char* name;
    Runtime runtime;
    Tmp tmp;
    bool home;  // HOME set, so that a cache folder can be had
    Chosen chosen;
    friend void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }
};

// The two folders that are open to others end differently: a runtime folder with mode 0755 is
// passed over and left alone, while the user's own folder under TMPDIR with the same mode is still
// chosen and must end up as 0700.
const FolderCase kFolderCases[] = {
    {"TheUsersRuntimeFolder", Runtime::Private, Tmp::Missing, true, Chosen::Runtime},
    {"NoRuntimeFolder", Runtime::Unset, Tmp::Missing, true, Chosen::Tmp},
    {"RuntimeFolderOpenToOthers", Runtime::OpenToOthers, Tmp::Missing, true, Chosen::Tmp},
    {"AnotherUsersRuntimeFolder", Runtime::AnotherUsers, Tmp::Missing, true, Chosen::Tmp},
    {"RuntimeFolderALink", Runtime::ALink, Tmp::Missing, true, Chosen::Tmp},
    // The attack: another user makes /tmp/palisar-<uid> first (mode 0755).
    {"TmpFolderMadeFirstByAnotherUser", Runtime::Unset, Tmp::MadeByAnotherUser, true,
     Chosen::Cache},
    {"TmpFolderAnotherUsersLink", Runtime::Unset, Tmp::AnotherUsersLink, true, Chosen::Cache},
    {"OwnTmpFolderOpenToOthers", Runtime::Unset, Tmp::OwnOpenToOthers, true, Chosen::Tmp},
    {"NothingPrivate", Runtime::OpenToOthers, Tmp::MadeByAnotherUser, false, Chosen::None},
};

// lstat looks at a link itself, not at its target. A missing path gives 0, which matches none of
// the modes expected below.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}
uid_t OwnerOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

class RuntimeFolderTest : public ::testing::TestWithParam<FolderCase> {
protected:
    // Giving folders to other users takes root. After a skip here GoogleTest does not run the test
    // body.
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's folders";
        ASSERT_TRUE(scratch_.Ok());
        // The child looks as nobody and must be able to pass through this folder to reach the ones
        // beneath it.
        ASSERT_EQ(::chmod(scratch_.Path().c_str(), 0755), 0);
    }
    // The mode is set by chmod because mkdir's own is cut by the umask: with 022, a wanted 0777
    // would become 0755.
    fs::path MakeFolder(const fs::path& folder, mode_t mode, uid_t owner) const {
        EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0) << folder;
        EXPECT_EQ(::chown(folder.c_str(), owner, owner), 0);
        EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
        return folder;
    }

    testsupport::ScratchFolder scratch_{"palisar-runtime"};
};

TEST_P(RuntimeFolderTest, TheUsersProgramsMeetInAFolderNoOtherUserCanReach) {
    const FolderCase& c = GetParam();
    const fs::path top = scratch_.Path();
    // The sticky bit makes this behave like /tmp: anyone may add an entry, but the user cannot
    // delete or rename one that belongs to somebody else.
    const fs::path tmp = MakeFolder(top / "tmp", 01777, kRoot);
    const fs::path home = MakeFolder(top / "home", 0700, kUser);
    fs::path runtime;
    switch (c.runtime) {
        case Runtime::Unset:
            break;
        case Runtime::Private:
            runtime = MakeFolder(top / "runtime", 0700, kUser);
            break;
        case Runtime::OpenToOthers:
            runtime = MakeFolder(top / "runtime", 0755, kUser);
            break;
        case Runtime::AnotherUsers:
            runtime = MakeFolder(top / "runtime", 0700, kOther);
            break;
        case Runtime::ALink:
            // The target is private and the link is given to the user too, so the only thing left
            // to refuse is that the path is a link.
            MakeFolder(top / "real-runtime", 0700, kUser);
            runtime = top / "runtime";
            ASSERT_EQ(::symlink((top / "real-runtime").c_str(), runtime.c_str()), 0);
            ASSERT_EQ(::lchown(runtime.c_str(), kUser, kUser), 0);
            break;
    }
    // For this user the name is palisar-65534, the uid the child has after it gives up root.
    const fs::path tmpFolder = tmp / ("palisar-" + std::to_string(kUser));
    switch (c.tmp) {
        case Tmp::Missing:
            break;
        case Tmp::MadeByAnotherUser:
            MakeFolder(tmpFolder, 0755, kOther);
            break;
        case Tmp::AnotherUsersLink:
            // Open to everyone, so following the link would succeed and leave files here; the
            // later check that it is empty would show that.
            MakeFolder(top / "theirs", 0777, kOther);
            ASSERT_EQ(::symlink((top / "theirs").c_str(), tmpFolder.c_str()), 0);
            // lchown changes the owner of the link itself, where chown would change its target.
            ASSERT_EQ(::lchown(tmpFolder.c_str(), kOther, kOther), 0);
            break;
        case Tmp::OwnOpenToOthers:
            MakeFolder(tmpFolder, 0755, kUser);
            break;
    }
    fs::path expected;
    switch (c.chosen) {
        case Chosen::Runtime:
            expected = runtime / "palisar-events";
            break;
        case Chosen::Tmp:
            expected = tmpFolder / "palisar-events";
            break;
        case Chosen::Cache:
            // With XDG_CACHE_HOME unset in the child, the cache folder is found through HOME.
            expected = home / ".cache/palisar/runtime/palisar-events";
            break;
        case Chosen::None:
            break;
    }

    // Runs in a child process only and ends in _Exit on every path: 0 when the case holds, 1 when
    // it does not, 2 when root could not be given up.
    const auto look = [&] {
        // The order matters: once setuid has dropped root, the process may no longer change its
        // groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0) {
            // _Exit runs no destructors or exit handlers, so the child does not tear down the
            // fixture whose folders the parent still has to look at.
            std::_Exit(2);
        }
        if (runtime.empty()) {
            ::unsetenv("XDG_RUNTIME_DIR");
        } else {
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        }
        ::setenv("TMPDIR", tmp.c_str(), 1);
        ::unsetenv("XDG_CACHE_HOME");
        if (c.home) {
            ::setenv("HOME", home.c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
        const platform::Result<std::string> folder =
            platform::PrivateRuntimeFolder("palisar-events");
        // The waiter is opened before the signal, so that the event has a holder for Signal to
        // reach.
        auto waiter = NamedEvent::CreateOrOpen(kName);
        const platform::Result<bool> signalled = NamedEvent::Signal(kName);
        // All three calls must fail, and the error must begin with this text: find returns 0 only
        // for a match at the very start.
        if (c.chosen == Chosen::None) {
            const bool ok = !folder && waiter == nullptr && !signalled &&
                            signalled.error().Message().find("no private runtime folder") == 0;
            if (!ok) std::fprintf(stderr, "found a folder: %s\n", folder ? folder->c_str() : "");
            std::_Exit(ok ? 0 : 1);
        }
        if (!folder || *folder != expected.string()) {
            std::fprintf(stderr, "folder: %s\n",
                         folder ? folder->c_str() : folder.error().Message().c_str());
            std::_Exit(1);
        }
        // A save reaches the filter of the same user, there.
        const bool reached = waiter && signalled && *signalled &&
                             waiter->WaitFor(0ms) == NamedEvent::WaitResult::Signalled;
        std::_Exit(reached ? 0 : 1);
    };
    // The statement runs in a child process, so the lost root rights and the changed environment
    // do not touch this one, which needs root for the checks below and for later cases.
    EXPECT_EXIT(look(), ::testing::ExitedWithCode(0), "");

    if (c.chosen != Chosen::None) {
        EXPECT_EQ(OwnerOf(expected), kUser);
        EXPECT_EQ(ModeOf(expected), 0700u);
        // For OwnOpenToOthers this folder was made with 0755, so 0700 here shows that its rights
        // were taken back.
        EXPECT_EQ(ModeOf(expected.parent_path()), 0700u) << "the base it lies in";
    }
    // What another user made is never used and never changed.
    if (c.runtime == Runtime::OpenToOthers) {
        EXPECT_EQ(ModeOf(runtime), 0755u);
    }
    if (c.tmp == Tmp::MadeByAnotherUser) {
        // Owner, mode and emptiness together show that the folder was neither taken over,
        // tightened nor written to.
        EXPECT_EQ(OwnerOf(tmpFolder), kOther);
        EXPECT_EQ(ModeOf(tmpFolder), 0755u);
        EXPECT_TRUE(fs::is_empty(tmpFolder));
    }
    if (c.tmp == Tmp::AnotherUsersLink) {
        EXPECT_TRUE(fs::is_symlink(tmpFolder));
        EXPECT_TRUE(fs::is_empty(top / "theirs"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RuntimeFolderTest, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without root: nothing private to be had fails loudly, and a save says so instead of
// seeming to reach browsers.
using RuntimeFolderSingleUserTest = testsupport::ScratchUserFixture;

TEST_F(RuntimeFolderSingleUserTest, NoPrivateFolderFailsWithTheCauses) {
    ASSERT_EQ(::chmod(user_.RuntimeDir().c_str(), 0755), 0);
    const std::string tmp = user_.TempDir().string();
    // No folder can be made where a file of that name stands.
    user_.WriteFile("tmp/palisar-" + std::to_string(::geteuid()), "a file");
    const char* home = std::getenv("HOME");
    // Copied now, because the pointer from getenv may no longer be valid once the variable is
    // removed.
    const std::string savedHome = home ? home : "";
    ::unsetenv("HOME");
    ::unsetenv("XDG_CACHE_HOME");
    // All results are gathered before the environment is put back and asserted only after that. A
    // failing ASSERT returns at once and would otherwise leave HOME unset for the tests that
    // follow.
    const platform::Result<std::string> folder = platform::PrivateRuntimeFolder("palisar-events");
    const auto waiter = NamedEvent::CreateOrOpen(kName);
    const platform::Result<bool> signalled = NamedEvent::Signal(kName);
    ::setenv("HOME", savedHome.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", user_.CacheHome().c_str(), 1);
    ASSERT_FALSE(folder);
    // The causes stand in the order the folders were tried, parted by semicolons. The cache adds
    // none here, as both HOME and XDG_CACHE_HOME were unset.
    EXPECT_EQ(folder.error().Message(),
              "no private runtime folder: " + user_.RuntimeDir().string() +
                  ": open to others (mode 0755); " + tmp + "/palisar-" +
                  std::to_string(::geteuid()) + ": a link or no folder");
    // CreateOrOpen shows the failure only as a null pointer; Signal carries the same message as
    // the folder lookup.
    EXPECT_EQ(waiter, nullptr);
    ASSERT_FALSE(signalled);
    EXPECT_EQ(signalled.error().Message(), folder.error().Message());
    EXPECT_EQ(ModeOf(user_.RuntimeDir()), 0755u) << "left as it was";
}

}  // namespace
