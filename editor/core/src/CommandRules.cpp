/*
 * Works out from a snapshot of the editor's state whether commands are enabled and checked.
 * Evaluating the whole table and evaluating a single id both go through StateOf, which applies the
 * two rules stored with the command. Nothing is kept between calls, so a result depends only on
 * the snapshot and the table.
 */
#include "quillet/core/CommandRules.h"

namespace quillet::core {

// Rules about the site list also require it to be shown: with the list hidden, a selected count of
// 3 still gives false for SitesSelected.
bool IsEnabled(EnablingRule rule, const CommandSnapshot& s) {
    const bool shown = s.siteListShown;
    switch (rule) {
        case EnablingRule::Always:
            return true;
        case EnablingRule::DocumentModified:
            return s.documentModified;
        case EnablingRule::SiteListShown:
            return shown;
        case EnablingRule::OneSiteSelected:
            return shown && s.selected == 1;
        case EnablingRule::SitesSelected:
            return shown && s.selected >= 1;
        case EnablingRule::PasteOffered:
            return shown && s.clipboardOffersSites;
        case EnablingRule::CheckPossible:
            return shown && s.selected >= 1 && !s.offlineForCheck && !s.checkRunning;
        case EnablingRule::ListHasSites:
            return shown && s.shownCount >= 1;
        case EnablingRule::CanUndo:
            return s.canUndo;
        case EnablingRule::CanRedo:
            return s.canRedo;
    }
    // Reached only for a value without a case above; such a command stays enabled.
    return true;
}

bool IsChecked(CheckRule rule, const CommandSnapshot& s) {
    switch (rule) {
        case CheckRule::None:
            return false;
        case CheckRule::WhileOffline:
            return s.offline;
        case CheckRule::ToolbarShown:
            return s.toolbarShown;
        case CheckRule::StatusBarShown:
            return s.statusBarShown;
    }
    return false;
}

namespace {
// The third field says whether the command can carry a check mark at all, the fourth whether it
// does now. A hidden toolbar gives true and false, a plain command false and false.
CommandState StateOf(const CommandSpec& command, const CommandSnapshot& snapshot) {
    return {command.id, IsEnabled(command.enabled, snapshot), command.checked != CheckRule::None,
            IsChecked(command.checked, snapshot)};
}
}  // namespace

std::vector<CommandState> EvaluateCommands(const CommandSnapshot& snapshot) {
    std::vector<CommandState> states;
    states.reserve(Commands().size());
    for (const CommandSpec& command : Commands()) states.push_back(StateOf(command, snapshot));
    return states;
}

CommandState EvaluateCommand(int id, const CommandSnapshot& snapshot) {
    const CommandSpec* command = FindCommand(id);
    // An id without a table entry counts as enabled and not checkable.
    if (command == nullptr) return {id, true, false, false};
    return StateOf(*command, snapshot);
}

}  // namespace quillet::core
