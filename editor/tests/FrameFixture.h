// The fixture of the frame tests: fresh XDG folders per test for the registry stand-in, the
// named events and the documents (never the user's own), the window kit's seams reset, and
// the real frame created and shown as the program does it. Only file dialogs and message
// boxes are scripted (their next-answer seams, or a ModalScript on the real window); a box
// nobody answers is closed by a watchdog and fails the test instead of hanging it.
#pragma once

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/EditorFrame.h"
#include "platform/qt/MessageBox.h"
#include "testsupport/ScratchUser.h"

class QTimer;
class QTreeWidgetItem;

namespace testsupport {

// The editor names these helpers are made of.
using editor::EditorFrame;

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The path of a file in the test's folder.
    std::string File(const std::string& name) const { return (folder_ / name).string(); }
    std::string WriteFile(const std::string& name, const std::string& content) const;
    std::string ReadFile(const std::string& path) const;
    // The built-in default document saved to a file; returns its path.
    std::string SaveDefaultDocument(const std::string& name) const;
    // The default document with element texts replaced ({"Palisar/general/mode", "2"}),
    // saved to a file; returns its path.
    std::string WriteDocument(const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& values) const;
    // Stores the configured location as Tandrel does.
    static void Register(const std::string& location);

    // Creates the frame as the program does, shows it and lets the tree take the focus.
    EditorFrame& StartFrame(EditorFrame::Options options = {});
    void CloseFrame();
    EditorFrame& Frame() { return *frame_; }
    // Runs the event loop until nothing is waiting (posted calls delivered, idle pass run).
    static void Settle();
    // The tree node of a category (CATEGORY_GENERAL ... CATEGORY_BANNED); null for another
    // number.
    QTreeWidgetItem* Node(int category);
    void Select(int category);

    // The message boxes shown so far, and the answers for the next ones.
    static std::vector<platform::qt::MessageBoxRecord> Boxes();
    static void Answer(int answer);
    static void AnswerFile(std::optional<QString> path);

    // A document read back from a file.
    static std::int32_t IntIn(const std::string& path, const std::string& element);

    testsupport::ScratchUser user_{"quillet-test"};
    std::filesystem::path folder_;  // user_.Path()
    std::unique_ptr<EditorFrame> frame_;
    QTimer* watchdog_ = nullptr;
    QPointer<QMessageBox> openBox_;
    int unexpectedBoxes_ = 0;
};

}  // namespace testsupport
