/*
 * Checks what saving a document does to the target file, to the folder around it and to the error
 * reported. The fixture gives each test a scratch folder and a document loaded with the default
 * text; a test saves and then looks at bytes, permissions and folder entries through the file
 * system. Comparing the whole folder listing is what exposes a temporary file left behind. Umask,
 * file size limit and signal handling belong to the whole process, so tests that change them put
 * them back before asserting. Permission checks run in a child process without root, because root
 * passes them regardless.
 */
#include "platform/XmlDocument.h"
#include "testsupport/ScratchFolder.h"

#include "TestDocuments.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::kDeclaration;
using testsupport::kDefaultDocument;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so compare with non-empty text to prove that it exists.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class XmlSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.Ok());
        dir_ = scratch_.Path();
        ASSERT_TRUE(doc_.LoadXml(kDefaultDocument));
    }
    // Hidden files are listed too, which matters because the temporary files of a save start with
    // a dot. A set makes the comparison independent of directory order.
    std::set<std::string> Entries(const fs::path& folder) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    // Follows links, and keeps the setuid, setgid and sticky bits beside the permissions. A failed
    // stat gives 0, which looks the same as a file of mode 0000.
    static mode_t ModeOf(const fs::path& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }

    testsupport::ScratchFolder scratch_{"palisar-save"};
    fs::path dir_;
    XmlDocument doc_;
};

TEST_F(XmlSaveTest, WritesTheWholeDocumentAndNothingElse) {
    const fs::path target = dir_ / "config.xml";
    ASSERT_TRUE(doc_.Save(target.string()));
    EXPECT_EQ(ReadFile(target), kDeclaration + kDefaultDocument);
    EXPECT_EQ(Entries(dir_), (std::set<std::string>{"config.xml"}));

    // Saving again over the file replaces it whole.
    ASSERT_TRUE(doc_.SetInt(doc_.SelectSingleNode("Palisar/general/mode"), 1));
    ASSERT_TRUE(doc_.Save(target.string()));
    EXPECT_NE(ReadFile(target).find("<mode>1</mode>"), std::string::npos);
    EXPECT_EQ(Entries(dir_), (std::set<std::string>{"config.xml"}));
}

TEST_F(XmlSaveTest, NonAsciiSurvivesSaveAndLoad) {
    // The literal is split because "e" is a hex digit and would otherwise be read as part of the
    // escape \x9F. The text holds UTF-8 sequences of two, three and four bytes.
    const std::string text =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";
    // Used as an element name, so names as well as text must survive the round trip.
    const std::string site = "m\xC3\xBCnchen.de";
    ASSERT_TRUE(doc_.SetText(doc_.SelectSingleNode("Palisar/general/password/text"), text));
    ASSERT_TRUE(
        doc_.AppendChild(doc_.SelectSingleNode("Palisar/sites/Allowed"), doc_.CreateElement(site)));
    const fs::path target = dir_ / "unicode.xml";
    ASSERT_TRUE(doc_.Save(target.string()));
    const std::string bytes = ReadFile(target);
    EXPECT_NE(bytes.find(text), std::string::npos);  // raw UTF-8, not character references
    EXPECT_EQ(bytes.find('\r'), std::string::npos);

    XmlDocument loaded;
    ASSERT_TRUE(loaded.Load(target.string()));
    EXPECT_EQ(loaded.SelectSingleNode("Palisar/general/password/text").Text(), text);
    EXPECT_EQ(loaded.SelectSingleNode("Palisar/sites/Allowed").FirstChild().Name(), site);
    EXPECT_EQ(loaded.ToString(), doc_.ToString());
}

TEST_F(XmlSaveTest, NewFileGetsDefaultModeLessUmask) {
    // The umask clears bits: 0666 less 027 leaves 0640.
    const mode_t old = ::umask(027);
    // The outcome is held in a bool so that the umask is restored before an assertion can leave
    // the test.
    const bool saved = static_cast<bool>(doc_.Save((dir_ / "new.xml").string()));
    ::umask(old);
    ASSERT_TRUE(saved);
    EXPECT_EQ(ModeOf(dir_ / "new.xml"), 0640u);
}

TEST_F(XmlSaveTest, NewFileGetsTheModeAskedForLessUmask) {
    // A umask can take bits away but not add them: 0600 stays 0600 under 022, while 0666 becomes
    // 0644 under 022 and 0664 under 002.
    const struct {
        unsigned asked;
        mode_t umask;
        mode_t made;
    } cases[] = {{0600, 022, 0600}, {0600, 077, 0600}, {0666, 022, 0644}, {0666, 002, 0664}};
    int n = 0;
    for (const auto& c : cases) {
        // Each case needs a fresh name, since a file already there would keep its own mode and
        // hide the one asked for.
        const fs::path target = dir_ / ("new" + std::to_string(n++) + ".xml");
        XmlDocument::SaveOptions options;
        options.newFileMode = c.asked;
        const mode_t old = ::umask(c.umask);
        const bool saved = static_cast<bool>(doc_.Save(target.string(), options));
        ::umask(old);
        ASSERT_TRUE(saved);
        EXPECT_EQ(ModeOf(target), c.made) << std::oct << c.asked << " less " << c.umask;
        // Saved again, the file keeps the mode it has, whatever is asked for new ones.
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        // 0640 differs from each mode in the table, so a save that applied the new-file mode again
        // would be noticed.
        ASSERT_TRUE(doc_.Save(target.string(), options));
        EXPECT_EQ(ModeOf(target), 0640u);
    }
}

// The size bound: a text of exactly maxBytes is written, one byte more is not, and the
// file there stays as it was.
TEST_F(XmlSaveTest, DocumentLargerThanTheBoundIsNotWritten) {
    const fs::path target = dir_ / "config.xml";
    std::ofstream(target) << "old content";
    const std::size_t size = doc_.ToString().size();
    XmlDocument::SaveOptions options;
    // One byte below the real size is the tightest bound that must refuse; the same options with
    // the exact size must pass further down.
    options.maxBytes = size - 1;
    const Result<void> refused = doc_.Save(target.string(), options);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().Kind(), ErrorKind::TooLarge);
    EXPECT_EQ(refused.error().Message(), target.string() + ": the document would be " +
                                             std::to_string(size) + " bytes, larger than " +
                                             std::to_string(size - 1) +
                                             " bytes, and could not be loaded again");
    EXPECT_EQ(ReadFile(target), "old content");
    // The refusal must not leave a temporary file either.
    EXPECT_EQ(Entries(dir_), (std::set<std::string>{"config.xml"}));
    options.maxBytes = size;
    ASSERT_TRUE(doc_.Save(target.string(), options));
    EXPECT_EQ(ReadFile(target).size(), size);
}

// SavedSize is what Save writes; SavedSizeOfNewChild what one more element adds to it.
TEST_F(XmlSaveTest, SavedSizesAreThoseOfTheTextWritten) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r><list/><deep><a><b><c/></b></a></deep><mixed>text</mixed></r>"));
    EXPECT_EQ(doc.SavedSize(), doc.ToString().size());
    // Cases run in order on one document, so later ones build on earlier ones: the first child
    // turns the empty list into an open element, and the second is added to a list already open.
    // The deep parent checks that indentation is counted, and the name with a two-byte letter that
    // bytes are counted, not characters.
    const struct {
        const char* parent;
        const char* name;
        bool exact;  // false: text beside the children, so the layout is off there
    } cases[] = {
        {"r/list", "first.example", true},  // the empty element opens
        {"r/list", "second.example", true},
        {"r/list",
         "b\xC3\xBC"
         "cher.example",
         true},
        {"r/deep/a/b", "x", true},
        {"r", "end", true},
        {"r/mixed", "inside", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parent) + " + " + c.name);
        const XmlNode parent = doc.SelectSingleNode(c.parent);
        ASSERT_TRUE(parent);
        const std::size_t before = doc.SavedSize();
        // Must be asked before the append, because the answer depends on whether the parent has
        // children yet.
        const std::size_t added = doc.SavedSizeOfNewChild(parent, c.name);
        ASSERT_TRUE(doc.AppendChild(parent, doc.CreateElement(c.name)));
        ASSERT_EQ(doc.SavedSize(), doc.ToString().size());
        if (c.exact) {
            EXPECT_EQ(doc.SavedSize(), before + added);
        } else {
            // Beside text the prediction is an upper bound: it may count layout that is not
            // written, but it must not fall short of the real growth.
            EXPECT_LE(doc.SavedSize(), before + added);
            EXPECT_GT(doc.SavedSize(), before);
        }
    }
    XmlDocument empty;
    EXPECT_EQ(empty.SavedSize(), 0u);
}

TEST_F(XmlSaveTest, ExistingFileKeepsItsPermissions) {
    // With a usual umask of 022 a newly created file could not get 0664, so that mode has to be
    // carried over from the old file. The file names show the mode in decimal, for example
    // perm384.xml for 0600.
    for (const mode_t mode : {mode_t{0600}, mode_t{0604}, mode_t{0664}}) {
        const fs::path target = dir_ / ("perm" + std::to_string(mode) + ".xml");
        std::ofstream(target) << "old";
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        ASSERT_TRUE(doc_.Save(target.string()));
        EXPECT_EQ(ModeOf(target), mode);
        EXPECT_EQ(ReadFile(target), kDeclaration + kDefaultDocument);
    }
}

TEST_F(XmlSaveTest, SymbolicLinkStaysAndItsTargetIsReplaced) {
    const fs::path real = dir_ / "real.xml";
    const fs::path link = dir_ / "link.xml";
    std::ofstream(real) << "old";
    fs::create_symlink(real, link);
    // Renaming a new file over the link's own name would turn the link into a plain file, so the
    // save has to work on the file the link leads to.
    ASSERT_TRUE(doc_.Save(link.string()));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(real), kDeclaration + kDefaultDocument);
    EXPECT_EQ(Entries(dir_), (std::set<std::string>{"real.xml", "link.xml"}));
}

TEST_F(XmlSaveTest, UnwritablePlacesFailWithoutLeavingFilesAndSayWhy) {
    fs::create_directory(dir_ / "sub");
    const std::string missing = (dir_ / "missing" / "config.xml").string();
    const std::string folder = (dir_ / "sub").string();
    // Each message starts with the place exactly as given, so the empty place gives a message that
    // starts with the colon. The NUL is added as a one-character string because a literal would
    // end there, and the message shows it as a backslash and a zero.
    const struct {
        std::string place;
        std::string says;
    } places[] = {
        {missing, missing + ": the folder " + (dir_ / "missing").string() + " does not exist"},
        {folder, folder + ": is a folder"},
        {folder + "/", folder + "/: no file name after the folder"},
        // not writable, even for root
        {"/proc/palisar-save-test.xml",
         "/proc/palisar-save-test.xml: cannot create a temporary file in /proc: No such file or "
         "directory"},
        {"", ": no file name"},
        // The kernel would take "…/a.xml" and report success.
        {(dir_ / "a.xml").string() + std::string(1, '\0') + "/elsewhere.xml",
         (dir_ / "a.xml").string() + "\\0/elsewhere.xml: the path holds a NUL byte"},
    };
    for (const auto& place : places) {
        const Result<void> saved = doc_.Save(place.place);
        ASSERT_FALSE(saved) << place.place;
        EXPECT_EQ(saved.error().Message(), place.says);
    }
    // Checked once after all the failures: "sub" is the test's own folder, and nothing else may
    // have appeared beside or inside it.
    EXPECT_EQ(Entries(dir_), (std::set<std::string>{"sub"}));
    EXPECT_TRUE(Entries(dir_ / "sub").empty());
}

// Runs check as an ordinary user: in a child process that gives up root first, since
// root may write any file. Passes when check returns true there.
void ExpectAsOrdinaryUser(const fs::path& folder, bool (*check)(const fs::path&)) {
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {
        // The child must own the files for their owner permission bits to apply to it; lchown
        // changes a link itself and not its target. A failed assertion here leaves this function
        // but not the calling test.
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    }
    // The block runs in a child process, so the parent stays root and can hand the files back.
    // Groups go first, then the group id, and the user id last, since after setuid the process may
    // no longer change the others.
    EXPECT_EXIT(
        {
            if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
                         ::setuid(kNobody) != 0)) {
                // Code 2 tells a failure to give up root from a check that returned false, which
                // exits with 1.
                std::_Exit(2);
            }
            std::_Exit(check(folder) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    if (root) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            ASSERT_EQ(::lchown(entry.path().c_str(), 0, 0), 0);
        }
        ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
    }
}

// Replacing by rename needs only the folder's permission; a plain write needs the file's.
TEST_F(XmlSaveTest, ReadOnlyFileIsNotReplaced) {
    const fs::path target = dir_ / "config.xml";
    std::ofstream(target) << "old content";
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    // The check is passed as a plain function pointer, so the lambda cannot capture: it gets the
    // folder as an argument and loads a document of its own.
    ExpectAsOrdinaryUser(dir_, [](const fs::path& folder) {
        XmlDocument doc;
        if (!doc.LoadXml(kDefaultDocument)) return false;
        const fs::path file = folder / "config.xml";
        const Result<void> saved = doc.Save(file.string());
        return !saved && saved.error().Message() == file.string() + ": the file is read-only" &&
               ReadFile(file) == "old content" &&
               std::distance(fs::directory_iterator(folder), fs::directory_iterator()) == 1;
    });
}

TEST_F(XmlSaveTest, WritableFileInAFolderThatIsNotWritableIsNotReplaced) {
    const fs::path locked = dir_ / "locked";
    fs::create_directory(locked);
    std::ofstream(locked / "config.xml") << "old content";
    // The reverse of the case above: the file may be written but its folder takes no new entries.
    // The save must fail rather than fall back to writing the file in place.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    ExpectAsOrdinaryUser(dir_, [](const fs::path& folder) {
        XmlDocument doc;
        if (!doc.LoadXml(kDefaultDocument)) return false;
        const fs::path file = folder / "locked" / "config.xml";
        const Result<void> saved = doc.Save(file.string());
        return !saved &&
               saved.error().Message() == file.string() + ": cannot create a temporary file in " +
                                              (folder / "locked").string() +
                                              ": Permission denied" &&
               ReadFile(file) == "old content";
    });
    // Without write permission on the folder an ordinary user could not delete the file in it when
    // the scratch folder is cleared away.
    ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
}

// What an interrupted save left behind: a hidden temporary file as large as the document.
// The next save into the folder removes ours when they are stale and no writer holds them.
TEST_F(XmlSaveTest, StaleTemporaryFilesOfInterruptedSavesGoAtTheNextSave) {
    // Makes a leftover file and, when it is to be stale, sets its times two minutes back;
    // otherwise it is as young as the test.
    const auto make = [&](const std::string& name, bool stale) {
        const fs::path path = dir_ / name;
        std::ofstream(path) << "left behind";
        if (stale) {
            const timespec twoMinutesAgo{::time(nullptr) - 120, 0};
            const timespec times[2] = {twoMinutesAgo, twoMinutesAgo};
            EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        }
        return path;
    };
    // This name and the next are the two that must go: a leading dot, the document's name, a dot,
    // sixteen lowercase hex digits and ".tmp".
    make(".config.xml.0123456789abcdef.tmp", true);
    make(".other.xml.fedcba9876543210.tmp", true);    // another document's, same pattern
    make(".config.xml.1111111111111111.tmp", false);  // too young: a save may be at work
    // Matches in name and age, so the lock taken below is the one thing that keeps it.
    const fs::path held = make(".config.xml.2222222222222222.tmp", true);
    make("config.xml.3333333333333333.tmp", true);  // not hidden: not our pattern
    make(".config.xml.tmp", true);
    make(".config.xml.ABCDEF0123456789.tmp", true);
    make(".config.xml.444444444444444.tmp", true);  // fifteen digits
    // The names fit the pattern, but one is a folder and the other a link; both must still be
    // there afterwards.
    fs::create_directory(dir_ / ".dir.xml.5555555555555555.tmp");
    fs::create_symlink(dir_ / "config.xml", dir_ / ".link.xml.6666666666666666.tmp");

    // A live writer holds its lock however long it takes.
    const int writer = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // A flock lock belongs to the open file description, so it also stands against a second open
    // of the file by Save in this same process.
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    ASSERT_TRUE(doc_.Save((dir_ / "config.xml").string()));
    ::close(writer);

    EXPECT_EQ(Entries(dir_), (std::set<std::string>{
                                 "config.xml",
                                 ".config.xml.1111111111111111.tmp",
                                 ".config.xml.2222222222222222.tmp",
                                 "config.xml.3333333333333333.tmp",
                                 ".config.xml.tmp",
                                 ".config.xml.ABCDEF0123456789.tmp",
                                 ".config.xml.444444444444444.tmp",
                                 ".dir.xml.5555555555555555.tmp",
                                 ".link.xml.6666666666666666.tmp",
                             }));
}

TEST_F(XmlSaveTest, StaleTemporaryFilesOfAnotherUserStay) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    // Name and age are those of a file the previous test expects to be removed, so the owner makes
    // the difference. Root could delete it, which means the save itself must decide to leave it.
    const fs::path theirs = dir_ / ".config.xml.0123456789abcdef.tmp";
    std::ofstream(theirs) << "someone else's";
    const timespec old{::time(nullptr) - 120, 0};
    const timespec times[2] = {old, old};
    ASSERT_EQ(::utimensat(AT_FDCWD, theirs.c_str(), times, 0), 0);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(doc_.Save((dir_ / "config.xml").string()));
    EXPECT_TRUE(fs::exists(theirs));
}

TEST_F(XmlSaveTest, EmptyDocumentIsNotSavedOverAFile) {
    const fs::path target = dir_ / "config.xml";
    std::ofstream(target) << "old content";
    XmlDocument empty;
    EXPECT_FALSE(empty.Save(target.string()));
    EXPECT_EQ(ReadFile(target), "old content");
}

// A write that fails halfway (here: the file size limit) leaves the old file whole.
TEST_F(XmlSaveTest, WriteFailingHalfwayLeavesTheTargetUnchanged) {
    XmlNode allowed = doc_.SelectSingleNode("Palisar/sites/Allowed");
    // The names alone come to 14890 bytes (10 of 5, 90 of 6, 900 of 7 and 1000 of 8), well over
    // the limit of 8192 set below, so the write is sure to hit it.
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(doc_.AppendChild(allowed, doc_.CreateElement("site" + std::to_string(i))));
    }
    const fs::path target = dir_ / "config.xml";
    const std::string old = kDeclaration + kDefaultDocument;
    std::ofstream(target) << old;

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends a process that writes past the limit. Ignored, it lets the write
    // fail with an error that Save can report.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered: raising it again up to the unchanged hard limit needs no
    // privilege.
    small.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Limit and handler are put back before the first assertion, so a failure cannot leave them in
    // force for later tests.
    const Result<void> result = doc_.Save(target.string());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().Message(), target.string() + ": File too large");
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(Entries(dir_), (std::set<std::string>{"config.xml"}));
}

}  // namespace
}  // namespace platform
