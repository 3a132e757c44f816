#include "platform/qt/Accelerators.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>
#include <utility>

namespace platform::qt {
namespace {

constexpr Qt::KeyboardModifiers kAcceleratorModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

QKeyCombination Normalised(QKeyCombination key) {
    return QKeyCombination(key.keyboardModifiers() & kAcceleratorModifiers, key.key());
}

}  // namespace

AcceleratorTable::AcceleratorTable(QWidget* window, std::vector<Accelerator> accelerators,
                                   std::function<void(int)> dispatch)
    : QObject(window),
      window_(window),
      accelerators_(std::move(accelerators)),
      dispatch_(std::move(dispatch)) {
    // Application-wide: a press is seen at the window before the window hands it to a
    // widget, and also when it is sent to a widget straight away.
    qApp->installEventFilter(this);
}

AcceleratorTable::~AcceleratorTable() {
    if (qApp) qApp->removeEventFilter(this);
}

int AcceleratorTable::CommandFor(QKeyCombination key) const {
    const QKeyCombination wanted = Normalised(key);
    for (const Accelerator& a : accelerators_) {
        if (Normalised(a.key) == wanted) return a.command;
    }
    return 0;
}

bool AcceleratorTable::Translates(const QObject* watched) const {
    if (!window_) return false;
    // An open popup (a menu) or another modal window has the keys.
    if (QApplication::activePopupWidget() != nullptr) return false;
    if (const QWidget* modal = QApplication::activeModalWidget();
        modal != nullptr && modal != window_) {
        return false;
    }
    if (watched->isWindowType()) return watched == window_->windowHandle();
    return watched->isWidgetType() && static_cast<const QWidget*>(watched)->window() == window_;
}

bool AcceleratorTable::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) {
        return QObject::eventFilter(watched, event);
    }
    if (passingTo_) {
        // A text field's copy of a press, on its way: no shortcut takes it, the field gets
        // it, and what the field leaves goes no further.
        event->accept();
        return type == QEvent::ShortcutOverride || watched != passingTo_;
    }
    if (!Translates(watched)) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int command = CommandFor(key->keyCombination());
    if (command == 0) return QObject::eventFilter(watched, event);
    // The table's own key: accepting the override keeps every shortcut away from it, and the
    // press itself stops here.
    event->accept();
    if (type == QEvent::ShortcutOverride) return true;
    PassToTextField(*key);
    QMetaObject::invokeMethod(
        this, [this, command] { Run(command); }, Qt::QueuedConnection);
    return true;
}

void AcceleratorTable::Run(int command) {
    // A modal window that a command opened after this press was taken (a quick second press)
    // has the keys now: on the platform the press would have gone to that window.
    if (const QWidget* modal = QApplication::activeModalWidget();
        modal != nullptr && modal != window_) {
        return;
    }
    if (dispatch_) dispatch_(command);
}

void AcceleratorTable::PassToTextField(const QKeyEvent& press) {
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (field == nullptr || field->window() != window_) return;
    QKeyEvent copy(press.type(), press.key(), press.modifiers(), press.nativeScanCode(),
                   press.nativeVirtualKey(), press.nativeModifiers(), press.text(),
                   press.isAutoRepeat(), press.count());
    passingTo_ = field;
    QCoreApplication::sendEvent(field, &copy);
    passingTo_ = nullptr;
}

}  // namespace platform::qt
