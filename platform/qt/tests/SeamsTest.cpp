// The file dialog and shell-open seams, and the default extension rule.
#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "platform/qt/FileDialog.h"
#include "platform/qt/ShellOpen.h"

namespace {

using platform::qt::FileDialogOptions;

TEST(FileDialogSeam, NextAnswerIsReturnedWithTheDefaultExtension) {
    qttest::App();
    platform::qt::ClearRecordedFileDialogs();
    FileDialogOptions options;
    options.title = "Open";
    options.filters = {"XML Files (*.xml)"};
    options.defaultExtension = "xml";
    options.mustExist = true;

    platform::qt::SetNextFileDialogAnswer(QString("/tmp/palisar"));
    platform::qt::SetNextFileDialogAnswer(std::nullopt);
    EXPECT_EQ(platform::qt::GetOpenFileName(nullptr, options), QString("/tmp/palisar.xml"));
    EXPECT_EQ(platform::qt::GetOpenFileName(nullptr, options), std::nullopt) << "cancelled";
    const auto recorded = platform::qt::RecordedFileDialogs();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].filters, QStringList{"XML Files (*.xml)"});
    EXPECT_TRUE(recorded[0].mustExist);
}

TEST(FileDialogSeam, DefaultExtensionIsAddedOnlyToNamesWithoutOne) {
    struct Case {
        const char* name;
        const char* path;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"no extension", "/home/u/sites", "xml", "/home/u/sites.xml"},
        {"has one", "/home/u/sites.txt", "xml", "/home/u/sites.txt"},
        {"dot in a folder only", "/home/u.v/sites", "xml", "/home/u.v/sites.xml"},
        {"trailing dot", "/home/u/sites.", "xml", "/home/u/sites.xml"},
        {"no default", "/home/u/sites", "", "/home/u/sites"},
        {"hidden file", "/home/u/.sites", "xml", "/home/u/.sites.xml"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::qt::ApplyDefaultExtension(c.path, c.extension), QString(c.expected))
            << c.name;
    }
}

TEST(ShellOpenSeam, RecordsInsteadOfOpening) {
    qttest::App();
    platform::qt::SetShellOpenRecording(true, false);
    platform::qt::ClearRecordedShellOpens();
    EXPECT_FALSE(platform::qt::ShellOpen(QUrl("http://www.example.com/")));
    platform::qt::SetShellOpenRecording(true, true);
    EXPECT_TRUE(platform::qt::ShellOpen(QUrl::fromLocalFile("/tmp/Palisar.chm")));
    const auto opened = platform::qt::RecordedShellOpens();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl("http://www.example.com/"));
    EXPECT_EQ(opened[1].toLocalFile(), "/tmp/Palisar.chm");
    platform::qt::SetShellOpenRecording(false);
}

}  // namespace
