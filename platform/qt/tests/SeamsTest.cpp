// The file dialog and shell-open seams, the default extension rule, and the filters of the
// real file dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include "QtTestApp.h"
#include "platform/qt/FileDialog.h"
#include "platform/qt/ShellOpen.h"

namespace {

using platform::qt::FileDialogOptions;

TEST(FileDialogSeam, NextAnswerIsReturnedWithTheDefaultExtension) {
    testsupport::App();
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

TEST(FileDialogSeam, AnAnswerNamingAnExistingFileIsUsedAsItIs) {
    testsupport::App();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile config(folder.filePath("config"));
    // Opening for writing creates the file, which is all the test needs: "config" must exist on
    // disk.
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.close();
    FileDialogOptions options;
    options.defaultExtension = "xml";
    platform::qt::SetNextFileDialogAnswer(folder.filePath("config"));
    platform::qt::SetNextFileDialogAnswer(folder.filePath("fresh"));
    // Both functions draw on the same queue. "config" exists and keeps its bare name; "fresh" does
    // not exist and becomes "fresh.xml".
    EXPECT_EQ(platform::qt::GetOpenFileName(nullptr, options), folder.filePath("config"));
    EXPECT_EQ(platform::qt::GetSaveFileName(nullptr, options), folder.filePath("fresh.xml"));
}

TEST(FileDialogSeam, TheChosenFilterIsReported) {
    testsupport::App();
    FileDialogOptions options;
    options.filters = {"XML Files (*.xml)", "Text Files(*.txt)"};
    // No filter has index -1, so the checks below prove that the call wrote the variable.
    int filter = -1;
    platform::qt::SetNextFileDialogAnswer(QString("/tmp/sites.txt"), 1);
    EXPECT_EQ(platform::qt::GetSaveFileName(nullptr, options, &filter), QString("/tmp/sites.txt"));
    EXPECT_EQ(filter, 1);
    // The queued index 1 is ignored on cancel and the caller gets 0.
    platform::qt::SetNextFileDialogAnswer(std::nullopt, 1);
    EXPECT_EQ(platform::qt::GetSaveFileName(nullptr, options, &filter), std::nullopt);
    EXPECT_EQ(filter, 0) << "nothing chosen";
}

// The real dialog: Qt gets the filters with blanks between the patterns (the platform's
// form has ";"), and the filter the user picked comes back as its index.
TEST(FileDialog, FiltersReachQtInItsFormAndThePickedOneComesBack) {
    testsupport::App();
    // An answer left in the queue would be returned at once and the real dialog would never open.
    platform::qt::ClearFileDialogAnswers();
    FileDialogOptions options;
    options.title = "Export Sites";
    options.filters = {"XML Files (*.xml)", "HTML Document(*.htm;*.html;*.shtml;*.shtm)",
                       "Text Files(*.txt)"};
    options.defaultExtension = "xml";
    // A question about overwriting would be a further modal box that nobody here answers.
    options.promptOverwrite = false;
    options.initialPath = QDir::tempPath();
    QStringList shown;
    // GetSaveFileName blocks, so the user's part is played by a timer that fires in the dialog's
    // own event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        // Stopped before the dialog is accepted, so the steps below run once.
        poll.stop();
        shown = dialog->nameFilters();
        dialog->selectNameFilter(shown.value(1));
        dialog->selectFile(QDir::tempPath() + "/palisar-sites");
        // accept() is protected in QFileDialog but public in QDialog; being virtual, it still runs
        // the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();
    });
    poll.start(10);
    int filter = -1;
    const std::optional<QString> chosen = platform::qt::GetSaveFileName(nullptr, options, &filter);
    EXPECT_EQ(shown, QStringList({"XML Files (*.xml)", "HTML Document(*.htm *.html *.shtml *.shtm)",
                                  "Text Files(*.txt)"}));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(filter, 1);
    // Checks only up to the dot, so it holds whichever extension was added.
    EXPECT_TRUE(chosen->startsWith(QDir::tempPath() + "/palisar-sites.")) << chosen->toStdString();
}

// Only the part after the last slash is searched for an extension. The leading dot of a hidden
// file does not count as one, and a trailing dot is not doubled: "sites." becomes "sites.xml".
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
    testsupport::App();
    // The second argument is the result ShellOpen gives while recording. An open that reports
    // failure is recorded too, hence two entries below.
    platform::qt::SetShellOpenRecording(true, false);
    platform::qt::ClearRecordedShellOpens();
    EXPECT_FALSE(platform::qt::ShellOpen(QUrl("http://www.example.com/")));
    platform::qt::SetShellOpenRecording(true, true);
    EXPECT_TRUE(platform::qt::ShellOpen(QUrl::fromLocalFile("/tmp/Palisar.chm")));
    const auto opened = platform::qt::RecordedShellOpens();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl("http://www.example.com/"));
    EXPECT_EQ(opened[1].toLocalFile(), "/tmp/Palisar.chm");
    // The switch outlives this test, so it is turned off again.
    platform::qt::SetShellOpenRecording(false);
}

}  // namespace
