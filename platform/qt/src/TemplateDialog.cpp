/*
 * Runs a dialog built from a template around a window procedure. Button clicks, Return, Escape and
 * close requests become WM_COMMAND messages, and the procedure decides what follows from them. Run
 * sends WM_INITDIALOG and then enters the modal loop, unless End was called meanwhile. End stores
 * the result and sets ended_, the flag that stops later commands and activation messages. The form
 * owns the lookup between control ids and widgets that both directions use.
 */
#include "platform/qt/TemplateDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "Centre.h"
#include "platform/qt/IconRegistry.h"
#include "platform/qt/WindowRegistry.h"

namespace platform::qt {

TemplateDialog::TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* owner, DLGPROC proc,
                               LPARAM initParam)
    : TemplateDialog(dialogTemplate, owner, proc, initParam,
                     BaseUnitsFor(DialogFont(dialogTemplate))) {}

TemplateDialog::TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* owner, DLGPROC proc,
                               LPARAM initParam, DialogBaseUnits base)
    : QDialog(owner), proc_(proc), initParam_(initParam), form_(dialogTemplate, this, base) {
    Build(dialogTemplate);
    hwnd_ = HwndFor(this);
    // The state at the start is kept so that only a later change reaches the procedure.
    applicationActive_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &TemplateDialog::OnApplicationStateChanged);
}

TemplateDialog::~TemplateDialog() = default;

void TemplateDialog::Build(const DialogTemplate& t) {
    setWindowTitle(QString::fromStdString(t.caption));
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (t.style & WS_CAPTION) flags |= Qt::WindowTitleHint;
    if (t.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setSizeGripEnabled(false);
    for (const auto& [widget, controlId] : form_.Controls()) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // Before C++20 a lambda may not capture a structured binding, hence the plain copy.
            const int id = controlId;
            connect(button, &QAbstractButton::clicked, this, [this, id] { SendCommand(id); });
        }
        widget->installEventFilter(this);
        // An editable combo box holds a line edit, a separate object whose events a filter on the
        // combo box does not see.
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit()) {
            combo->lineEdit()->installEventFilter(this);
        }
    }
    // Its size is the layout's: the template's, or more where a text needs it.
    adjustSize();
}

QWidget* TemplateDialog::Control(int id) const { return form_.Control(id); }

int TemplateDialog::ControlId(const QWidget* widget) const { return form_.ControlId(widget); }

TemplateDialog* TemplateDialog::FromHwnd(HWND hwnd) {
    return qobject_cast<TemplateDialog*>(WidgetFor(hwnd));
}

void TemplateDialog::CentreOver(QWidget* reference) {
    centreReference_ = reference ? reference : parentWidget();
    // A dialog not yet visible is centred now and once more in showEvent; a visible one only now.
    centrePending_ = !isVisible();
    CentreWindow(this, centreReference_);
}

void TemplateDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (centrePending_) {
        centrePending_ = false;
        CentreWindow(this, centreReference_);
    }
}

INT_PTR TemplateDialog::Run() {
    CentreOver(nullptr);
    QWidget* first = Control(form_.FirstTabStopId());
    const INT_PTR answer =
        SendToProc(WM_INITDIALOG, reinterpret_cast<WPARAM>(FindHwnd(first)), initParam_);
    // The procedure may call End while handling WM_INITDIALOG. No window is visible then for End
    // to close, so without this return exec would open a dialog that has already ended.
    if (ended_) return result_;
    // A nonzero answer leaves the focus to the dialog; zero means the procedure has placed it
    // itself.
    if (answer && first) first->setFocus(Qt::OtherFocusReason);
    exec();
    return result_;
}

void TemplateDialog::End(INT_PTR result) {
    // The first result stands: End(1) followed by End(2) leaves 1.
    if (ended_) return;
    ended_ = true;
    result_ = result;
    // The code given to done only ends exec; Run returns result_.
    if (isVisible()) done(QDialog::Accepted);
}

LRESULT TemplateDialog::SendToProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc_ ? proc_(hwnd_, msg, wParam, lParam) : 0;
}

LONG_PTR TemplateDialog::UserData(int index) const {
    auto it = userData_.find(index);
    return it == userData_.end() ? 0 : it->second;
}

LONG_PTR TemplateDialog::SetUserData(int index, LONG_PTR value) {
    // A new index starts at 0, so a first call with 7 returns 0 and a second with 9 returns 7.
    return std::exchange(userData_[index], value);
}

void TemplateDialog::SendCommand(int id, WORD notification) {
    if (ended_) return;
    // The id goes in the low word and the notification in the high word: id 2 with notification 1
    // gives 0x00010002. Only the id's low 16 bits survive.
    SendToProc(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), notification),
               reinterpret_cast<LPARAM>(FindHwnd(Control(id))));
}

bool TemplateDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keypad Enter carries KeypadModifier, so it must pass; combinations with Ctrl, Alt or
        // Meta keep their usual handling.
        if (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
            return QDialog::eventFilter(watched, event);
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            auto* button = qobject_cast<QPushButton*>(watched);
            const int focusedButton = button ? ControlId(button) : 0;
            const int defaultId = form_.DefaultButtonId();
            // A focused push button wins over the default one. With default id 1, Return on button
            // 5 sends 5 and Return in an edit sends 1; with no default it sends IDOK.
            SendCommand(focusedButton ? focusedButton : (defaultId ? defaultId : IDOK));
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            SendCommand(IDCANCEL);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    // Keys that reach the dialog itself (no control has the focus).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const int defaultId = form_.DefaultButtonId();
        SendCommand(defaultId ? defaultId : IDOK);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        SendCommand(IDCANCEL);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TemplateDialog::closeEvent(QCloseEvent* event) {
    // Closing is a request: the window goes only if the procedure calls End during this command,
    // which sets ended_ before the test below.
    if (!ended_) SendCommand(IDCANCEL);
    if (ended_) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TemplateDialog::reject() {
    // Only EndDialog closes the dialog; Escape is a command to the procedure.
    SendCommand(IDCANCEL);
}

void TemplateDialog::OnApplicationStateChanged(Qt::ApplicationState state) {
    const bool active = state == Qt::ApplicationActive;
    // Inactive, hidden and suspended all count as not active, so moving between them sends
    // nothing.
    if (active == applicationActive_ || ended_) return;
    applicationActive_ = active;
    SendToProc(WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

}  // namespace platform::qt
