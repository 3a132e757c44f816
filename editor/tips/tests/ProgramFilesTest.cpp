/*
 * Checks the folder list against the test program's real location, and the file search against a
 * scratch tree. The expected paths rely on the build's QUILLET_DATA_FROM_PROGRAM leading from bin
 * to share/palisar.
 */
#include "editor/ProgramFiles.h"
#include "testsupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace editor {
namespace {

TEST(ProgramFilesTest, TheProgramFolderHoldsThisTest) {
    const std::filesystem::path folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    // Ties the test to the name of its own executable; renaming that build target means changing
    // this string.
    EXPECT_TRUE(std::filesystem::exists(folder / "quillet_tips_tests"));
    const std::vector<std::filesystem::path> folders = ProgramFileFolders();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], folder);
    EXPECT_EQ(folders[1], DataFolderFor(folder));
}

TEST(ProgramFilesTest, TheDataFoldersComeBetweenTheProgramAndItsInstallationOnceEach) {
    const std::filesystem::path folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    // Six candidates shrink to four. The second and fourth folders given both normalise to
    // /usr/local/share/palisar, and the installation's folder, given third, keeps that earlier
    // place, so the one appended at the end is dropped.
    const std::vector<std::filesystem::path> folders =
        ProgramFileFolders({"/home/u/.local/share/palisar", "/usr/local/share/palisar/",
                            DataFolderFor(folder), "/usr/local/share/./palisar"});
    const std::vector<std::filesystem::path> expected = {
        folder, "/home/u/.local/share/palisar", "/usr/local/share/palisar", DataFolderFor(folder)};
    EXPECT_EQ(folders, expected);
}

TEST(ProgramFilesTest, TheDataFolderIsTheInstalledOneSeenFromBin) {
    // Whatever the prefix: <prefix>/bin -> <prefix>/share/palisar.
    EXPECT_EQ(DataFolderFor("/opt/scratch/usr/bin"),
              std::filesystem::path("/opt/scratch/usr/share/palisar"));
}

// The steps build on each other: the scratch tree gains files between the searches, so the order
// of the expectations matters.
TEST(ProgramFilesTest, TheProgramFolderComesFirstAndOnlyRegularFilesCount) {
    const testsupport::ScratchFolder scratch("quillet-files");
    ASSERT_TRUE(scratch.Ok());
    const std::filesystem::path& root = scratch.Path();
    const std::filesystem::path program = root / "bin";
    const std::filesystem::path data = root / "share";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(data / "help");
    std::ofstream(data / "Tips.tip") << "data\n";
    std::ofstream(data / "help" / "index.html") << "<p>";
    const std::vector<std::filesystem::path> folders = {program, data};

    // The program's folder exists but is still empty, so the search falls through to the second
    // folder.
    EXPECT_EQ(FindProgramFile("Tips.tip", folders), data / "Tips.tip");
    EXPECT_EQ(FindProgramFile("help/index.html", folders), data / "help" / "index.html");
    std::ofstream(program / "Tips.tip") << "beside\n";
    // Both folders now hold the name, and the earlier one wins.
    EXPECT_EQ(FindProgramFile("Tips.tip", folders), program / "Tips.tip");
    // A folder of that name is no file.
    std::filesystem::create_directories(program / "help" / "index.html");
    // The directory just made in the program's folder is passed over, and the regular file further
    // down the list is still found.
    EXPECT_EQ(FindProgramFile("help/index.html", folders), data / "help" / "index.html");
    EXPECT_EQ(FindProgramFile("Palisar.chm", folders), std::nullopt);
}

}  // namespace
}  // namespace editor
