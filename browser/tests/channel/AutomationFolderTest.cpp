// The automation folder as two users meet it: another user who makes /tmp/palisar-<uid>
// first must not get the user's automation sockets; the browser and its clients go to the
// user's private fallback folder instead (platform/RuntimeFolder.h has every case, for
// the named events). Runs as root (as CI does), which makes the other user's folder, and
// looks as nobody in a child process that gives root up.
#include "browser/AutomationProtocol.h"

#include "testsupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kUser = 65534;   // nobody
constexpr uid_t kOther = 65533;  // another user

void MakeFolder(const fs::path& folder, mode_t mode, uid_t owner) {
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0) << folder;
    ASSERT_EQ(::chown(folder.c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
}

TEST(AutomationFolderTest, ATmpFolderAnotherUserMadeFirstIsPassedOver) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's folder";
    const testsupport::ScratchFolder scratch("palisar-automation-folder");
    ASSERT_TRUE(scratch.Ok());
    ASSERT_EQ(::chmod(scratch.Path().c_str(), 0755), 0);
    const fs::path tmp = scratch.Path() / "tmp";
    const fs::path home = scratch.Path() / "home";
    MakeFolder(tmp, 01777, 0);
    MakeFolder(home, 0700, kUser);
    const fs::path theirs = tmp / ("palisar-" + std::to_string(kUser));
    MakeFolder(theirs, 0755, kOther);
    const fs::path expected = home / ".cache/palisar/runtime/palisar-automation";

    const auto look = [&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0) {
            std::_Exit(2);
        }
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("XDG_CACHE_HOME");
        ::setenv("TMPDIR", tmp.c_str(), 1);
        ::setenv("HOME", home.c_str(), 1);
        const QString folder = browser::automation::PrivateFolder();
        const bool ok = QFile::encodeName(folder).toStdString() == expected.string() &&
                        browser::automation::IsPrivateFolder(folder) &&
                        !browser::automation::IsPrivateFolder(QFile::decodeName(theirs.c_str()));
        if (!ok) std::fprintf(stderr, "folder: %s\n", qPrintable(folder));
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(look(), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fs::is_empty(theirs)) << "nothing of the user's went into the other's folder";
    struct stat info {};
    ASSERT_EQ(::stat(expected.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kUser);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

}  // namespace
