/*
 * Holds the enabled and checked state of the listed commands and copies it to menus and the
 * toolbar. SetEnabled and SetChecked only record a change; ApplyToMenu copies the state whenever
 * it is called, while UpdateToolBar handles just the entries marked as pending. Actions are
 * matched to entries by the command id in their data.
 */
#include "editor/CommandState.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include "editor/EditorResources.h"

namespace editor {

CommandStateTable::CommandStateTable()
    : entries_{
          {ID_VIEW_TOOLBAR, false}, {ID_VIEW_STATUS_BAR, false}, {ID_FILE_SAVE, true},
          {ID_SITE_MODIFY, false},  {ID_EDIT_SELECT_ALL, false}, {ID_SITE_DELETE, true},
          {ID_EDIT_CUT, true},      {ID_EDIT_COPY, true},        {ID_EDIT_PASTE, true},
          {ID_SITE_OPEN, true},     {ID_SITE_CHECK, true},       {ID_WORK_OFFLINE, false},
          {ID_SITE_NEW, false},     {ID_SITES_EXPORT, false},    {ID_SITES_IMPORT, false},
      } {}

CommandStateTable::Entry* CommandStateTable::Find(int id) {
    for (Entry& e : entries_) {
        if (e.id == id) return &e;
    }
    return nullptr;
}

const CommandStateTable::Entry* CommandStateTable::Find(int id) const {
    for (const Entry& e : entries_) {
        if (e.id == id) return &e;
    }
    return nullptr;
}

bool CommandStateTable::Has(int id) const { return Find(id) != nullptr; }

bool CommandStateTable::IsEnabled(int id) const {
    const Entry* e = Find(id);
    // A command outside the table counts as enabled, but in IsChecked as not checked.
    return e == nullptr || e->enabled;
}

bool CommandStateTable::IsChecked(int id) const {
    const Entry* e = Find(id);
    return e != nullptr && e->checked;
}

void CommandStateTable::SetEnabled(int id, bool enabled) {
    Entry* e = Find(id);
    if (e == nullptr || e->enabled == enabled) return;
    e->enabled = enabled;
    // Reached only on a real change, so setting the same value again causes no toolbar work.
    e->toolbarPending = e->mirroredToToolbar;
}

void CommandStateTable::SetChecked(int id, bool checked) {
    Entry* e = Find(id);
    if (e == nullptr || e->checked == checked) return;
    e->checked = checked;
    e->toolbarPending = e->mirroredToToolbar;
}

void CommandStateTable::ApplyToMenu(QMenu& menu) const {
    for (QAction* action : menu.actions()) {
        const Entry* e = Find(CommandOf(action));
        if (e == nullptr) continue;
        action->setEnabled(e->enabled);
        // setChecked does not emit triggered, so the command itself does not run.
        if (action->isCheckable()) action->setChecked(e->checked);
    }
}

// Returns the number of actions updated, not of commands: an id on two buttons counts twice. The
// pending mark is cleared even if no button matches.
int CommandStateTable::UpdateToolBar(QToolBar& toolbar) {
    int changed = 0;
    for (Entry& e : entries_) {
        if (!e.toolbarPending) continue;
        e.toolbarPending = false;
        for (QAction* action : toolbar.actions()) {
            if (CommandOf(action) != e.id) continue;
            action->setEnabled(e.enabled);
            if (action->isCheckable()) action->setChecked(e.checked);
            ++changed;
        }
    }
    return changed;
}

int CommandOf(const QAction* action) {
    if (action == nullptr) return 0;
    bool ok = false;
    const int id = action->data().toInt(&ok);
    // Separators and other actions without a number give 0, meaning no command.
    return ok ? id : 0;
}

}  // namespace editor
