// The widgets behind template controls, for TemplateForm: one builder makes each control and
// puts automatic radio buttons into the groups their WS_GROUP marks form; the form places
// them on its grid.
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

    // Makes the control's widget as a child of the parent, with the size policy its place
    // wants: static text -> QLabel (on one line for SS_LEFTNOWORDWRAP and for a static one
    // line tall, else word-wrapped in its width), SS_ICON -> QLabel with the icon,
    // SS_BITMAP -> empty QLabel, SS_GRAYFRAME -> plain box frame, SS_ETCHEDHORZ -> sunken line,
    // edit -> QLineEdit, push button -> QPushButton (not yet default), BS_AUTOCHECKBOX ->
    // QCheckBox, BS_AUTORADIOBUTTON -> QRadioButton in its group, combo box -> QComboBox,
    // time picker -> QTimeEdit. Focus policy follows WS_TABSTOP, WS_DISABLED disables it.
    QWidget* Add(const DialogControl& control);

    // The id of the first enabled tab-stop control added, 0 when none.
    int FirstTabStopId() const { return firstTabStopId_; }
    // The pixels an icon static shows its icon at: its template size, or 32 x 32 unsized.
    static QSize IconPixels(const DialogControl& c, const DialogBaseUnits& base);

private:
    QWidget* MakeStatic(const DialogControl& c);
    QWidget* MakeButton(const DialogControl& c);
    QWidget* MakeTimePicker(const DialogControl& c);

    QWidget* parent_;
    DialogBaseUnits base_;
    bool first_ = true;
    // The exclusive group of the radio buttons since the last WS_GROUP, made on first need.
    QButtonGroup* radioGroup_ = nullptr;
    int firstTabStopId_ = 0;
};

}  // namespace platform::qt
