// The command-state table of the frame (the window kit's UI update map): for each listed
// command whether it is enabled and checked, and where the state is mirrored. Every entry
// starts enabled and unchecked; a command outside the table is always enabled.
//
// The frame's actions carry their command's identifier as their data. Popup menus take the
// states when they open (ApplyToMenu); the toolbar takes them at the next idle pass, or at
// once where the caller asks (UpdateToolBar), and only for the entries that changed since
// its last update.
#pragma once

#include <span>
#include <vector>

class QAction;
class QMenu;
class QToolBar;

namespace editor {

class CommandStateTable {
public:
    struct Entry {
        int id;
        bool mirroredToToolbar;
        bool enabled = true;
        bool checked = false;
        bool toolbarPending = false;  // changed since the toolbar's last update
    };

    CommandStateTable();

    bool Has(int id) const;
    bool IsEnabled(int id) const;
    bool IsChecked(int id) const;
    void SetEnabled(int id, bool enabled);
    void SetChecked(int id, bool checked);

    void ApplyToMenu(QMenu& menu) const;
    // Returns how many buttons changed.
    int UpdateToolBar(QToolBar& toolbar);

    std::span<const Entry> Entries() const { return entries_; }

private:
    Entry* Find(int id);
    const Entry* Find(int id) const;

    std::vector<Entry> entries_;
};

// The command identifier an action of the frame carries, 0 for none.
int CommandOf(const QAction* action);

}  // namespace editor
