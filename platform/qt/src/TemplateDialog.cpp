#include "platform/qt/TemplateDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Centre.h"
#include "platform/qt/IconRegistry.h"
#include "platform/qt/WindowRegistry.h"

namespace platform::qt {
namespace {

// The icon a static or button shows, kept on the widget for BM_SETIMAGE's previous value.
constexpr const char* kIconProperty = "palisarIconId";
constexpr int kNaturalIconPixels = 32;
constexpr int kButtonIconPixels = 16;

Qt::Alignment StaticAlignment(DWORD style) {
    switch (style & SS_TYPEMASK) {
        case SS_CENTER:
            return Qt::AlignHCenter | Qt::AlignTop;
        case SS_RIGHT:
            return Qt::AlignRight | Qt::AlignTop;
        default:
            return Qt::AlignLeft | Qt::AlignTop;
    }
}

Qt::Alignment EditAlignment(DWORD style) {
    if (style & ES_RIGHT) return Qt::AlignRight | Qt::AlignVCenter;
    if (style & ES_CENTER) return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

TemplateDialog::TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* owner, DLGPROC proc,
                               LPARAM initParam)
    : TemplateDialog(dialogTemplate, owner, proc, initParam,
                     BaseUnitsFor(DialogFont(dialogTemplate))) {}

TemplateDialog::TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* owner, DLGPROC proc,
                               LPARAM initParam, DialogBaseUnits base)
    : QDialog(owner), proc_(proc), initParam_(initParam), base_(base) {
    Build(dialogTemplate);
    hwnd_ = HwndFor(this);
    applicationActive_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &TemplateDialog::OnApplicationStateChanged);
}

TemplateDialog::~TemplateDialog() = default;

void TemplateDialog::Build(const DialogTemplate& t) {
    setWindowTitle(QString::fromStdString(t.caption));
    setFont(DialogFont(t));
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (t.style & WS_CAPTION) flags |= Qt::WindowTitleHint;
    if (t.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setFixedSize(DluToPixelsX(t.cx, base_), DluToPixelsY(t.cy, base_));
    setSizeGripEnabled(false);
    for (const DialogControl& c : t.controls) AddControl(c);
}

void TemplateDialog::AddControl(const DialogControl& c) {
    const QRect rect = MapDialogRect(c.x, c.y, c.cx, c.cy, base_);
    const QString text = QString::fromStdString(c.text);
    QWidget* widget = nullptr;
    switch (c.windowClass) {
        case DialogControlClass::Static: {
            if ((c.style & SS_TYPEMASK) == SS_ICON) {
                auto* label = new QLabel(this);
                const QSize size = c.cx == 0 || c.cy == 0
                                       ? QSize(kNaturalIconPixels, kNaturalIconPixels)
                                       : rect.size();
                label->setPixmap(IconFor(c.iconId).pixmap(size));
                label->setGeometry(QRect(rect.topLeft(), size));
                label->setProperty(kIconProperty, c.iconId);
                widget = label;
            } else if ((c.style & SS_TYPEMASK) == SS_ETCHEDHORZ) {
                auto* line = new QFrame(this);
                line->setFrameShape(QFrame::HLine);
                line->setFrameShadow(QFrame::Sunken);
                line->setGeometry(rect.x(), rect.y(), rect.width(), std::max(2, rect.height()));
                widget = line;
            } else {
                auto* label = new QLabel(text, this);
                label->setWordWrap(true);
                label->setAlignment(StaticAlignment(c.style));
                label->setGeometry(rect);
                widget = label;
            }
            break;
        }
        case DialogControlClass::Edit: {
            auto* edit = new QLineEdit(text, this);
            if (c.style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
            edit->setFrame((c.style & WS_BORDER) || (c.exStyle & WS_EX_CLIENTEDGE));
            edit->setReadOnly(c.style & ES_READONLY);
            edit->setAlignment(EditAlignment(c.style));
            edit->setGeometry(rect);
            widget = edit;
            break;
        }
        case DialogControlClass::Button: {
            auto* button = new QPushButton(text, this);
            button->setAutoDefault(false);
            if ((c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                button->setDefault(true);
                if (defaultId_ == 0) defaultId_ = c.id;
            }
            if (c.style & BS_ICON) {
                button->setText(QString());
                button->setIcon(IconFor(c.iconId));
                button->setIconSize(QSize(kButtonIconPixels, kButtonIconPixels));
            }
            button->setProperty(kIconProperty, c.iconId);
            button->setGeometry(rect);
            const int id = c.id;
            connect(button, &QPushButton::clicked, this, [this, id] { SendCommand(id); });
            widget = button;
            break;
        }
        case DialogControlClass::ComboBox: {
            auto* combo = new QComboBox(this);
            const DWORD kind = c.style & 0x3;
            combo->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
            combo->setInsertPolicy((c.style & CBS_SORT) ? QComboBox::InsertAlphabetically
                                                        : QComboBox::InsertAtBottom);
            if (combo->isEditable()) combo->setEditText(text);
            // The template's height covers the drop-down list; the field is as tall as it
            // needs to be.
            combo->setGeometry(rect.x(), rect.y(), rect.width(), combo->sizeHint().height());
            widget = combo;
            break;
        }
    }
    widget->setEnabled(!(c.style & WS_DISABLED));
    const bool tabStop = (c.style & WS_TABSTOP) != 0;
    if (c.windowClass != DialogControlClass::Static) {
        widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        if (tabStop && firstTabStopId_ == 0 && !(c.style & WS_DISABLED)) firstTabStopId_ = c.id;
    }
    widget->installEventFilter(this);
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit()) {
        combo->lineEdit()->installEventFilter(this);
    }
    HwndFor(widget);
    if (!controls_.count(c.id)) controls_[c.id] = widget;
    allControls_.emplace_back(widget, c.id);
}

QWidget* TemplateDialog::Control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

int TemplateDialog::ControlId(const QWidget* widget) const {
    for (const auto& [w, id] : allControls_) {
        if (w == widget) return id;
    }
    return 0;
}

TemplateDialog* TemplateDialog::FromHwnd(HWND hwnd) {
    return qobject_cast<TemplateDialog*>(WidgetFor(hwnd));
}

void TemplateDialog::CentreOver(QWidget* reference) {
    centreReference_ = reference ? reference : parentWidget();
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
    QWidget* first = Control(firstTabStopId_);
    const INT_PTR answer =
        SendToProc(WM_INITDIALOG, reinterpret_cast<WPARAM>(FindHwnd(first)), initParam_);
    if (ended_) return result_;
    if (answer && first) first->setFocus(Qt::OtherFocusReason);
    exec();
    return result_;
}

void TemplateDialog::End(INT_PTR result) {
    if (ended_) return;
    ended_ = true;
    result_ = result;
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
    return std::exchange(userData_[index], value);
}

void TemplateDialog::SendCommand(int id, WORD notification) {
    if (ended_) return;
    SendToProc(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), notification),
               reinterpret_cast<LPARAM>(FindHwnd(Control(id))));
}

bool TemplateDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
            return QDialog::eventFilter(watched, event);
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            auto* button = qobject_cast<QPushButton*>(watched);
            const int focusedButton = button ? ControlId(button) : 0;
            SendCommand(focusedButton ? focusedButton : (defaultId_ ? defaultId_ : IDOK));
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
        SendCommand(defaultId_ ? defaultId_ : IDOK);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        SendCommand(IDCANCEL);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TemplateDialog::closeEvent(QCloseEvent* event) {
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
    if (active == applicationActive_ || ended_) return;
    applicationActive_ = active;
    SendToProc(WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

}  // namespace platform::qt
