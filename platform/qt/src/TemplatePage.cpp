/*
 * Builds a child page of controls from a dialog template and turns their Qt signals into one
 * signal, Notified, that carries the control's id and the kind of event. The constructor lets
 * form_ create the controls, connects each one, sizes the page and registers a window handle for
 * it. Lookups and check states pass straight to form_. Times are handled here, because a change
 * the program makes must stay silent.
 */
#include "platform/qt/TemplatePage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>

#include "platform/qt/WindowRegistry.h"

namespace platform::qt {

TemplatePage::TemplatePage(const DialogTemplate& dialogTemplate, QWidget* parent)
    : TemplatePage(dialogTemplate, parent, BaseUnitsFor(DialogFont(dialogTemplate))) {}

TemplatePage::TemplatePage(const DialogTemplate& dialogTemplate, QWidget* parent,
                           DialogBaseUnits base)
    : QWidget(parent), form_(dialogTemplate, this, base) {
    for (const auto& [widget, id] : form_.Controls()) Connect(widget, id);
    // Its size is the layout's: the template's, or more where a text needs it.
    adjustSize();
    HwndFor(this);
}

TemplatePage::~TemplatePage() = default;

// Check boxes, radio buttons and push buttons share the first branch. Its clicked signal comes
// from a click, not from SetChecked; textChanged, in contrast, also reports a setText by the
// program.
void TemplatePage::Connect(QWidget* widget, int id) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        connect(button, &QAbstractButton::clicked, this,
                [this, id] { emit Notified(id, Notification::Clicked); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        connect(edit, &QLineEdit::textChanged, this,
                [this, id] { emit Notified(id, Notification::Changed); });
    } else if (auto* picker = qobject_cast<QTimeEdit*>(widget)) {
        connect(picker, &QTimeEdit::timeChanged, this, [this, id] {
            if (!settingByProgram_) emit Notified(id, Notification::DateTimeChanged);
        });
    }
}

QWidget* TemplatePage::Control(int id) const { return form_.Control(id); }

int TemplatePage::ControlId(const QWidget* widget) const { return form_.ControlId(widget); }

std::vector<QWidget*> TemplatePage::TabStops() const { return form_.TabStops(); }

bool TemplatePage::IsChecked(int id) const { return form_.IsChecked(id); }

void TemplatePage::SetChecked(int id, bool checked) { form_.SetChecked(id, checked); }

// Gives a null QTime when ControlAs finds no time picker under the id.
QTime TemplatePage::Time(int id) const {
    auto* picker = ControlAs<QTimeEdit>(id);
    return picker ? picker->time() : QTime();
}

void TemplatePage::SetTime(int id, QTime time) {
    auto* picker = ControlAs<QTimeEdit>(id);
    if (!picker) return;
    // timeChanged is emitted inside setTime, so the flag has to be up around exactly that call for
    // the lambda in Connect to drop it.
    settingByProgram_ = true;
    picker->setTime(time);
    settingByProgram_ = false;
}

}  // namespace platform::qt
