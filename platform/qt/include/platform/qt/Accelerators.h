// The keyboard accelerator table of a frame window (TranslateAcceleratorA in the message loop,
// before any window of the frame sees the key): a key of the table pressed anywhere in the
// window gives its command to the window's command handler, whatever state the command's
// menu items and buttons show, so a greyed command still runs from its key and its handler
// checks its own preconditions. Qt delivers no shortcut of a disabled action, so the table
// does not use QAction shortcuts; it watches the key presses addressed to the window.
//
// Kept:
// - A key of the table belongs to the table. Its press is taken where it first reaches the
//   window: at the window itself, as the window system delivers it, or at the widget it was
//   sent to. No widget gets it afterwards (a tree's own Ctrl+C, a list's own Ctrl+A do not
//   run), and no shortcut of Qt's (a QAction's, a QShortcut's) fires for it: the table
//   answers the press's shortcut override itself.
// - The command runs as a queued call on the window's thread once the key event has
//   returned, one call per press. A command that opens a modal window or replaces widgets
//   therefore never runs inside the delivery of an event to a widget it may delete, and no
//   part of the press is left to be delivered again when the modal window closes. A press
//   taken before a modal window opened (a quick second press behind the command that opened
//   it) gives nothing while that window is open: the window would have had the key.
// - A text field with the focus (a QLineEdit: an edit control of a page, an in-place label
//   editor) still edits its text with the key, as edit controls do under the dialog-style
//   keyboard handling that passes every key to the focused control before the accelerators
//   are applied: the field gets a copy of the press before the command runs (Del deletes a
//   character there and also gives ID_SITE_DELETE). The copy reaches the field only, never
//   its parents, and fires no shortcut.
// - Keys pressed in other windows (menus while they are open, dialogs, message boxes) give no
//   command; neither do keys sent to the window while a popup or another modal window is
//   open. Automatic repeats give the command again, as held keys do on the platform.
#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QKeyEvent;

namespace platform::qt {

struct Accelerator {
    QKeyCombination key;
    int command;
};

class AcceleratorTable : public QObject {
    Q_OBJECT

public:
    // `dispatch` receives each command, as a queued call on `window`'s thread; none arrives
    // once the window (which owns the table) is gone.
    AcceleratorTable(QWidget* window, std::vector<Accelerator> accelerators,
                     std::function<void(int command)> dispatch);
    ~AcceleratorTable() override;
    AcceleratorTable(const AcceleratorTable&) = delete;
    AcceleratorTable& operator=(const AcceleratorTable&) = delete;

    // The command of a key (modifiers other than Ctrl, Shift, Alt and Meta are ignored), 0
    // for none.
    int CommandFor(QKeyCombination key) const;
    const std::vector<Accelerator>& Entries() const { return accelerators_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a key event addressed to `watched` is the window's to translate now.
    bool Translates(const QObject* watched) const;
    // Gives the focused text field of the window its copy of the press.
    void PassToTextField(const QKeyEvent& press);
    // The queued call of a taken press.
    void Run(int command);

    QPointer<QWidget> window_;
    std::vector<Accelerator> accelerators_;
    std::function<void(int)> dispatch_;
    // The text field that is getting its copy of a press, while it gets it.
    QPointer<QWidget> passingTo_;
};

}  // namespace platform::qt
