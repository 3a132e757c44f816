// The accelerator table of a frame window: a key of the table gives its command once, as a
// queued call after the key event, also for a greyed action; no widget and no shortcut of
// Qt's gets the key, except the focused text field, which edits its text with it; a command
// may replace the widget that had the focus or open a modal window; keys of other windows
// and keys while a popup is open give nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <vector>

#include "QtTestApp.h"
#include "platform/qt/Accelerators.h"

namespace {

constexpr int kDelete = 1, kSave = 2, kPaste = 3, kCopy = 4, kInsert = 5;

// A widget that notes every key press that reaches it.
class KeyRecorder : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        keys.push_back(event->key());
        QWidget::keyPressEvent(event);
    }
};

class AcceleratorTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::App();
        frame_ = std::make_unique<QMainWindow>();
        auto* central = new KeyRecorder;
        auto* layout = new QVBoxLayout(central);
        tree_ = new QTreeWidget;
        for (const char* label : {"first", "second"}) {
            tree_->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromLatin1(label)}));
        }
        tree_->setCurrentItem(tree_->topLevelItem(0));
        edit_ = new QLineEdit;
        layout->addWidget(tree_);
        layout->addWidget(edit_);
        central_ = central;
        frame_->setCentralWidget(central);
        // The window owns its table.
        new platform::qt::AcceleratorTable(
            frame_.get(),
            {{QKeyCombination(Qt::Key_Delete), kDelete},
             {QKeyCombination(Qt::ControlModifier, Qt::Key_S), kSave},
             {QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert), kPaste},
             {QKeyCombination(Qt::ControlModifier, Qt::Key_C), kCopy},
             {QKeyCombination(Qt::Key_Insert), kInsert}},
            [this](int command) {
                commands_.push_back(command);
                if (onCommand_) onCommand_(command);
            });
        frame_->show();
        QApplication::setActiveWindow(frame_.get());
        frame_->activateWindow();
        QApplication::processEvents();
    }

    // As the window system delivers a key: to the window, which hands it to its focus widget.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(frame_->windowHandle(), key, modifiers);
    }
    void Focus(QWidget* widget) {
        widget->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), widget);
    }

    std::unique_ptr<QMainWindow> frame_;
    QTreeWidget* tree_ = nullptr;
    QLineEdit* edit_ = nullptr;
    KeyRecorder* central_ = nullptr;
    std::vector<int> commands_;
    std::function<void(int)> onCommand_;
};

TEST_F(AcceleratorTableTest, AKeyGivesItsCommandOnceAfterItsEventAlsoForAGreyedAction) {
    // A greyed action with the same key: Qt would deliver nothing for it. An enabled one
    // must not fire as well.
    auto* greyed = new QAction(frame_.get());
    greyed->setShortcut(QKeySequence(Qt::Key_Delete));
    greyed->setEnabled(false);
    frame_->addAction(greyed);
    auto* enabled = new QAction(frame_.get());
    enabled->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_S));
    frame_->addAction(enabled);
    int fired = 0;
    QObject::connect(enabled, &QAction::triggered, [&fired] { ++fired; });
    Focus(edit_);
    edit_->setText("abc");
    edit_->setCursorPosition(0);
    // Sent to the widget straight away, the key is taken there.
    QTest::keyClick(edit_, Qt::Key_Delete);
    EXPECT_EQ(edit_->text(), QStringLiteral("bc")) << "the text field edits its text with it";
    EXPECT_TRUE(commands_.empty()) << "the command waits until the key event has returned";
    QApplication::processEvents();
    EXPECT_EQ(commands_, (std::vector<int>{kDelete}));
    Press(Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(edit_, Qt::Key_S, Qt::ControlModifier);
    Press(Qt::Key_Insert, Qt::ShiftModifier);
    Press(Qt::Key_Insert, Qt::ShiftModifier | Qt::KeypadModifier);
    Press(Qt::Key_S);
    QApplication::processEvents();
    EXPECT_EQ(commands_, (std::vector<int>{kDelete, kSave, kSave, kPaste, kPaste}));
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(edit_->text(), QStringLiteral("sbc")) << "other keys type as ever";
}

TEST_F(AcceleratorTableTest, NoWidgetButTheFocusedTextFieldGetsTheKey) {
    Focus(tree_);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Press(Qt::Key_C, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"))
        << "the tree's own copy of its item did not run";
    EXPECT_EQ(commands_, (std::vector<int>{kCopy}));
    // A key outside the table reaches the widget.
    Press(Qt::Key_Down);
    EXPECT_EQ(tree_->currentItem(), tree_->topLevelItem(1));
    // The text field's copy of a key it has no use for goes no further.
    Focus(edit_);
    central_->keys.clear();
    Press(Qt::Key_Insert);
    QApplication::processEvents();
    EXPECT_EQ(commands_, (std::vector<int>{kCopy, kInsert}));
    EXPECT_TRUE(central_->keys.empty());
}

TEST_F(AcceleratorTableTest, ACommandMayReplaceTheFocusedWidgetOrOpenAModalWindow) {
    QPointer<QTreeWidget> tree = tree_;
    int dialogs = 0;
    onCommand_ = [&](int command) {
        if (command == kCopy) {
            delete tree.data();
            return;
        }
        QDialog dialog(frame_.get());
        QTimer::singleShot(20, &dialog, &QDialog::reject);
        ++dialogs;
        dialog.exec();
    };
    Focus(tree_);
    Press(Qt::Key_C, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(tree.isNull());
    Focus(edit_);
    Press(Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 1) << "nothing of the press was left to give the command again";
    EXPECT_EQ(commands_, (std::vector<int>{kCopy, kSave}));
}

TEST_F(AcceleratorTableTest, ASecondPressBehindACommandThatOpensAModalWindowGivesNothing) {
    int dialogs = 0;
    onCommand_ = [&](int) {
        QDialog dialog(frame_.get());
        QTimer::singleShot(50, &dialog, &QDialog::reject);
        ++dialogs;
        dialog.exec();
    };
    Focus(tree_);
    // Both presses are taken before the first command runs.
    QTest::keyClick(tree_, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(tree_, Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(commands_, (std::vector<int>{kSave}));
}

TEST_F(AcceleratorTableTest, KeysOfOtherWindowsAndKeysWhileAPopupIsOpenGiveNothing) {
    Focus(tree_);
    QWidget other;
    other.show();
    QTest::keyClick(&other, Qt::Key_Delete);
    QMenu menu(frame_.get());
    menu.addAction(QStringLiteral("item"));
    menu.popup(frame_->mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    QTest::keyClick(tree_, Qt::Key_Delete);
    menu.close();
    QApplication::processEvents();
    EXPECT_TRUE(commands_.empty());
    Press(Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(commands_, (std::vector<int>{kDelete}));
}

}  // namespace
