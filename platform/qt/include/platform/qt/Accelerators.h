// The keyboard accelerator table of a frame window (TranslateAcceleratorA on a window that
// has no menu of its own): a key pressed anywhere in the window gives its command to the
// window's command handler, whatever state the command's menu items and buttons show, so a
// greyed command still runs from its key and its handler checks its own preconditions.
//
// Qt delivers no shortcut of a disabled action, so the table does not use QAction
// shortcuts: it watches the key presses that reach the widgets of the window, on their way
// to the widget that has the focus. The key still goes on to that widget afterwards (a Del
// in a text box deletes a character and also gives its command), as the window kit's
// dialog-style keyboard handling passes every key on before the accelerators are applied.
// Keys pressed in other windows (menus while they are open, dialogs, message boxes) give no
// command. Automatic repeats give the command again, as held keys do on the platform.
#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace platform::qt {

struct Accelerator {
    QKeyCombination key;
    int command;
};

class AcceleratorTable : public QObject {
    Q_OBJECT

public:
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
    QPointer<QWidget> window_;
    std::vector<Accelerator> accelerators_;
    std::function<void(int)> dispatch_;
    const QEvent* lastEvent_ = nullptr;
    QPointer<QWidget> lastReceiver_;
};

}  // namespace platform::qt
