// Every command's state from one snapshot, by the command table's own columns.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

#include "quillet/core/CommandIds.h"
#include "quillet/core/CommandRules.h"
#include "quillet/core/CommandTable.h"

namespace quillet::core {
namespace {

// One row of the parameterised test: a snapshot and the commands it should enable. The name serves
// both as the test's suffix and as its printed form.
struct RulesCase {
    const char* name;
    CommandSnapshot snapshot;
    std::set<int> enabled;  // besides the commands that are always enabled
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const RulesCase& c, std::ostream* os) { *os << c.name; }

// A snapshot with a list on screen; selected and count are set independently, so a caller must
// keep selected at or below count for a sensible case.
CommandSnapshot Shown(std::size_t selected, std::size_t count) {
    CommandSnapshot s;
    s.siteListShown = true;
    s.selected = selected;
    s.shownCount = count;
    return s;
}

class CommandRulesTest : public ::testing::TestWithParam<RulesCase> {};

// Checks both directions: a command missing from the expected set must be disabled, just as a
// listed one must be enabled. Commands whose rule is Always are expected in each case and need no
// listing.
TEST_P(CommandRulesTest, EachCommandIsEnabledExactlyWhenItsRuleHolds) {
    const RulesCase& c = GetParam();
    for (const CommandState& state : EvaluateCommands(c.snapshot)) {
        // The lookup gives the rule and the identifier for the failure message; the assertion
        // stops the test before a null pointer would be read.
        const CommandSpec* command = FindCommand(state.id);
        ASSERT_NE(command, nullptr);
        const bool expected = command->enabled == EnablingRule::Always || c.enabled.count(state.id);
        EXPECT_EQ(state.enabled, expected) << command->identifier;
    }
}

// What a shown list enables by itself, even with no rows and no selection. The cases below add to
// it through With.
const std::set<int> kListShown = {ID_SITE_NEW, ID_SITES_EXPORT, ID_SITES_IMPORT, ID_EDIT_FIND};
// Takes the base set by value, so kListShown stays unchanged however many cases extend it.
std::set<int> With(std::set<int> base, std::initializer_list<int> more) {
    base.insert(more);
    return base;
}

CommandSnapshot Modified() {
    CommandSnapshot s;
    s.documentModified = true;
    return s;
}
CommandSnapshot History(bool undo, bool redo) {
    CommandSnapshot s;
    s.canUndo = undo;
    s.canRedo = redo;
    return s;
}
CommandSnapshot NothingShownButAClipboard() {
    // The facts of a list that was shown do not count once none is.
    CommandSnapshot s;
    s.selected = 2;
    s.shownCount = 5;
    s.clipboardOffersSites = true;
    return s;
}
// Overwrites all three facts at once, so false here also clears what the passed snapshot had set.
// The snapshot is a copy and the caller's own stays as it was.
CommandSnapshot With(CommandSnapshot s, bool clipboard, bool offline, bool running) {
    s.clipboardOffersSites = clipboard;
    s.offlineForCheck = offline;
    s.checkRunning = running;
    return s;
}

const std::set<int> kSelected = {ID_SITE_DELETE, ID_EDIT_CUT,   ID_EDIT_COPY,
                                 ID_SITE_OPEN,   ID_SITE_CHECK, ID_EDIT_SELECT_ALL};

// Neighbouring cases differ by few facts, so a failure points to one rule. With 0 of 3 rows
// selected only ID_EDIT_SELECT_ALL joins the list's own commands; with 1 selected ID_SITE_MODIFY
// is enabled, and with 2 it is not. The offline and check_running cases repeat the two-row
// selection and lose just ID_SITE_CHECK. The names become parts of test names, so they must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandRulesTest,
    ::testing::Values(
        RulesCase{"start", CommandSnapshot{}, {}},
        RulesCase{"nothing_shown", NothingShownButAClipboard(), {}},
        RulesCase{"modified", Modified(), {ID_FILE_SAVE}},
        RulesCase{"undo_and_redo", History(true, true), {ID_EDIT_UNDO, ID_EDIT_REDO}},
        RulesCase{"redo_only", History(false, true), {ID_EDIT_REDO}},
        RulesCase{"empty_list", Shown(0, 0), kListShown},
        RulesCase{"sites_none_selected", Shown(0, 3), With(kListShown, {ID_EDIT_SELECT_ALL})},
        RulesCase{"one_selected", Shown(1, 3),
                  With(With(kListShown, {ID_SITE_MODIFY}),
                       {ID_SITE_DELETE, ID_EDIT_CUT, ID_EDIT_COPY, ID_SITE_OPEN, ID_SITE_CHECK,
                        ID_EDIT_SELECT_ALL})},
        RulesCase{"two_selected", Shown(2, 3),
                  With(kListShown, {ID_SITE_DELETE, ID_EDIT_CUT, ID_EDIT_COPY, ID_SITE_OPEN,
                                    ID_SITE_CHECK, ID_EDIT_SELECT_ALL})},
        RulesCase{"clipboard_offers_sites", With(Shown(0, 0), true, false, false),
                  With(kListShown, {ID_EDIT_PASTE})},
        RulesCase{"offline", With(Shown(2, 3), false, true, false),
                  With(kListShown, {ID_SITE_DELETE, ID_EDIT_CUT, ID_EDIT_COPY, ID_SITE_OPEN,
                                    ID_EDIT_SELECT_ALL})},
        RulesCase{"check_running", With(Shown(2, 3), false, false, true),
                  With(kListShown, {ID_SITE_DELETE, ID_EDIT_CUT, ID_EDIT_COPY, ID_SITE_OPEN,
                                    ID_EDIT_SELECT_ALL})}),
    [](const auto& info) { return std::string(info.param.name); });

// The toolbar is set to hidden while the other two facts are true, so a check mark that ignored
// its fact would fail at least one expectation.
TEST(CommandRulesChecks, TheThreeToggledCommandsFollowTheirFacts) {
    CommandSnapshot s;
    s.offline = true;
    s.toolbarShown = false;
    s.statusBarShown = true;
    EXPECT_TRUE(EvaluateCommand(ID_WORK_OFFLINE, s).checked);
    EXPECT_FALSE(EvaluateCommand(ID_VIEW_TOOLBAR, s).checked);
    EXPECT_TRUE(EvaluateCommand(ID_VIEW_STATUS_BAR, s).checked);
    for (const CommandState& state : EvaluateCommands(s)) {
        const bool toggled = state.id == ID_WORK_OFFLINE || state.id == ID_VIEW_TOOLBAR ||
                             state.id == ID_VIEW_STATUS_BAR;
        // Being checkable belongs to the command and not to its state: the toolbar command is
        // unchecked here and still has to be checkable.
        EXPECT_EQ(state.checkable, toggled) << state.id;
    }
    // A command outside the table is always enabled.
    EXPECT_TRUE(EvaluateCommand(12345, CommandSnapshot{}).enabled);
}

TEST(CommandTableTexts, MenuTextsSplitIntoLabelShortcutPromptAndTip) {
    const CommandSpec* save = FindCommand(ID_FILE_SAVE);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(MenuLabel(save->menuText), "&Save");
    EXPECT_EQ(MenuShortcut(save->menuText), "Ctrl+S");
    // The blank after the tab is not part of the shortcut, and a text without a tab, as in the
    // next line, has none.
    EXPECT_EQ(MenuShortcut("Copy\t Ctrl+C"), "Ctrl+C");
    EXPECT_EQ(MenuShortcut("Modify"), "");
    EXPECT_EQ(PromptText(ID_FILE_SAVE), "Save the active document");
    EXPECT_EQ(ToolTipText(ID_FILE_SAVE), "Save");
    // Commands without a prompt string show an empty status line and no tool tip.
    EXPECT_EQ(PromptText(ID_SITES_EXPORT), "");
    EXPECT_EQ(ToolTipText(ID_SITE_DELETE), "");
    // Undo and Redo lead the Edit menu; Redo has both of its keys.
    const MenuSpec& edit = MainMenu()[1];
    // Asserted rather than expected, because the next two lines index the items and would read
    // past the end of a shorter menu.
    ASSERT_GE(edit.items.size(), 2u);
    EXPECT_EQ(edit.items[0], ID_EDIT_UNDO);
    EXPECT_EQ(edit.items[1], ID_EDIT_REDO);
    EXPECT_STREQ(FindCommand(ID_EDIT_REDO)->keys[0], "Ctrl+Y");
    EXPECT_STREQ(FindCommand(ID_EDIT_REDO)->keys[1], "Ctrl+Shift+Z");
}

TEST(CommandTableTexts, EveryKeyBelongsToOneCommandAndEveryMenuItemToTheTable) {
    std::set<std::string> keys;
    for (const CommandSpec& command : Commands()) {
        for (const char* key : command.keys) {
            if (key != nullptr) {
                // insert reports false in second when the key is already there, so a key given to
                // two commands fails at its second owner. The set holds strings, so texts are
                // compared and not pointers.
                EXPECT_TRUE(keys.insert(key).second) << key;
            }
        }
    }
    for (const MenuSpec& menu : MainMenu()) {
        for (int id : menu.items) {
            // An entry of 0 names no command, so it is skipped here and left out of the toolbar
            // count below.
            if (id != 0) {
                EXPECT_NE(FindCommand(id), nullptr) << id;
            }
        }
    }
    // The toolbar keeps its ten buttons.
    EXPECT_EQ(std::count_if(ToolbarLayout().begin(), ToolbarLayout().end(),
                            [](int id) { return id != 0; }),
              10);
}

}  // namespace
}  // namespace quillet::core
