// A modal Qt dialog built from a DialogTemplate and driven by a dialog procedure: the
// window kit's side of DialogBoxIndirectParamA.
//
// Widgets, on the template's grid layout (TemplateForm.h: the template's geometry where the
// content fits, larger where it does not): static text -> QLabel (aligned by
// SS_LEFT/CENTER/RIGHT; one line for SS_LEFTNOWORDWRAP and one line tall statics), SS_ICON ->
// QLabel with the icon's pixmap (32 x 32 unless sized), SS_BITMAP -> an empty QLabel for the
// program's picture, SS_GRAYFRAME -> QFrame Box|Plain, SS_ETCHEDHORZ -> QFrame HLine|Sunken, edit
// -> QLineEdit (password echo for ES_PASSWORD, framed only with WS_BORDER or WS_EX_CLIENTEDGE,
// read-only for ES_READONLY), button -> QPushButton (default for BS_DEFPUSHBUTTON, icon only for
// BS_ICON), combo box -> QComboBox (editable for CBS_DROPDOWN, alphabetical insertion for CBS_SORT;
// as tall as its font needs), automatic check box -> QCheckBox, automatic radio button ->
// QRadioButton (exclusive within its WS_GROUP group), time picker -> QTimeEdit ("HH:mm").
// WS_TABSTOP controls take keyboard focus in template order; WS_DISABLED ones are disabled. The
// client area is the layout's size, fixed.
//
// Messages to the procedure: WM_INITDIALOG before the dialog shows; WM_COMMAND for button,
// check box and radio button clicks, Enter (the default button's id, else IDOK; a focused push
// button's own id) and Escape / the close box (IDCANCEL); WM_ACTIVATEAPP when the application
// becomes active or inactive while the dialog is open. Only EndDialog closes it.
#pragma once

#include <QDialog>
#include <QPointer>
#include <map>
#include <utility>
#include <vector>

#include "platform/WinUser.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/TemplateForm.h"

namespace platform::qt {

class TemplateDialog : public QDialog {
    Q_OBJECT

public:
    TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* owner, DLGPROC proc,
                   LPARAM initParam);
    // As above with explicit base units instead of the template font's (tests).
    TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* owner, DLGPROC proc,
                   LPARAM initParam, DialogBaseUnits base);
    ~TemplateDialog() override;

    // WM_INITDIALOG, then the modal loop unless the procedure already ended the dialog.
    INT_PTR Run();

    HWND Hwnd() const { return hwnd_; }
    const DialogBaseUnits& BaseUnits() const { return form_.BaseUnits(); }
    // The controls on their layout (TemplateForm.h).
    const TemplateForm& Form() const { return form_; }
    // The control with this id, or null.
    QWidget* Control(int id) const;
    int ControlId(const QWidget* widget) const;  // 0 when not a control of this dialog
    bool HasEnded() const { return ended_; }

    // Used by the host services for the dialog-item calls.
    void End(INT_PTR result);
    LRESULT SendToProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LONG_PTR UserData(int index) const;
    LONG_PTR SetUserData(int index, LONG_PTR value);

    // Centres the dialog over `reference` (null: its owner, or the screen's work area when the
    // owner is not visible); done again once shown, when the frame's size is known.
    void CentreOver(QWidget* reference);

    // The open TemplateDialog behind a dialog handle, or null (GUI thread).
    static TemplateDialog* FromHwnd(HWND hwnd);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;
    // Enter and Escape reach the dialog before any control, as the dialog manager does it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build(const DialogTemplate& dialogTemplate);

    void SendCommand(int id, WORD notification = BN_CLICKED);
    void OnApplicationStateChanged(Qt::ApplicationState state);

    DLGPROC proc_;
    LPARAM initParam_;
    TemplateForm form_;
    HWND hwnd_ = nullptr;
    bool ended_ = false;
    INT_PTR result_ = 0;
    std::map<int, LONG_PTR> userData_;
    bool applicationActive_ = true;
    bool centrePending_ = false;
    QPointer<QWidget> centreReference_;
};

}  // namespace platform::qt
