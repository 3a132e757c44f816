// How commands reach the frame and what it tells about them: the keys of the command
// table (greyed commands included), the site commands' route to the shown list and their
// enabling rules, prompts in the status bar, tool tips, the view toggles and Exit.
#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <ostream>

#include "FrameFixture.h"
#include "RecordingSiteList.h"
#include "editor/CategoryTree.h"
#include "editor/CommandTable.h"
#include "editor/EditorResources.h"
#include "editor/EditorStatusBar.h"
#include "platform/qt/Accelerators.h"

namespace testsupport {

using namespace editor;  // the code under test
namespace {

class KeysTest : public FrameFixture {
protected:
    // Starts the frame with the recording factory bound to list_. Tests that expect no list to be
    // made use it too, since list_.made and list_.commands then prove it.
    EditorFrame& StartWithList() {
        EditorFrame::Options options;
        options.siteLists = RecordingFactory(list_);
        return StartFrame(std::move(options));
    }
    // Sends the key to whichever widget has the focus, as the window system would, and to the
    // frame if none has it. Settle() then lets posted work run, so the caller can check results
    // straight away.
    void Press(QKeyCombination key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &Frame();
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        Settle();
    }
    SiteListState list_;
};

// One key in portable text form and the id of the command it must give.
struct KeyCase {
    const char* key;
    int command;
};

// Lets GoogleTest name the key in a failure message instead of dumping the bytes of the struct. It
// must stay in the namespace of KeyCase to be found.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.key; }

class EveryKeyTest : public KeysTest, public ::testing::WithParamInterface<KeyCase> {};

// Checks each key twice: by lookup in the accelerator table, then by a real key press that has to
// travel from the tree through the frame to the shown list. The recording list starts with nothing
// selected, so Del, for example, must arrive although Delete is greyed.
TEST_P(EveryKeyTest, TheKeyGivesItsCommandAlsoWhileTheCommandIsGreyed) {
    const KeyCase& c = GetParam();
    EditorFrame& frame = StartWithList();
    Select(CATEGORY_BANNED);
    ASSERT_NE(frame.ShownSiteList(), nullptr);
    // Nothing selected: every selection-bound command is greyed.
    const QKeySequence key = QKeySequence::fromString(c.key, QKeySequence::PortableText);
    // A QKeySequence can hold several chords; these have one, so key[0] is the whole key.
    EXPECT_EQ(frame.Accelerators()->CommandFor(key[0]), c.command);
    frame.Tree()->setFocus();
    Press(key[0]);
    // Exactly one entry: a key delivered twice would fail here as well as one that got lost.
    ASSERT_EQ(list_.commands.size(), 1u);
    EXPECT_EQ(list_.commands[0], c.command);
}

// Cut, Copy and Paste each appear with two keys, because both must give the same command.
INSTANTIATE_TEST_SUITE_P(
    SiteKeys, EveryKeyTest,
    ::testing::Values(KeyCase{"Ins", ID_SITE_NEW}, KeyCase{"Del", ID_SITE_DELETE},
                      KeyCase{"Ctrl+X", ID_EDIT_CUT}, KeyCase{"Shift+Del", ID_EDIT_CUT},
                      KeyCase{"Ctrl+C", ID_EDIT_COPY}, KeyCase{"Ctrl+Ins", ID_EDIT_COPY},
                      KeyCase{"Ctrl+V", ID_EDIT_PASTE}, KeyCase{"Shift+Ins", ID_EDIT_PASTE},
                      KeyCase{"Ctrl+A", ID_EDIT_SELECT_ALL}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
        // GoogleTest does not accept '+' in a test name, so "Ctrl+X" becomes "Ctrl_X". The names
        // must also stay distinct.
        std::string name = info.param.key;
        for (char& ch : name) {
            if (ch == '+') ch = '_';
        }
        return name;
    });

TEST_F(KeysTest, TheFrameHasEveryKeyOfTheCommandTable) {
    EditorFrame& frame = StartFrame();
    int keys = 0;
    for (const CommandSpec& command : Commands()) {
        for (const QKeySequence& key : CommandKeys(command)) {
            EXPECT_EQ(frame.Accelerators()->CommandFor(key[0]), command.id) << command.identifier;
            ++keys;
        }
    }
    // Pins the number of keys. Without it the loops would pass on an empty table, and a key added
    // or dropped would go unnoticed.
    EXPECT_EQ(keys, 12);
}

TEST_F(KeysTest, DelInThePasswordBoxDeletesACharacterAndChangesNoSiteList) {
    // The password box must be enabled to take the focus, hence the stored switch.
    Register(WriteDocument("filter.xml", {{"Palisar/general/password/enable", "1"}}));
    EditorFrame& frame = StartWithList();
    auto* password = frame.General().Window()->ControlAs<QLineEdit>(IDC_PASSWORD);
    password->setFocus();
    QTest::keyClicks(password, QStringLiteral("abc"));
    // Del removes the character after the cursor, so the cursor goes to the front: "abc" becomes
    // "bc". At the end of the text Del would change nothing and the test would prove nothing.
    password->setCursorPosition(0);
    Press(QKeyCombination(Qt::Key_Delete));
    EXPECT_EQ(password->text(), QStringLiteral("bc"));
    EXPECT_TRUE(list_.commands.empty()) << "no site list is shown";
    EXPECT_EQ(list_.made, 0);
}

// The General page is the one shown at start, so there is no list to take the commands. They must
// be dropped without switching the category.
TEST_F(KeysTest, SiteCommandsWithTheGeneralPageShownDoNothing) {
    EditorFrame& frame = StartWithList();
    for (const char* key : {"Ctrl+A", "Ins", "Del", "Ctrl+V"}) {
        frame.Tree()->setFocus();
        Press(QKeySequence::fromString(key, QKeySequence::PortableText)[0]);
    }
    // Export is sent straight to the frame, so the route without a key is covered too.
    frame.OnCommand(ID_SITES_EXPORT);
    EXPECT_TRUE(list_.commands.empty());
    EXPECT_EQ(frame.ShownCategory(), CATEGORY_GENERAL);
}

// State of the shown list and the site commands that must then be enabled. A command that is not
// in `enabled` is expected to be greyed.
struct RuleCase {
    const char* name;
    int selected;
    int count;
    bool clipboard;
    std::vector<int> enabled;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class SiteRulesTest : public KeysTest, public ::testing::WithParamInterface<RuleCase> {};

// Compares all eleven site commands with the expected set, in the command state and on the
// toolbar, then checks that they go grey when the list is left.
TEST_P(SiteRulesTest, TheSiteCommandsFollowTheShownList) {
    const RuleCase& c = GetParam();
    // Filled in before Select() shows the list, because the enabling is worked out then. A later
    // change needs PostUpdateCommands() to be noticed.
    list_.selected = c.selected;
    list_.count = c.count;
    list_.clipboard = c.clipboard;
    EditorFrame& frame = StartWithList();
    Select(CATEGORY_ALLOWED);
    EXPECT_TRUE(list_.allowed);
    EXPECT_EQ(frame.RightPaneWindow(), frame.ShownSiteList()->Widget());
    const int all[] = {ID_SITE_NEW,        ID_SITES_EXPORT, ID_SITES_IMPORT, ID_SITE_MODIFY,
                       ID_SITE_DELETE,     ID_EDIT_CUT,     ID_EDIT_COPY,    ID_SITE_OPEN,
                       ID_EDIT_SELECT_ALL, ID_EDIT_PASTE,   ID_SITE_CHECK};
    for (int id : all) {
        const bool expected = std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end();
        EXPECT_EQ(frame.CommandState().IsEnabled(id), expected) << id;
        // Null for a command without a toolbar button; such a command is checked through the
        // command state alone.
        if (QAction* button = frame.ToolbarAction(id)) {
            EXPECT_EQ(button->isEnabled(), expected) << "toolbar at once " << id;
        }
    }
    // Leaving the list disables them all again.
    Select(CATEGORY_SITES);
    for (int id : all) EXPECT_FALSE(frame.CommandState().IsEnabled(id)) << id;
}

// The rows spell out the rules: New, Export and Import need only a shown list, Select All needs
// items, Paste needs clipboard content, Modify needs exactly one selected item and the other
// commands at least one. With 2 of 3 selected and no clipboard content, just Modify and Paste are
// grey.
INSTANTIATE_TEST_SUITE_P(
    Rules, SiteRulesTest,
    ::testing::Values(
        RuleCase{"EmptyList", 0, 0, false, {ID_SITE_NEW, ID_SITES_EXPORT, ID_SITES_IMPORT}},
        RuleCase{
            "ItemsNoneSelected",
            0,
            3,
            true,
            {ID_SITE_NEW, ID_SITES_EXPORT, ID_SITES_IMPORT, ID_EDIT_SELECT_ALL, ID_EDIT_PASTE}},
        RuleCase{"OneSelected",
                 1,
                 3,
                 false,
                 {ID_SITE_NEW, ID_SITES_EXPORT, ID_SITES_IMPORT, ID_SITE_MODIFY, ID_SITE_DELETE,
                  ID_EDIT_CUT, ID_EDIT_COPY, ID_SITE_OPEN, ID_EDIT_SELECT_ALL, ID_SITE_CHECK}},
        RuleCase{"TwoSelected",
                 2,
                 3,
                 false,
                 {ID_SITE_NEW, ID_SITES_EXPORT, ID_SITES_IMPORT, ID_SITE_DELETE, ID_EDIT_CUT,
                  ID_EDIT_COPY, ID_SITE_OPEN, ID_EDIT_SELECT_ALL, ID_SITE_CHECK}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// The selection changes behind the frame's back after the list is shown. The posted update must
// leave the old state in place until the event loop runs, so Delete is still greyed directly after
// the call.
TEST_F(KeysTest, PostedUpdateCommandsArrivesAfterTheChangeThatCausedIt) {
    EditorFrame& frame = StartWithList();
    Select(CATEGORY_BANNED);
    list_.selected = 1;
    frame.PostUpdateCommands();
    EXPECT_FALSE(frame.CommandState().IsEnabled(ID_SITE_DELETE)) << "not yet";
    Settle();
    EXPECT_TRUE(frame.CommandState().IsEnabled(ID_SITE_DELETE));
}

TEST_F(KeysTest, TheTreeMenuOfASiteListNodeSelectsItFirstAndRoutesItsCommands) {
    EditorFrame& frame = StartWithList();
    CategoryTree* tree = frame.Tree();
    QMenu* shown = nullptr;
    QStringList texts;
    int categoryWhenShown = 0;
    // The handler runs while the menu is being opened. It notes the category at that moment, which
    // shows whether the node was selected before the menu came up.
    QObject::connect(&frame, &EditorFrame::PopupOpened, &frame, [&](QMenu* menu) {
        shown = menu;
        categoryWhenShown = frame.ShownCategory();
        for (QAction* a : menu->actions()) texts << (a->isSeparator() ? "|" : a->text());
        // The zero timer triggers New and closes the menu from the event loop rather than inside
        // the signal. With the menu as context, the call is dropped if the menu is gone by then.
        QTimer::singleShot(0, menu, [menu] {
            for (QAction* a : menu->actions()) {
                if (CommandOf(a) == ID_SITE_NEW) a->trigger();
            }
            menu->close();
        });
    });
    const QRect banned = tree->visualItemRect(tree->BannedNode());
    // Item views receive their mouse events on the viewport, and visualItemRect() is in viewport
    // coordinates.
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, banned.center());
    Settle();
    ASSERT_EQ(shown, frame.SiteNodeMenu());
    EXPECT_EQ(categoryWhenShown, CATEGORY_BANNED) << "the list shows before the menu";
    EXPECT_EQ(texts, (QStringList{"New", "|", "Export", "Import"}));
    EXPECT_EQ(list_.commands, std::vector<int>{ID_SITE_NEW});
    EXPECT_FALSE(list_.allowed);
    // A right click on another node only selects it.
    shown = nullptr;
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {},
                      tree->visualItemRect(tree->ScheduleNode()).center());
    Settle();
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(frame.ShownCategory(), CATEGORY_SCHEDULE);
}

// Each entry reads "text/shortcut", so "Open/" has no shortcut shown. A command with two keys
// shows one of them: Cut lists Ctrl+X but not Shift+Del.
TEST_F(KeysTest, TheSiteListMenuHoldsItsItemsWithOpenAsTheDefault) {
    EditorFrame& frame = StartFrame();
    QStringList texts;
    for (QAction* a : frame.SiteListMenu()->actions()) {
        texts << (a->isSeparator() ? QStringLiteral("|")
                                   : a->text() + "/" + a->shortcut().toString());
    }
    EXPECT_EQ(texts, (QStringList{"Open/", "New/", "|", "Modify/", "Delete/Del", "|", "Cut/Ctrl+X",
                                  "Copy/Ctrl+C", "Paste/Ctrl+V", "|", "Check Hyperlink/", "|",
                                  "Select All/Ctrl+A"}));
    ASSERT_NE(frame.SiteListMenu()->defaultAction(), nullptr);
    EXPECT_EQ(CommandOf(frame.SiteListMenu()->defaultAction()), ID_SITE_OPEN);
    EXPECT_FALSE(frame.SiteListMenu()->defaultAction()->icon().isNull());
}

TEST_F(KeysTest, HoveringAMenuItemShowsItsPromptAndAnEmptyLineWithoutOne) {
    EditorFrame& frame = StartFrame();
    QMenu* file = frame.menuBar()->actions()[0]->menu();
    // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
    file->popup(QPoint(10, 10));
    Settle();
    EditorStatusBar* status = frame.Status();
    EXPECT_TRUE(status->IsSimple());
    frame.MenuAction(ID_FILE_OPEN)->hover();
    EXPECT_EQ(status->SimpleText(), QStringLiteral("Open an existing document"));
    // Export has no prompt. The line must become empty, not keep the text of the item hovered
    // before.
    frame.MenuAction(ID_SITES_EXPORT)->hover();
    EXPECT_TRUE(status->IsSimple());
    EXPECT_EQ(status->SimpleText(), QString());
    EXPECT_FALSE(status->Offline()->isVisible()) << "one simple pane";
    // Closing the menu ends the simple mode and brings the panes back, with "Ready" in the first.
    file->close();
    Settle();
    EXPECT_FALSE(status->IsSimple());
    EXPECT_TRUE(status->Offline()->isVisible());
    EXPECT_EQ(status->DefaultPane()->text(), QStringLiteral("Ready"));
}

TEST_F(KeysTest, ToolTipsAreTheTextAfterTheNewlineAndButtonsWithoutAPromptHaveNone) {
    EditorFrame& frame = StartFrame();
    EXPECT_EQ(ToolTipText(ID_FILE_SAVE), QStringLiteral("Save"));
    EXPECT_EQ(ToolTipText(ID_APP_ABOUT), QStringLiteral("About"));
    EXPECT_EQ(PromptText(ID_APP_ABOUT),
              QStringLiteral("Display program information, version number and copyright"));
    for (int id : {ID_SITE_DELETE, ID_SITE_OPEN, ID_SITE_CHECK}) {
        EXPECT_TRUE(ToolTipText(id).isEmpty()) << id;
        QWidget* button = frame.ToolBar()->widgetForAction(frame.ToolbarAction(id));
        ASSERT_NE(button, nullptr);
        // The help event is sent directly, so the test need not wait for the hover delay.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &help);
        EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text() != QString()) << id;
    }
}

TEST_F(KeysTest, HidingTheToolbarKeepsTheMenusAndTheStatusBarToggleRelaysOut) {
    EditorFrame& frame = StartFrame();
    // Measured with both bars shown. It is the lower bound while both are hidden and must come
    // back exactly once both are shown again.
    const int splitterHeight = frame.Splitter()->height();
    frame.OnCommand(ID_VIEW_TOOLBAR);
    Settle();
    EXPECT_FALSE(frame.ToolBar()->isVisible());
    EXPECT_TRUE(frame.menuBar()->isVisible());
    EXPECT_FALSE(frame.CommandState().IsChecked(ID_VIEW_TOOLBAR));
    frame.OnCommand(ID_VIEW_STATUS_BAR);
    Settle();
    EXPECT_FALSE(frame.Status()->isVisible());
    EXPECT_FALSE(frame.CommandState().IsChecked(ID_VIEW_STATUS_BAR));
    EXPECT_GT(frame.Splitter()->height(), splitterHeight);
    frame.OnCommand(ID_VIEW_STATUS_BAR);
    frame.OnCommand(ID_VIEW_TOOLBAR);
    Settle();
    EXPECT_TRUE(frame.Status()->isVisible());
    EXPECT_TRUE(frame.ToolBar()->isVisible());
    EXPECT_EQ(frame.Splitter()->height(), splitterHeight);
}

TEST_F(KeysTest, ExitPostsACloseRequest) {
    EditorFrame& frame = StartFrame();
    // Counts the signal on both sides of Settle(): 0 right after the command and 1 afterwards, so
    // the command handler returns before the frame closes.
    QSignalSpy closed(&frame, &EditorFrame::Closed);
    frame.OnCommand(ID_APP_EXIT);
    EXPECT_EQ(closed.count(), 0) << "posted";
    Settle();
    EXPECT_EQ(closed.count(), 1);
}

}  // namespace
}  // namespace testsupport
