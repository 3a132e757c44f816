// The widgets behind template controls, shared by the modal template dialog and the child
// template page: one builder makes each control at its pixel geometry and puts automatic
// radio buttons into the groups their WS_GROUP marks form.
#pragma once

#include <QWidget>

#include "platform/DialogTemplate.h"
#include "platform/qt/DialogUnits.h"

class QButtonGroup;

namespace platform::qt {

// The property a static or button keeps its icon resource id in (BM_SETIMAGE's previous
// value).
inline constexpr const char* kIconProperty = "palisarIconId";

class TemplateControlBuilder {
public:
    TemplateControlBuilder(QWidget* parent, DialogBaseUnits base);

    // Makes the control's widget as a child of the parent, at the template's geometry:
    // static text -> QLabel (SS_LEFTNOWORDWRAP: on one line), SS_ICON -> QLabel with the icon,
    // SS_BITMAP -> empty QLabel, SS_GRAYFRAME -> plain box frame, SS_ETCHEDHORZ -> sunken line,
    // edit -> QLineEdit, push button -> QPushButton (not yet default), BS_AUTOCHECKBOX ->
    // QCheckBox, BS_AUTORADIOBUTTON -> QRadioButton in its group, combo box -> QComboBox,
    // time picker -> QTimeEdit. Focus policy follows WS_TABSTOP, WS_DISABLED disables it.
    QWidget* Add(const DialogControl& control);

    // The id of the first enabled tab-stop control added, 0 when none.
    int FirstTabStopId() const { return firstTabStopId_; }

private:
    QWidget* MakeStatic(const DialogControl& c, const QRect& rect);
    QWidget* MakeButton(const DialogControl& c, const QRect& rect);
    QWidget* MakeTimePicker(const DialogControl& c, const QRect& rect);

    QWidget* parent_;
    DialogBaseUnits base_;
    bool first_ = true;
    // The exclusive group of the radio buttons since the last WS_GROUP, made on first need.
    QButtonGroup* radioGroup_ = nullptr;
    int firstTabStopId_ = 0;
};

}  // namespace platform::qt
