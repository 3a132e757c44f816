// A modeless child dialog built from a DialogTemplate: the window kit's side of a child
// dialog created with CreateDialogIndirectParamA, as the settings pages of a frame use it.
//
// Kept: the controls of the template on its grid layout (TemplateForm.h: the template's
// geometry where the content fits, larger where it does not), keyboard focus on WS_TABSTOP
// controls in template order, exclusive automatic radio buttons per WS_GROUP group, and the
// notifications a dialog procedure of such a page acts
// on, delivered at once on the GUI thread:
// - Clicked (BN_CLICKED): a button, check box or radio button was clicked by the user or by
//   BM_CLICK, also when the click changed nothing (the selected radio button clicked again);
//   never for a state set by the program (CheckDlgButton).
// - Changed (EN_CHANGE): an edit's text changed, by the user or by the program.
// - DateTimeChanged (DTN_DATETIMECHANGE): a picker's value changed by the user (spinner,
//   keys, typing); never for a value set by the program.
//
// Not kept: dialog procedures and messages, WM_INITDIALOG (the page's owner loads the
// controls after construction), default buttons, Enter and Escape.
#pragma once

#include <QTime>
#include <QWidget>
#include <map>
#include <vector>

#include "platform/DialogTemplate.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/TemplateForm.h"

class QAbstractButton;

namespace platform::qt {

class TemplatePage : public QWidget {
    Q_OBJECT

public:
    enum class Notification { Clicked, Changed, DateTimeChanged };

    explicit TemplatePage(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);
    // As above with explicit base units instead of the template font's (tests).
    TemplatePage(const DialogTemplate& dialogTemplate, QWidget* parent, DialogBaseUnits base);
    ~TemplatePage() override;

    const DialogBaseUnits& BaseUnits() const { return form_.BaseUnits(); }
    // The controls on their layout (TemplateForm.h).
    const TemplateForm& Form() const { return form_; }
    // The control with this id, or null.
    QWidget* Control(int id) const;
    template <typename W>
    W* ControlAs(int id) const {
        return qobject_cast<W*>(Control(id));
    }
    int ControlId(const QWidget* widget) const;  // 0 when not a control of this page
    // The enabled tab-stop controls in template order (the order Tab moves through).
    std::vector<QWidget*> TabStops() const;

    // IsDlgButtonChecked / CheckDlgButton. Unchecking the checked radio button of a group
    // leaves the group with none checked.
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);
    // DTM_GETSYSTEMTIME / DTM_SETSYSTEMTIME on a time picker (hour and minute; an invalid
    // QTime when the control is no picker). Setting is not reported as DateTimeChanged.
    QTime Time(int id) const;
    void SetTime(int id, QTime time);

signals:
    void Notified(int id, platform::qt::TemplatePage::Notification notification);

private:
    void Connect(QWidget* widget, int id);

    TemplateForm form_;
    // Set while the program sets a picker's time, so that it is not reported as the user's.
    bool settingByProgram_ = false;
};

}  // namespace platform::qt
