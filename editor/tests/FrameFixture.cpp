/*
 * Runs a real editor frame inside a test, with a private folder for its files and scripted answers
 * for its dialogs. SetUp empties the answers and records, which outlive a single test, and starts
 * a watchdog that turns an unanswered message box into a failure instead of a hang. A test then
 * writes and registers a document, starts the frame, queues answers and runs commands. Settle lets
 * the event loop catch up after each step, and TearDown drops the frame without a question.
 */
#include "FrameFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidgetItem>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "config/ConfigDocument.h"
#include "config/ConfigLocation.h"
#include "config/DefaultDocument.h"
#include "editor/CategoryTree.h"
#include "editor/EditorResources.h"
#include "platform/Registry.h"
#include "platform/qt/FileDialog.h"
#include "testsupport/ConfiguredLocation.h"

namespace testsupport {

using namespace editor;  // the code under test

void FrameFixture::SetUp() {
    // The folder and the registration below depend on this user environment, so nothing else is
    // set up without it.
    ASSERT_TRUE(user_.Ok());
    folder_ = user_.Path();
    platform::qt::ClearMessageBoxAnswers();
    platform::qt::ClearRecordedMessageBoxes();
    platform::qt::ClearFileDialogAnswers();
    platform::qt::ClearRecordedFileDialogs();
    // What an earlier test copied is not this test's clipboard.
    QApplication::clipboard()->clear();
    // A box that no test answered would wait for a user forever.
    watchdog_ = new QTimer();
    // A box first seen at one tick fails at the next, so it stays open for between about 200 and
    // 400 ms.
    watchdog_->setInterval(200);
    // A box that a test's script answers is gone within a tick; one that is still open at the
    // next tick waits for nobody.
    QObject::connect(watchdog_, &QTimer::timeout, [this] {
        // Null when no modal widget is open or when it is not a message box; openBox_ is then
        // cleared below.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && box == openBox_) {
            ++unexpectedBoxes_;
            ADD_FAILURE() << "unexpected message box: " << box->text().toStdString();
            box->reject();
            // Forgets the rejected box, so that openBox_ does not keep a pointer to it.
            box = nullptr;
        }
        openBox_ = box;
    });
    watchdog_->start();
}

void FrameFixture::TearDown() {
    // The frame goes first, while the watchdog still guards against a box that closing might
    // raise.
    CloseFrame();
    // Deleting the timer also ends its connection to the lambda, which captures this fixture.
    delete watchdog_;
    watchdog_ = nullptr;
    platform::qt::ClearMessageBoxAnswers();
    platform::qt::ClearFileDialogAnswers();
}

std::string FrameFixture::WriteFile(const std::string& name, const std::string& content) const {
    std::string path = File(name);
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // the path is returned. Folders in the name must already exist.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// A missing file reads as an empty string, without a failure of its own.
std::string FrameFixture::ReadFile(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string FrameFixture::SaveDefaultDocument(const std::string& name) const {
    return WriteFile(name, std::string(config::DefaultDocumentText()));
}

std::string FrameFixture::WriteDocument(
    const std::string& name, const std::vector<std::pair<std::string, std::string>>& values) const {
    config::ConfigDocument document;
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(document.LoadDefault());
    for (const auto& [path, text] : values) EXPECT_TRUE(document.SetText(path, text)) << path;
    std::string path = File(name);
    EXPECT_TRUE(document.Save(path));
    return path;
}

void FrameFixture::Register(const std::string& location) {
    ASSERT_TRUE(testsupport::StoreLocation(location)) << location;
}

EditorFrame& FrameFixture::StartFrame(EditorFrame::Options options) {
    frame_ = std::make_unique<EditorFrame>(std::move(options));
    EXPECT_EQ(frame_->Create(), EditorFrame::CreateResult::Created);
    frame_->show();
    // Focus and shortcuts need an active window, so activation is requested explicitly.
    QApplication::setActiveWindow(frame_.get());
    frame_->activateWindow();
    Settle();
    return *frame_;
}

void FrameFixture::CloseFrame() {
    // Allows TearDown to run after a test that started no frame or has closed it already.
    if (!frame_) return;
    // Whatever it still holds is dropped without a question.
    frame_->Document().SetModified(0);
    frame_->hide();
    frame_.reset();
    Settle();
}

void FrameFixture::Settle() {
    // Handles what is already queued, including events that earlier events post, for at most 20 ms
    // a round.
    for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    // A loop that waits, as the program's does, so that the idle pass runs.
    QEventLoop loop;
    // The timer ends the nested loop after 20 ms; without it exec() would not return.
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

// Needs a started frame. A category without a case here gives null, which Select reports as a
// failure.
QTreeWidgetItem* FrameFixture::Node(int category) {
    const CategoryTree* tree = frame_->Tree();
    switch (category) {
        case CATEGORY_GENERAL:
            return tree->GeneralNode();
        case CATEGORY_SCHEDULE:
            return tree->ScheduleNode();
        case CATEGORY_SITES:
            return tree->SitesNode();
        case CATEGORY_ALLOWED:
            return tree->AllowedNode();
        case CATEGORY_BANNED:
            return tree->BannedNode();
        default:
            return nullptr;
    }
}

void FrameFixture::Select(int category) {
    QTreeWidgetItem* node = Node(category);
    ASSERT_NE(node, nullptr) << category;
    frame_->Tree()->setCurrentItem(node);
    Settle();
}

std::vector<platform::qt::MessageBoxRecord> FrameFixture::Boxes() {
    return platform::qt::RecordedMessageBoxes();
}

// Must be called before the command that shows the box, since that command does not return while
// the box is open.
void FrameFixture::Answer(int answer) { platform::qt::SetNextMessageBoxAnswer(answer); }

void FrameFixture::AnswerFile(std::optional<QString> path) {
    platform::qt::SetNextFileDialogAnswer(std::move(path));
}

// Loads the file afresh, so the value comes from disk and not from the frame's document in memory.
std::int32_t FrameFixture::IntIn(const std::string& path, const std::string& element) {
    config::ConfigDocument document;
    EXPECT_TRUE(document.Load(path)) << path;
    return document.GetInt(element);
}

}  // namespace testsupport
