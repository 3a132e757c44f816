// A save follows a symbolic link only where the kernel's protected_symlinks rule would
// (AtomicFile.h): another user's link in a sticky folder anyone may write to (/tmp) must
// not make the save replace the file it points to, whoever saves, root included. The cases
// need two users: the test runs as root (as CI does), plants links owned by the users it
// names and saves either as root or, in a child process that gives root up, as nobody.
#include "platform/XmlDocument.h"
#include "testsupport/ScratchFolder.h"

#include "TestDocuments.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kRoot = 0;
constexpr uid_t kNobody = 65534;
constexpr uid_t kOther = 65533;  // a third user: no account needed to own a file

enum class Folder {
    StickyWritableByAll,     // as /tmp: 1777, root's
    StickyNotWritableByAll,  // 1775, root's
    WritableByAllNotSticky,  // 0777, root's
    AnotherUsers,            // 0755, the other user's
};
enum class Owner { Saver, Other, FolderOwner };
enum class Way {
    Direct,         // FOLDER/link.xml -> MINE/target.xml, saved as FOLDER/link.xml
    Chain,          // MINE/first.xml -> FOLDER/link.xml -> MINE/target.xml
    FolderOnTheWay  // FOLDER/dir -> MINE, saved as FOLDER/dir/target.xml
};

struct LinkCase {
    const char* name;
    Folder folder;  // where the link lies
    Owner owner;    // of the link
    uid_t saver;
    Way way;
    bool followed;
    friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
};

const LinkCase kLinkCases[] = {
    {"OwnLinkInTmp", Folder::StickyWritableByAll, Owner::Saver, kNobody, Way::Direct, true},
    {"AnotherUsersLinkInTmp", Folder::StickyWritableByAll, Owner::Other, kNobody, Way::Direct,
     false},
    // The attack: a user plants shared.xml -> a file of root's, and root saves.
    {"RootSavingThroughAUsersLinkInTmp", Folder::StickyWritableByAll, Owner::Other, kRoot,
     Way::Direct, false},
    {"FolderOwnersLinkInTmp", Folder::StickyWritableByAll, Owner::FolderOwner, kNobody, Way::Direct,
     true},
    {"AnotherUsersLinkInAStickyFolderNotWritableByAll", Folder::StickyNotWritableByAll,
     Owner::Other, kNobody, Way::Direct, true},
    {"AnotherUsersLinkInAFolderWritableByAllNotSticky", Folder::WritableByAllNotSticky,
     Owner::Other, kNobody, Way::Direct, true},
    {"AnotherUsersLinkInTheirOwnFolder", Folder::AnotherUsers, Owner::Other, kNobody, Way::Direct,
     true},
    {"OwnLinkLeadingToAnotherUsersLinkInTmp", Folder::StickyWritableByAll, Owner::Other, kNobody,
     Way::Chain, false},
    {"OwnLinkLeadingToOwnLinkInTmp", Folder::StickyWritableByAll, Owner::Saver, kNobody, Way::Chain,
     true},
    {"AnotherUsersFolderLinkInTmpOnTheWay", Folder::StickyWritableByAll, Owner::Other, kNobody,
     Way::FolderOnTheWay, false},
    {"OwnFolderLinkInTmpOnTheWay", Folder::StickyWritableByAll, Owner::Saver, kNobody,
     Way::FolderOnTheWay, true},
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class XmlSaveLinksTest : public ::testing::TestWithParam<LinkCase> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to give links to other users";
        ASSERT_TRUE(scratch_.Ok());
        ASSERT_EQ(::chmod(scratch_.Path().c_str(), 0755), 0);
    }

    // A folder of the given mode and owner.
    fs::path MakeFolder(const std::string& name, mode_t mode, uid_t owner) const {
        const fs::path folder = scratch_.Path() / name;
        EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0);
        EXPECT_EQ(::chown(folder.c_str(), owner, owner), 0);
        EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
        return folder;
    }
    static void MakeLink(const fs::path& target, const fs::path& link, uid_t owner) {
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
        ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
    }

    testsupport::ScratchFolder scratch_{"palisar-links"};
};

TEST_P(XmlSaveLinksTest, FollowsALinkOnlyWhereTheKernelRuleWould) {
    const LinkCase& c = GetParam();
    const fs::path mine = MakeFolder("mine", 0755, c.saver);
    const fs::path target = mine / "target.xml";
    std::ofstream(target) << "old";
    ASSERT_EQ(::chown(target.c_str(), c.saver, c.saver), 0);

    fs::path folder;
    switch (c.folder) {
        case Folder::StickyWritableByAll:
            folder = MakeFolder("shared", 01777, kRoot);
            break;
        case Folder::StickyNotWritableByAll:
            folder = MakeFolder("group", 01775, kRoot);
            break;
        case Folder::WritableByAllNotSticky:
            folder = MakeFolder("open", 0777, kRoot);
            break;
        case Folder::AnotherUsers:
            folder = MakeFolder("theirs", 0755, kOther);
            break;
    }
    const uid_t owner = c.owner == Owner::Saver ? c.saver
                        : c.owner == Owner::Other
                            ? kOther
                            : (c.folder == Folder::AnotherUsers ? kOther : kRoot);
    fs::path saved;
    fs::path link;
    switch (c.way) {
        case Way::Direct:
            link = folder / "link.xml";
            MakeLink(target, link, owner);
            saved = link;
            break;
        case Way::Chain:
            link = folder / "link.xml";
            MakeLink(target, link, owner);
            saved = mine / "first.xml";
            MakeLink(link, saved, c.saver);
            break;
        case Way::FolderOnTheWay:
            link = folder / "dir";
            MakeLink(mine, link, owner);
            saved = link / "target.xml";
            break;
    }

    const std::string expectedRefusal = saved.string() + ": not following " + link.string() +
                                        ": a link of another user in " + folder.string() +
                                        ", a sticky folder anyone may write to";
    const auto save = [&] {
        if (c.saver != kRoot &&
            (::setgroups(0, nullptr) != 0 || ::setgid(c.saver) != 0 || ::setuid(c.saver) != 0)) {
            std::fputs("cannot give root up\n", stderr);
            std::_Exit(2);
        }
        XmlDocument doc;
        if (!doc.LoadXml(testsupport::kDefaultDocument)) std::_Exit(3);
        const Result<void> result = doc.Save(saved.string());
        const std::string written = ReadFile(target);
        bool ok;
        if (c.followed) {
            ok = result && written == testsupport::kDeclaration + testsupport::kDefaultDocument;
        } else {
            ok = !result && result.error().Kind() == ErrorKind::Refused &&
                 result.error().Message() == expectedRefusal && written == "old";
        }
        if (!ok) {
            std::fprintf(stderr, "saved: %s; file now: %.40s\n",
                         result ? "yes" : result.error().Message().c_str(), written.c_str());
        }
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(save(), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
    // No temporary file is left beside the target, whatever the outcome.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(mine)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, c.way == Way::Chain ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlSaveLinksTest, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
