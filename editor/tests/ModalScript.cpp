/*
 * Polls the top-level windows every 10 ms, which also works inside a dialog's own modal loop
 * because timers keep firing there. A property set on the window itself marks it as handled, so
 * the script runs once for each new window. Ticks then count how long a handled window stays open,
 * starting again at 0 when none is found.
 */
#include "ModalScript.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/qt/TemplateDialog.h"

namespace testsupport {
namespace {
constexpr int kPollMs = 10;
constexpr int kGiveUpTicks = 3000;  // 30 s
constexpr char kSeenProperty[] = "modalScriptSeen";
}  // namespace

ModalScript::ModalScript(QString objectName, std::function<void(QWidget&)> script)
    : objectName_(std::move(objectName)), script_(std::move(script)) {
    poll_.setInterval(kPollMs);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
        QWidget* open = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == objectName_ && w->isVisible()) open = w;
        }
        if (open == nullptr) {
            ticks_ = 0;
            return;
        }
        // A window the script has not seen yet (a new dialog may take the old one's address).
        if (!open->property(kSeenProperty).toBool()) {
            open->setProperty(kSeenProperty, true);
            ticks_ = 0;
            ++runs_;
            if (QWidget* owner = open->parentWidget(); owner && !owner->isVisible()) {
                ownerShown_ = false;
            }
            script_(*open);
            return;
        }
        // Compared with ==, so a window that stays open is reported once, not on each further
        // tick.
        if (++ticks_ == kGiveUpTicks) {
            ADD_FAILURE() << objectName_.toStdString() << " was left open";
            if (auto* dialog = qobject_cast<platform::qt::TemplateDialog*>(open)) dialog->End(-100);
        }
    });
    poll_.start();
}

ModalScript::~ModalScript() { poll_.stop(); }

}  // namespace testsupport
