#include "platform/qt/Accelerators.h"

#include <QApplication>
#include <QKeyEvent>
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

bool AcceleratorTable::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !window_ || !watched->isWidgetType()) {
        return QObject::eventFilter(watched, event);
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != window_) return QObject::eventFilter(watched, event);
    // A key press travels from the focus widget up to its parents, and the filter sees each
    // step: act on the first only. Without a focus widget in the window, the first step is
    // the one whose receiver is not above the previous receiver of the same event.
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus->window() == window_) {
        if (widget != focus) return QObject::eventFilter(watched, event);
    } else {
        const bool propagated =
            event == lastEvent_ && lastReceiver_ && widget->isAncestorOf(lastReceiver_);
        lastEvent_ = event;
        lastReceiver_ = widget;
        if (propagated) return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (const int command = CommandFor(key->keyCombination()); command != 0 && dispatch_) {
        dispatch_(command);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform::qt
