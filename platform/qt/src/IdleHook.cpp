#include "platform/qt/IdleHook.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <utility>

namespace platform::qt {
namespace {

// The counterparts of the messages that do not arm an idle pass: mouse movement, painting
// and the system's timers; and Qt's own bookkeeping of its object tree, which has no
// message at all (a single-shot timer leaving its parent, a widget asking to be polished).
bool ArmsIdle(QEvent::Type type) {
    switch (type) {
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
        case QEvent::ChildRemoved:
        case QEvent::Polish:
        case QEvent::PolishRequest:
        case QEvent::DeferredDelete:
        case QEvent::MouseMove:
        case QEvent::HoverMove:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::Timer:
            return false;
        default:
            return true;
    }
}

}  // namespace

IdleHook::IdleHook(std::function<void()> onIdle, QObject* parent)
    : QObject(parent), onIdle_(std::move(onIdle)) {
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &IdleHook::OnAboutToBlock);
    }
    QCoreApplication::instance()->installEventFilter(this);
}

IdleHook::~IdleHook() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool IdleHook::eventFilter(QObject* watched, QEvent* event) {
    if (!inPass_ && !armed_ && ArmsIdle(event->type())) armed_ = true;
    return QObject::eventFilter(watched, event);
}

void IdleHook::OnAboutToBlock() {
    if (!armed_ || inPass_) return;
    armed_ = false;
    inPass_ = true;
    ++passes_;
    if (onIdle_) onIdle_();
    inPass_ = false;
}

}  // namespace platform::qt
