/*
 * Carries out platform window, dialog, message and timer calls on Qt widgets. A call that touches
 * widgets goes through OnGuiThread, which runs it on the GUI thread while the caller waits, and
 * turns its handle into a widget there. Timers are the exception: each lives on the thread that
 * set it, and its callback runs from that thread's event loop. mutex_ guards the timer table, the
 * session, the test clock and the user data of windows that are not template dialogs. It is not
 * held while waiting for the GUI thread, since calls running there take it too.
 */
#include "platform/qt/QtHostServices.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <type_traits>

#include "Centre.h"
#include "platform/qt/IconRegistry.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/TemplateDialog.h"
#include "platform/qt/WindowRegistry.h"

namespace platform::qt {

// One entry of timers_. The timeout handler holds its own share of the flag, so it can still read
// it after the entry has left the table.
struct QtHostServices::TimerEntry {
    QTimer* timer = nullptr;  // lives on the thread that set it; deleted with deleteLater
    // Cleared by KillTimer from any thread, so a timeout already queued does not call back.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
};

namespace {

// The button property that remembers the resource id of the icon shown, so that BM_SETIMAGE can
// return the previous one.
constexpr const char* kIconProperty = "palisarIconId";
// The length a text limit of 0 stands for.
constexpr int kDefaultEditLimit = 32767;

// Runs `f` on the GUI thread and waits for its answer; `fallback` without an application.
template <typename F, typename R = std::invoke_result_t<F>>
R OnGuiThread(F f, R fallback = R{}) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return fallback;
    // A blocking queued call to the thread it is made from would deadlock, so on the GUI thread
    // the function runs directly. This also lets one host call use another, as SetFocus does with
    // GetFocus.
    if (QThread::currentThread() == app->thread()) return f();
    R result = fallback;
    // Capturing by reference works because this thread blocks until the call has run. The caller
    // must hold no lock that the GUI thread may need meanwhile.
    QMetaObject::invokeMethod(
        app, [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
}

std::optional<std::string> TextOf(QWidget* w) {
    if (!w) return std::nullopt;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText().toStdString();
    if (auto* button = qobject_cast<QPushButton*>(w)) return button->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
    if (w->isWindow()) return w->windowTitle().toStdString();
    // A live widget of another kind has empty text; nullopt is kept for a handle with no widget.
    return std::string();
}

bool SetTextOf(QWidget* w, const QString& text) {
    if (!w) return false;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->isEditable()) {
            combo->setEditText(text);
        } else {
            const int index = combo->findText(text);
            // A fixed list can only select a text it holds; otherwise the selection stays and the
            // call fails.
            if (index < 0) return false;
            combo->setCurrentIndex(index);
        }
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    } else if (w->isWindow()) {
        w->setWindowTitle(text);
    } else {
        return false;
    }
    return true;
}

QWidget* TopLevelShownLast() {
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isWindow() && !w->testAttribute(Qt::WA_DontShowOnScreen)) {
            found = w;
        }
    }
    return found;
}

// Copies at most size - 1 bytes, ends them with a zero and returns the count without it. With a
// buffer of 5, "Window" is cut to min(6, 4) = 4 bytes, "Wind", and 4 is returned.
LRESULT GetTextMessage(QWidget* w, WPARAM size, LPARAM buffer) {
    auto* out = reinterpret_cast<char*>(buffer);
    if (!out || size == 0) return 0;
    const std::string text = TextOf(w).value_or(std::string());
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

}  // namespace

QtHostServices::QtHostServices() = default;

QtHostServices::~QtHostServices() {
    MutexLock lock(mutex_);
    for (auto& [key, entry] : timers_) {
        entry->alive->store(false);
        // A timer may belong to another thread; deleteLater leaves its deletion to that thread's
        // event loop, and the cleared flag silences it until then.
        entry->timer->deleteLater();
    }
    timers_.clear();
}

void QtHostServices::SetInternetSession(IInternetSession* session) {
    MutexLock lock(mutex_);
    session_ = ComPtr<IInternetSession>(session);
}

void QtHostServices::SetClockForTest(std::optional<SYSTEMTIME> time) {
    MutexLock lock(mutex_);
    clock_ = time;
}

HRESULT QtHostServices::GetInternetSession(IInternetSession** session) {
    if (!session) return E_POINTER;
    *session = nullptr;
    MutexLock lock(mutex_);
    // The output is already null at this point, so a caller never sees a stale pointer beside
    // E_FAIL.
    if (!session_) return E_FAIL;
    return session_.CopyTo(session);
}

bool QtHostServices::IsWindow(HWND hwnd) { return IsLiveWindow(hwnd); }

HWND QtHostServices::GetActiveWindow() {
    return OnGuiThread([]() -> HWND {
        // A modal dialog comes before the active window, so a box opened on the returned handle
        // gets the dialog as its owner.
        QWidget* active = QApplication::activeModalWidget();
        if (!active) active = QApplication::activeWindow();
        return HwndFor(active);
    });
}

HWND QtHostServices::GetForegroundWindow() {
    return OnGuiThread([]() -> HWND {
        QWidget* w = QApplication::activeWindow();
        if (!w) w = TopLevelShownLast();
        return HwndFor(w);
    });
}

bool QtHostServices::SetForegroundWindow(HWND hwnd) {
    return OnGuiThread([hwnd] {
        QWidget* w = WidgetFor(hwnd);
        if (!w) return false;
        // The handle may be a control's; it is the window around it that is raised and activated.
        w = w->window();
        w->raise();
        w->activateWindow();
        return true;
    });
}

// Starts a repeating timer, or returns 0 without a callback or when the window is gone. With a
// window, the caller's id is kept and setting the same pair again replaces the running timer;
// without one, the id passed in is ignored.
UINT_PTR QtHostServices::SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    if (!proc) return 0;
    if (hwnd && !IsLiveWindow(hwnd)) return 0;
    MutexLock lock(mutex_);
    if (!hwnd) {
        // Thread timers get fresh identifiers.
        do {
            // Skips 0, which would read as failure, and numbers still in use once the counter has
            // wrapped.
            id = nextTimerId_++;
        } while (id == 0 || timers_.count(TimerKey{nullptr, id}));
    }
    const TimerKey key{hwnd, id};
    if (auto it = timers_.find(key); it != timers_.end()) {
        // The flag goes first: the old timer may have a timeout under way on its own thread, and
        // deleteLater acts only later.
        it->second->alive->store(false);
        it->second->timer->deleteLater();
        timers_.erase(it);
    }
    auto entry = std::make_shared<TimerEntry>();
    // Created here, so it belongs to the calling thread and fires from its event loop.
    entry->timer = new QTimer();
    // QTimer takes an int, so a longer wait is capped: 4000000000 becomes 2147483647 instead of
    // turning negative.
    entry->timer->setInterval(static_cast<int>(std::min<UINT>(elapseMs, INT32_MAX)));
    std::shared_ptr<std::atomic<bool>> alive = entry->alive;
    // The timer is its own context object, so the handler runs on the timer's thread and the
    // connection ends with it.
    QObject::connect(entry->timer, &QTimer::timeout, entry->timer, [alive, hwnd, id, proc] {
        if (alive->load()) proc(hwnd, WM_TIMER, id, ::GetTickCount());
    });
    entry->timer->start();
    timers_[key] = entry;
    // A window's timer may have id 0 and is stored under 0. The result is then 1, as 0 means
    // failure, but KillTimer still needs the 0.
    return id != 0 ? id : 1;
}

bool QtHostServices::KillTimer(HWND hwnd, UINT_PTR id) {
    std::shared_ptr<TimerEntry> entry;
    {
        MutexLock lock(mutex_);
        auto it = timers_.find(TimerKey{hwnd, id});
        if (it == timers_.end()) return false;
        entry = it->second;
        // Erased under the lock, so of two threads killing the same timer only one gets the entry.
        // The shared pointer keeps it for the steps after the lock.
        timers_.erase(it);
    }
    entry->alive->store(false);
    // Qt lets a timer be stopped only from its own thread. From another one, the cleared flag does
    // the work until the deletion is handled there.
    if (entry->timer->thread() == QThread::currentThread()) entry->timer->stop();
    entry->timer->deleteLater();
    return true;
}

int QtHostServices::MessageBox(HWND owner, std::string_view text, std::string_view caption,
                               UINT type, std::string_view detail) {
    const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QString qcaption =
        QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    const QString qdetail = QString::fromUtf8(detail.data(), static_cast<qsizetype>(detail.size()));
    // The owner is looked up inside the call because WidgetFor belongs on the GUI thread.
    return OnGuiThread(
        [&] { return ShowMessageBox(WidgetFor(owner), qtext, qcaption, type, qdetail); });
}

INT_PTR QtHostServices::DialogBoxIndirectParam(const DialogTemplate& dialogTemplate, HWND owner,
                                               DLGPROC proc, LPARAM initParam) {
    return OnGuiThread(
        [&]() -> INT_PTR {
            // A plain QCoreApplication cannot show widgets. This case and the fallback for no
            // application both give -1, which stays apart from a dialog that ended with 0.
            if (!QApplication::instance() || !qobject_cast<QApplication*>(qApp)) return -1;
            TemplateDialog dialog(dialogTemplate, WidgetFor(owner), proc, initParam);
            return dialog.Run();
        },
        INT_PTR{-1});
}

bool QtHostServices::EndDialog(HWND dialog, INT_PTR result) {
    return OnGuiThread([&] {
        TemplateDialog* d = TemplateDialog::FromHwnd(dialog);
        if (!d) return false;
        d->End(result);
        return true;
    });
}

HWND QtHostServices::GetDlgItem(HWND dialog, int id) {
    return OnGuiThread([&]() -> HWND {
        TemplateDialog* d = TemplateDialog::FromHwnd(dialog);
        // FindHwnd does not register, so a control that was never given a handle yields null.
        return d ? FindHwnd(d->Control(id)) : nullptr;
    });
}

std::optional<std::string> QtHostServices::GetWindowText(HWND hwnd) {
    return OnGuiThread([&] { return TextOf(WidgetFor(hwnd)); }, std::optional<std::string>());
}

bool QtHostServices::SetWindowText(HWND hwnd, std::string_view text) {
    const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return OnGuiThread([&] { return SetTextOf(WidgetFor(hwnd), qtext); });
}

HWND QtHostServices::SetFocus(HWND hwnd) {
    return OnGuiThread([&]() -> HWND {
        QWidget* w = WidgetFor(hwnd);
        // Read before the focus moves, as it is the return value. Null therefore means either no
        // such widget or that nothing with a handle had the focus before.
        HWND previous = GetFocus();
        if (!w) return nullptr;
        w->setFocus(Qt::OtherFocusReason);
        return previous;
    });
}

HWND QtHostServices::GetFocus() {
    return OnGuiThread([]() -> HWND {
        if (QWidget* focused = QApplication::focusWidget()) {
            // A combo box's field reports as the combo box, as on the platform.
            if (auto* combo = qobject_cast<QComboBox*>(focused->parentWidget()))
                return FindHwnd(combo);
            return FindHwnd(focused);
        }
        // A dialog not shown yet (during WM_INITDIALOG) still knows its focus widget.
        if (auto* dialog = qobject_cast<TemplateDialog*>(QApplication::activeModalWidget())) {
            return FindHwnd(dialog->focusWidget());
        }
        return nullptr;
    });
}

// Works in three stages. Text messages are answered for whatever widget the handle names, so for a
// dialog they do not reach its procedure. A template dialog then handles WM_SETICON here and
// passes the rest to its procedure. What remains are control messages, which return 0 when the
// widget is of the wrong kind.
LRESULT QtHostServices::SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return OnGuiThread([&]() -> LRESULT {
        QWidget* w = WidgetFor(hwnd);
        if (!w) return 0;
        switch (msg) {
            case WM_SETTEXT:
                return SetTextOf(w, QString::fromUtf8(lParam ? reinterpret_cast<const char*>(lParam)
                                                             : ""))
                           ? TRUE
                           : FALSE;
            case WM_GETTEXT:
                return GetTextMessage(w, wParam, lParam);
            case WM_GETTEXTLENGTH:
                // Counts UTF-8 bytes without the ending zero, so WM_GETTEXT needs a buffer one
                // larger to return the whole text.
                return static_cast<LRESULT>(TextOf(w).value_or(std::string()).size());
            default:
                break;
        }
        if (auto* dialog = qobject_cast<TemplateDialog*>(w)) {
            if (msg == WM_SETICON) {
                const char* slot = wParam == ICON_BIG ? "palisarBigIcon" : "palisarSmallIcon";
                // A property that was never set reads as 0, so the first call reports icon 0 as
                // the previous one.
                const int previous = dialog->property(slot).toInt();
                const int id = IconResourceId(reinterpret_cast<HICON>(lParam));
                dialog->setProperty(slot, id);
                // One window icon here: the large one wins, the small one serves alone.
                const int big = dialog->property("palisarBigIcon").toInt();
                // With a small icon 5 alone, 5 is shown; once a large icon 7 is set, 7 is shown,
                // and setting the large one to 0 brings 5 back.
                const int shown = big ? big : dialog->property("palisarSmallIcon").toInt();
                dialog->setWindowIcon(IconFor(shown));
                return reinterpret_cast<LRESULT>(IconFromResourceId(previous));
            }
            return dialog->SendToProc(msg, wParam, lParam);
        }
        switch (msg) {
            case EM_LIMITTEXT:
                if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                    edit->setMaxLength(wParam ? static_cast<int>(wParam) : kDefaultEditLimit);
                    return TRUE;
                }
                return 0;
            case CB_LIMITTEXT:
                // Only an editable combo box has a line edit; a fixed list returns 0.
                if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) {
                    combo->lineEdit()->setMaxLength(wParam ? static_cast<int>(wParam)
                                                           : kDefaultEditLimit);
                    return TRUE;
                }
                return 0;
            case BM_SETIMAGE:
                if (auto* button = qobject_cast<QPushButton*>(w); button && wParam == IMAGE_ICON) {
                    const int previous = button->property(kIconProperty).toInt();
                    const int id = IconResourceId(reinterpret_cast<HICON>(lParam));
                    button->setProperty(kIconProperty, id);
                    button->setIcon(IconFor(id));
                    return reinterpret_cast<LRESULT>(IconFromResourceId(previous));
                }
                return 0;
            case BM_CLICK:
                // click() behaves like a user's press: the button's handlers run before this
                // returns, and a disabled button ignores it.
                if (auto* button = qobject_cast<QPushButton*>(w)) button->click();
                return 0;
            default:
                return 0;
        }
    });
}

LONG_PTR QtHostServices::SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    if (index != DWLP_USER && index != GWLP_USERDATA) return 0;
    if (!IsLiveWindow(hwnd)) return 0;
    return OnGuiThread([&]() -> LONG_PTR {
        // Template dialogs keep these values themselves; other windows use the table here.
        // GetWindowLongPtr makes the same choice, and the two must agree or a stored value would
        // not be found.
        if (TemplateDialog* d = TemplateDialog::FromHwnd(hwnd)) return d->SetUserData(index, value);
        MutexLock lock(mutex_);
        // Returns the old value; a slot used for the first time is created as 0.
        return std::exchange(userData_[hwnd][index], value);
    });
}

LONG_PTR QtHostServices::GetWindowLongPtr(HWND hwnd, int index) {
    if (!IsLiveWindow(hwnd)) return 0;
    return OnGuiThread([&]() -> LONG_PTR {
        if (TemplateDialog* d = TemplateDialog::FromHwnd(hwnd)) return d->UserData(index);
        MutexLock lock(mutex_);
        // Looked up with find, so reading a value that was never set gives 0 and leaves no entry
        // behind.
        auto it = userData_.find(hwnd);
        if (it == userData_.end()) return 0;
        auto value = it->second.find(index);
        return value == it->second.end() ? 0 : value->second;
    });
}

bool QtHostServices::CenterWindow(HWND hwnd, HWND center) {
    return OnGuiThread([&] {
        QWidget* w = WidgetFor(hwnd);
        if (!w) return false;
        QWidget* reference = WidgetFor(center);
        if (auto* dialog = qobject_cast<TemplateDialog*>(w->window())) {
            dialog->CentreOver(reference);
        } else {
            // Without a reference window the parent is used; with no parent either, CentreWindow
            // takes the screen's work area.
            CentreWindow(w, reference ? reference : w->window()->parentWidget());
        }
        return true;
    });
}

bool QtHostServices::GetLocalTime(SYSTEMTIME* time) {
    MutexLock lock(mutex_);
    // Answers only while SetClockForTest has a time set; otherwise it returns false and leaves the
    // output untouched.
    if (!clock_ || !time) return false;
    *time = *clock_;
    return true;
}

}  // namespace platform::qt
