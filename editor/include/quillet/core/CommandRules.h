// Every command's state, computed from one snapshot of the editor's state by the command
// table's own `enabled` and `checked` columns (CommandTable.h): the table is the one place
// that says when a command is available.
//
// The snapshot holds facts, not states. Some of them are taken when the site commands are
// evaluated (after the right pane changed, after a list's selection changed, on a left
// click in the shown list, before a context menu opens): the selection, the shown count,
// whether the clipboard offers sites, the offline state, whether a check runs. The
// clipboard is looked at only then, never when it changes. The others follow at once: the
// modified flag, the history, the view toggles. With no site list shown every site command
// is disabled, Paste included.
//
// A disabled command is only greyed: its keys still reach its handler, and every handler
// checks its own preconditions.
#pragma once

#include <cstddef>
#include <vector>

#include "quillet/core/CommandTable.h"

namespace quillet::core {

struct CommandSnapshot {
    // At once.
    bool documentModified = false;
    bool canUndo = false;
    bool canRedo = false;
    bool toolbarShown = true;
    bool statusBarShown = true;
    bool offline = false;  // the check mark of Work Offline (refreshed at every idle pass)
    // When the site commands are evaluated.
    bool siteListShown = false;
    std::size_t selected = 0;    // selected sites of the shown list
    std::size_t shownCount = 0;  // sites the shown list shows (filtered: the shown ones)
    bool clipboardOffersSites = false;
    bool offlineForCheck = false;  // the offline state when the site commands were evaluated
    bool checkRunning = false;
};

bool IsEnabled(EnablingRule rule, const CommandSnapshot& snapshot);
bool IsChecked(CheckRule rule, const CommandSnapshot& snapshot);

struct CommandState {
    int id;
    bool enabled;
    bool checkable;
    bool checked;
};

// The state of every command of the table, in the table's order.
std::vector<CommandState> EvaluateCommands(const CommandSnapshot& snapshot);
// One command's state; a command outside the table is enabled and not checkable.
CommandState EvaluateCommand(int id, const CommandSnapshot& snapshot);

}  // namespace quillet::core
