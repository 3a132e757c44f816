// What a save writes: never a document larger than a load takes, and files whose rights
// fit what they hold (the settings document holds the password's stored form).
#include "testsupport/SettingsFixture.h"

#include "config/ConfigDocument.h"
#include "config/ConfigLocation.h"
#include "platform/NamedEvent.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using config::ConfigDocument;
using namespace std::chrono_literals;

constexpr char kPasswordText[] = "Palisar/general/password/text";

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

mode_t ModeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

class ConfigSaveTest : public testsupport::SettingsFixture {
protected:
    // The default document grown by one long text to exactly `bytes` when saved.
    static void GrowTo(ConfigDocument& doc, std::size_t bytes) {
        ASSERT_TRUE(doc.SetText(kPasswordText, "a"));
        const std::size_t base = doc.SavedSize();
        ASSERT_TRUE(doc.SetText(kPasswordText, std::string(bytes - base + 1, 'a')));
        ASSERT_EQ(doc.SavedSize(), bytes);
    }
};

// A save never writes what a load refuses: the cap itself loads again, one byte more is
// not written, the file on disk stays as it was and the document stays modified.
TEST_F(ConfigSaveTest, DocumentPastTheLoadCapIsNotSaved) {
    const std::string path = WriteFile("Palisar.xml", "the old file");
    ConfigDocument doc;
    ASSERT_TRUE(doc.LoadDefault());
    GrowTo(doc, config::kMaxDocumentBytes);
    ASSERT_TRUE(doc.Save(path));
    EXPECT_EQ(std::filesystem::file_size(path), config::kMaxDocumentBytes);
    ConfigDocument reread;
    ASSERT_TRUE(reread.Load(path)) << "the largest document that is saved loads again";

    std::ofstream(path, std::ios::trunc) << "the old file";
    GrowTo(doc, config::kMaxDocumentBytes + 1);
    doc.SetModified(1);
    auto holder = platform::NamedEvent::CreateOrOpen(config::ReloadEventName);
    ASSERT_NE(holder, nullptr);
    for (const bool notify : {false, true}) {
        const platform::Result<void> saved = notify ? doc.SaveAndNotify(path) : doc.Save(path);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().Kind(), platform::ErrorKind::TooLarge);
        EXPECT_EQ(saved.error().Message(),
                  path + ": the document would be " +
                      std::to_string(config::kMaxDocumentBytes + 1) +
                      " bytes, larger than 64 MiB, and could not be loaded again");
        EXPECT_EQ(ReadFile(path), "the old file");
        EXPECT_EQ(doc.Modified(), 1);
        EXPECT_TRUE(doc.Location().empty());
    }
    EXPECT_EQ(holder->WaitFor(0ms), platform::NamedEvent::WaitResult::TimedOut)
        << "a refused save sets no reload";
}

// A save whose reload signal no browser can see says so (it used to report success while
// every filter kept its old settings): here no private folder for the signal can be had.
TEST_F(ConfigSaveTest, SaveWhoseSignalCannotBeGivenFails) {
    ASSERT_EQ(::chmod(user_.RuntimeDir().c_str(), 0755), 0);
    // No folder can be made in $TMPDIR where a file of that name stands.
    user_.WriteFile("tmp/palisar-" + std::to_string(::geteuid()), "a file");
    ::setenv("XDG_CACHE_HOME", "relative", 1);  // not an absolute path: no cache folder
    ::setenv("HOME", "relative", 1);
    ConfigDocument doc;
    ASSERT_TRUE(doc.LoadDefault());
    const std::string path = File("Palisar.xml").string();
    const platform::Result<void> saved = doc.SaveAndNotify(path);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().Message().rfind(path + ": saved, but running browsers were not told to "
                                                   "reload: no private runtime folder: ",
                                            0),
              0u)
        << saved.error().Message();
    EXPECT_TRUE(ConfigDocument().Load(path)) << "the file itself is saved";
    EXPECT_EQ(doc.Location(), path);
}

// What an import or a paste counts with to stop before the cap: each entry adds exactly
// SiteEntryBytes to SavedSize, and names that add nothing count nothing.
TEST_F(ConfigSaveTest, SiteEntryBytesIsWhatAnAddAddsToTheSavedSize) {
    ConfigDocument doc;
    ASSERT_TRUE(doc.LoadDefault());
    const struct {
        const char* list;
        const char* name;
        bool adds;
    } cases[] = {
        {config::kAllowedListPath, "first.example", true},  // the empty list opens
        {config::kAllowedListPath, "second.example", true},
        {config::kAllowedListPath, "second.example", false},  // there already
        {config::kAllowedListPath, "Second.example", true},   // another entry
        {config::kBannedListPath,
         "b\xC3\xBC"
         "cher.example",
         true},
        {config::kBannedListPath, "9lives.example", false},  // no element name
        {config::kBannedListPath, "", false},
        {"Palisar/sites/Missing", "x.example", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " + " + c.name);
        const std::size_t before = doc.SavedSize();
        const std::size_t bytes = doc.SiteEntryBytes(c.list, c.name);
        (void)doc.AddSites(c.list, c.name);
        EXPECT_EQ(doc.SavedSize(), before + bytes);
        EXPECT_EQ(bytes > 0, c.adds);
        EXPECT_EQ(doc.SavedSize(), doc.Document().ToString().size());
    }
}

// The settings document holds the password's stored form: a new one in the user's own
// data folder is theirs alone; one made elsewhere (a document other users' browsers read)
// follows the umask, and so does a new export; a file that exists keeps its mode.
TEST_F(ConfigSaveTest, NewFilesGetRightsThatFitWhatTheyHold) {
    const std::filesystem::path data = user_.DataHome() / "palisar";
    ASSERT_TRUE(std::filesystem::create_directories(data));
    const std::filesystem::path shared = user_.Path() / "shared";
    ASSERT_TRUE(std::filesystem::create_directory(shared));
    ConfigDocument doc;
    ASSERT_TRUE(doc.LoadDefault());
    ASSERT_TRUE(doc.AddAllowed("www.example.com"));

    const mode_t old = ::umask(002);
    EXPECT_TRUE(doc.Save((data / "Palisar.xml").string()));
    EXPECT_TRUE(doc.Save((user_.DataHome() / "Other.xml").string()));
    EXPECT_TRUE(doc.Save((shared / "Palisar.xml").string()));
    EXPECT_TRUE(doc.ExportXml(config::kAllowedListPath, (data / "sites.xml").string()));
    EXPECT_TRUE(doc.ExportText(config::kAllowedListPath, (data / "sites.txt").string()));
    EXPECT_TRUE(doc.ExportHtml(config::kAllowedListPath, (shared / "sites.html").string()));
    ::umask(old);

    EXPECT_EQ(ModeOf(data / "Palisar.xml"), 0600u);
    EXPECT_EQ(ModeOf(user_.DataHome() / "Other.xml"), 0600u);
    EXPECT_EQ(ModeOf(shared / "Palisar.xml"), 0664u);
    EXPECT_EQ(ModeOf(data / "sites.xml"), 0664u) << "an export is no settings document";
    EXPECT_EQ(ModeOf(data / "sites.txt"), 0664u);
    EXPECT_EQ(ModeOf(shared / "sites.html"), 0664u);

    ASSERT_EQ(::chmod((data / "Palisar.xml").c_str(), 0644), 0);
    EXPECT_TRUE(doc.Save((data / "Palisar.xml").string()));
    EXPECT_EQ(ModeOf(data / "Palisar.xml"), 0644u) << "the user's own choice stays";
}

}  // namespace
