#include "platform/qt/TemplatePage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>

#include "TemplateControls.h"
#include "platform/qt/WindowRegistry.h"

namespace platform::qt {

TemplatePage::TemplatePage(const DialogTemplate& dialogTemplate, QWidget* parent)
    : TemplatePage(dialogTemplate, parent, BaseUnitsFor(DialogFont(dialogTemplate))) {}

TemplatePage::TemplatePage(const DialogTemplate& dialogTemplate, QWidget* parent,
                           DialogBaseUnits base)
    : QWidget(parent), base_(base) {
    Build(dialogTemplate);
    HwndFor(this);
}

TemplatePage::~TemplatePage() = default;

void TemplatePage::Build(const DialogTemplate& t) {
    setFont(DialogFont(t));
    setFixedSize(DluToPixelsX(t.cx, base_), DluToPixelsY(t.cy, base_));
    TemplateControlBuilder builder(this, base_);
    QWidget* previousTabStop = nullptr;
    for (const DialogControl& c : t.controls) {
        QWidget* widget = builder.Add(c);
        Connect(widget, c.id);
        if (!controls_.count(c.id)) controls_[c.id] = widget;
        allControls_.emplace_back(widget, c.id);
        // Tab follows the template's order, whatever order Qt met the widgets in.
        if (widget->focusPolicy() & Qt::TabFocus) {
            if (previousTabStop) setTabOrder(previousTabStop, widget);
            previousTabStop = widget;
        }
    }
}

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

QWidget* TemplatePage::Control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

int TemplatePage::ControlId(const QWidget* widget) const {
    for (const auto& [w, id] : allControls_) {
        if (w == widget) return id;
    }
    return 0;
}

std::vector<QWidget*> TemplatePage::TabStops() const {
    std::vector<QWidget*> stops;
    for (const auto& [w, id] : allControls_) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) stops.push_back(w);
    }
    return stops;
}

bool TemplatePage::IsChecked(int id) const {
    auto* button = ControlAs<QAbstractButton>(id);
    return button && button->isChecked();
}

void TemplatePage::SetChecked(int id, bool checked) {
    auto* button = ControlAs<QAbstractButton>(id);
    if (!button) return;
    QButtonGroup* group = button->group();
    // An exclusive group refuses to uncheck its checked button; the platform allows it.
    const bool exclusive = group && group->exclusive();
    if (exclusive && !checked) group->setExclusive(false);
    button->setChecked(checked);
    if (exclusive && !checked) group->setExclusive(true);
}

QTime TemplatePage::Time(int id) const {
    auto* picker = ControlAs<QTimeEdit>(id);
    return picker ? picker->time() : QTime();
}

void TemplatePage::SetTime(int id, QTime time) {
    auto* picker = ControlAs<QTimeEdit>(id);
    if (!picker) return;
    settingByProgram_ = true;
    picker->setTime(time);
    settingByProgram_ = false;
}

}  // namespace platform::qt
