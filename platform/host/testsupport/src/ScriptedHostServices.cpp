/*
 * Keeps windows, timers, queued answers and records in memory, and runs dialog procedures against
 * them without a screen. A dialog run enters its windows in the table, calls the procedure through
 * CallProc, lets the queued script act through ScriptedDialog, then records the final state and
 * erases the windows. One non-recursive mutex guards this state, so the Locked helpers need it
 * held, and a method that takes it must not be called by a holder. Answers, scripts and failures
 * have to be queued before the call that uses them up.
 */
#include "platform/testsupport/ScriptedHostServices.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

using namespace platform;  // the platform this host stands in for

// One entry of the window table, shared by plain windows, dialogs and controls. A control has a
// parent, a dialog has a procedure and children, and a plain window has neither.
struct ScriptedHostServices::Window {
    HWND parent = nullptr;  // the dialog, for a control
    bool isDialog = false;
    int id = 0;  // control id
    bool tabStop = false;
    std::string text;
    // Applied only to typing through ScriptedDialog::SetText; SetWindowText and WM_SETTEXT ignore
    // it.
    int textLimit = 0;  // 0: none
    DLGPROC proc = nullptr;
    // Set by EndDialog, which leaves the entry in place so that DialogBoxIndirectParam can still
    // record the final texts and icons.
    bool ended = false;
    INT_PTR result = 0;
    bool centered = false;
    int bigIconId = 0;
    int smallIconId = 0;
    int iconId = 0;
    std::map<int, LONG_PTR> longs;
    std::vector<HWND> children;
};

namespace {

// The mask drops the icon and default-button bits: MB_YESNO | MB_ICONQUESTION is 0x24, masks to 4
// and gives IDYES. MB_OK and MB_OKCANCEL both reach the default.
int FirstButtonAnswer(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        case MB_YESNOCANCEL:
        case MB_YESNO:
            return IDYES;
        case MB_RETRYCANCEL:
            return IDRETRY;
        default:
            return IDOK;
    }
}

}  // namespace

// --- ScriptedDialog

std::string ScriptedDialog::Text(int id) const {
    // Both host calls take the mutex themselves, so it must not be held here. An unknown id gives
    // a null handle, which is not in the table, and so an empty string.
    HWND target = id == 0 ? hwnd_ : host_.GetDlgItem(hwnd_, id);
    return host_.GetWindowText(target).value_or(std::string());
}

// Writes straight into the control's entry. If ids repeat, the first control in template order
// gets the text; an unknown id changes nothing.
void ScriptedDialog::SetText(int id, std::string_view text) {
    std::lock_guard lock(host_.mutex_);
    const ScriptedHostServices::Window* dialog = host_.FindLocked(hwnd_);
    if (!dialog) return;
    for (HWND child : dialog->children) {
        ScriptedHostServices::Window* w = host_.FindLocked(child);
        if (w && w->id == id) {
            std::string typed(text);
            // With a limit of 5, "abcdefg" is stored as "abcde". The limit counts bytes, and 0
            // cuts nothing.
            if (w->textLimit > 0 && typed.size() > static_cast<std::size_t>(w->textLimit)) {
                typed.resize(static_cast<std::size_t>(w->textLimit));
            }
            w->text = std::move(typed);
            return;
        }
    }
}

INT_PTR ScriptedDialog::Command(int id) {
    if (Ended()) return 0;
    // An id with no control gives a null handle, but the command is still sent. That lets IDCANCEL
    // reach a dialog that has no Cancel button, as Escape does.
    HWND control = host_.GetDlgItem(hwnd_, id);
    return host_.CallProc(hwnd_, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                          reinterpret_cast<LPARAM>(control));
}

INT_PTR ScriptedDialog::Send(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (Ended()) return 0;
    return host_.CallProc(hwnd_, msg, wParam, lParam);
}

bool ScriptedDialog::Ended() const {
    std::lock_guard lock(host_.mutex_);
    const ScriptedHostServices::Window* w = host_.FindLocked(hwnd_);
    // A window that has left the table counts as ended, so Command and Send do nothing after the
    // run is over.
    return !w || w->ended;
}

// 0 can mean still open, gone, or ended with 0; Ended tells the first case from the others.
INT_PTR ScriptedDialog::Result() const {
    std::lock_guard lock(host_.mutex_);
    const ScriptedHostServices::Window* w = host_.FindLocked(hwnd_);
    return w ? w->result : 0;
}

int ScriptedDialog::FocusId() const {
    std::lock_guard lock(host_.mutex_);
    const ScriptedHostServices::Window* w = host_.FindLocked(host_.focus_);
    // The parent check keeps a focused control of another dialog, such as a nested one, from being
    // reported under this one.
    return w && w->parent == hwnd_ ? w->id : 0;
}

int ScriptedDialog::IconId(int id) const {
    std::lock_guard lock(host_.mutex_);
    const ScriptedHostServices::Window* dialog = host_.FindLocked(hwnd_);
    if (!dialog) return 0;
    for (HWND child : dialog->children) {
        const ScriptedHostServices::Window* w = host_.FindLocked(child);
        if (w && w->id == id) return w->iconId;
    }
    return 0;
}

// --- ScriptedHostServices

ScriptedHostServices::ScriptedHostServices() : session_(MakeComObject<ScriptedInternetSession>()) {}

ScriptedHostServices::~ScriptedHostServices() = default;

// The first handle is 0x10004 and each later one is 4 higher. Handles are not reused, so a stale
// one fails its lookup instead of hitting a newer window.
HWND ScriptedHostServices::NewHandleLocked() {
    nextHandle_ += 4;
    return reinterpret_cast<HWND>(nextHandle_);
}

// The pointer is good only while the mutex is held, because another thread may erase the entry
// afterwards. Adding other windows does not move it, since std::map entries stay in place.
ScriptedHostServices::Window* ScriptedHostServices::FindLocked(HWND hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
}

const ScriptedHostServices::Window* ScriptedHostServices::FindLocked(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
}

HWND ScriptedHostServices::CreateWindow() {
    std::lock_guard lock(mutex_);
    HWND hwnd = NewHandleLocked();
    windows_[hwnd] = Window{};
    return hwnd;
}

void ScriptedHostServices::DestroyWindow(HWND hwnd) {
    std::lock_guard lock(mutex_);
    Window* w = FindLocked(hwnd);
    if (!w) return;
    // Children go first: the list being walked lives in the entry that the next line erases.
    for (HWND child : w->children) windows_.erase(child);
    windows_.erase(hwnd);
    if (active_ == hwnd) active_ = nullptr;
    if (foreground_ == hwnd) foreground_ = nullptr;
}

// The handle is not looked up, so a test can also set null or a window that is not in the table.
void ScriptedHostServices::SetActiveWindowForTest(HWND hwnd) {
    std::lock_guard lock(mutex_);
    active_ = hwnd;
}

void ScriptedHostServices::SetForegroundWindowForTest(HWND hwnd) {
    std::lock_guard lock(mutex_);
    foreground_ = hwnd;
}

void ScriptedHostServices::QueueMessageBoxAnswer(int answer) {
    std::lock_guard lock(mutex_);
    messageBoxAnswers_.push_back(answer);
}

std::vector<ScriptedHostServices::MessageBoxRecord> ScriptedHostServices::MessageBoxes() const {
    std::lock_guard lock(mutex_);
    return messageBoxes_;
}

void ScriptedHostServices::ClearMessageBoxes() {
    std::lock_guard lock(mutex_);
    messageBoxes_.clear();
}

void ScriptedHostServices::QueueDialogScript(DialogScript script) {
    std::lock_guard lock(mutex_);
    dialogScripts_.push_back(std::move(script));
}

std::vector<ScriptedHostServices::DialogRecord> ScriptedHostServices::Dialogs() const {
    std::lock_guard lock(mutex_);
    return dialogs_;
}

void ScriptedHostServices::FailNextDialog() {
    std::lock_guard lock(mutex_);
    failNextDialog_ = true;
}

std::vector<ScriptedHostServices::TimerRecord> ScriptedHostServices::Timers() const {
    std::lock_guard lock(mutex_);
    return timers_;
}

bool ScriptedHostServices::FireTimer(UINT_PTR id) {
    TimerRecord timer{};
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(timers_.begin(), timers_.end(),
                               [id](const TimerRecord& t) { return t.id == id; });
        if (it == timers_.end()) return false;
        // Works on a copy, because the callback runs unlocked and may set or kill timers, which
        // would invalidate the iterator.
        timer = *it;
    }
    timer.proc(timer.hwnd, WM_TIMER, timer.id, ::GetTickCount());
    return true;
}

int ScriptedHostServices::FireAllTimers() {
    // A timer that a callback sets during this pass is not in the snapshot, so it waits for the
    // next call.
    const std::vector<TimerRecord> snapshot = Timers();
    int fired = 0;
    for (const TimerRecord& t : snapshot) {
        bool live = false;
        {
            std::lock_guard lock(mutex_);
            // Compares procedure and window as well as id, so a timer re-set with another
            // procedure does not run the old one. If the first of three callbacks kills the second
            // timer, the result is 2.
            live = std::any_of(timers_.begin(), timers_.end(), [&t](const TimerRecord& o) {
                return o.id == t.id && o.hwnd == t.hwnd && o.proc == t.proc;
            });
        }
        if (!live) continue;  // an earlier callback killed it
        t.proc(t.hwnd, WM_TIMER, t.id, ::GetTickCount());
        ++fired;
    }
    return fired;
}

void ScriptedHostServices::SetLocalTime(WORD hour, WORD minute, WORD second) {
    // Takes today's date from the real clock and replaces only the time of day.
    SYSTEMTIME t = platform::RealLocalTime();
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    t.wMilliseconds = 0;
    SetLocalTime(t);
}

// The scripted clock stands still at this time until it is set again or cleared.
void ScriptedHostServices::SetLocalTime(const SYSTEMTIME& time) {
    std::lock_guard lock(mutex_);
    clock_ = time;
}

void ScriptedHostServices::ClearLocalTime() {
    std::lock_guard lock(mutex_);
    clock_.reset();
}

// Only hides the session from GetInternetSession. The object and its registrations stay, and
// Session() still reaches them.
void ScriptedHostServices::SetSessionAvailable(bool available) {
    std::lock_guard lock(mutex_);
    sessionAvailable_ = available;
}

HRESULT ScriptedHostServices::GetInternetSession(IInternetSession** session) {
    if (!session) return E_POINTER;
    *session = nullptr;
    std::lock_guard lock(mutex_);
    if (!sessionAvailable_) return E_FAIL;
    // Detach gives the local pointer's reference to the caller, who must release it.
    ComPtr<IInternetSession> s(session_.Get());
    *session = s.Detach();
    return S_OK;
}

bool ScriptedHostServices::IsWindow(HWND hwnd) {
    std::lock_guard lock(mutex_);
    return FindLocked(hwnd) != nullptr;
}

HWND ScriptedHostServices::GetActiveWindow() {
    std::lock_guard lock(mutex_);
    return active_;
}

HWND ScriptedHostServices::GetForegroundWindow() {
    std::lock_guard lock(mutex_);
    return foreground_;
}

bool ScriptedHostServices::SetForegroundWindow(HWND hwnd) {
    std::lock_guard lock(mutex_);
    // An unknown window is refused and leaves both the foreground and the active window as they
    // were.
    if (!FindLocked(hwnd)) return false;
    foreground_ = hwnd;
    active_ = hwnd;
    return true;
}

// A timer with a window is keyed by window and id, and setting it again replaces the record in its
// old position. Without a window, the given id is ignored and a new one is returned.
UINT_PTR ScriptedHostServices::SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    std::lock_guard lock(mutex_);
    if (hwnd) {
        if (!FindLocked(hwnd)) return 0;
        auto it = std::find_if(timers_.begin(), timers_.end(),
                               [&](const TimerRecord& t) { return t.hwnd == hwnd && t.id == id; });
        if (it != timers_.end()) {
            *it = TimerRecord{hwnd, id, elapseMs, proc, std::this_thread::get_id()};
        } else {
            timers_.push_back({hwnd, id, elapseMs, proc, std::this_thread::get_id()});
        }
        // 0 means failure to the caller, so success with id 0 is answered with 1.
        return id != 0 ? id : 1;
    }
    // Thread timers get fresh identifiers, never one that is still in use.
    UINT_PTR fresh = nextTimerId_++;
    // 0 is skipped as well, should the counter wrap, because it is the failure answer.
    while (fresh == 0 || std::any_of(timers_.begin(), timers_.end(),
                                     [fresh](const TimerRecord& t) { return t.id == fresh; })) {
        fresh = nextTimerId_++;
    }
    timers_.push_back({nullptr, fresh, elapseMs, proc, std::this_thread::get_id()});
    return fresh;
}

// Window and id must both match, so a thread timer is killed with a null window and the id
// SetTimer returned.
bool ScriptedHostServices::KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const TimerRecord& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers_.end()) return false;
    timers_.erase(it);
    return true;
}

int ScriptedHostServices::MessageBox(HWND owner, std::string_view text, std::string_view caption,
                                     UINT type, std::string_view detail) {
    std::lock_guard lock(mutex_);
    int answer = FirstButtonAnswer(type);
    // Each box uses up one queued answer. It is not checked against the box's buttons: a queued
    // IDYES is returned even for MB_OK.
    if (!messageBoxAnswers_.empty()) {
        answer = messageBoxAnswers_.front();
        messageBoxAnswers_.pop_front();
    }
    messageBoxes_.push_back(
        {owner, std::string(text), std::string(caption), type, answer, std::string(detail)});
    return answer;
}

// Copies the procedure under the lock and calls it after unlocking, so it can call EndDialog or
// SetWindowText on the same thread without deadlock. A handle that is not a live dialog gives 0.
INT_PTR ScriptedHostServices::CallProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    DLGPROC proc = nullptr;
    {
        std::lock_guard lock(mutex_);
        const Window* w = FindLocked(dialog);
        if (!w || !w->isDialog) return 0;
        proc = w->proc;
    }
    return proc(dialog, msg, wParam, lParam);
}

// Builds the windows under the lock, initialises and plays the script without it, then takes it
// again to record and clean up. The script leaves the queue before the procedure runs, so a nested
// dialog takes the next one, and its record comes before the outer one.
INT_PTR ScriptedHostServices::DialogBoxIndirectParam(const DialogTemplate& dialogTemplate,
                                                     HWND owner, DLGPROC proc, LPARAM initParam) {
    HWND hwnd = nullptr;
    HWND firstTabStop = nullptr;
    DialogScript script;
    {
        std::lock_guard lock(mutex_);
        // The exchange clears the flag, so one failure is spent here. Returning before the queue
        // is touched leaves the script for the next dialog.
        if (std::exchange(failNextDialog_, false)) return -1;
        hwnd = NewHandleLocked();
        Window dialog;
        dialog.isDialog = true;
        dialog.text = dialogTemplate.caption;
        dialog.proc = proc;
        for (const DialogControl& c : dialogTemplate.controls) {
            HWND child = NewHandleLocked();
            Window control;
            control.parent = hwnd;
            control.id = c.id;
            // A disabled control cannot take the focus, so it must not become the first tab stop.
            control.tabStop = (c.style & WS_TABSTOP) && !(c.style & WS_DISABLED);
            control.text = c.text;
            control.iconId = c.iconId;
            windows_[child] = control;
            dialog.children.push_back(child);
            if (!firstTabStop && control.tabStop) firstTabStop = child;
        }
        windows_[hwnd] = std::move(dialog);
        if (!dialogScripts_.empty()) {
            script = std::move(dialogScripts_.front());
            dialogScripts_.pop_front();
        }
        focus_ = nullptr;
    }

    ScriptedDialog user(*this, hwnd, owner, dialogTemplate);
    const INT_PTR initAnswer =
        CallProc(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), initParam);
    int focusAfterInit = 0;
    {
        std::lock_guard lock(mutex_);
        // A nonzero answer to WM_INITDIALOG asks for the default focus, on the control passed in
        // wParam. A procedure that set the focus itself answers 0 and keeps its choice.
        if (initAnswer && firstTabStop && FindLocked(firstTabStop)) focus_ = firstTabStop;
        const Window* f = FindLocked(focus_);
        focusAfterInit = f && f->parent == hwnd ? f->id : 0;
    }
    // The procedure may have ended the dialog during WM_INITDIALOG; its script is then dropped
    // without running.
    if (!user.Ended() && script) script(user);
    bool forced = false;
    // If the procedure ends the dialog on this command, its own result counts. If it ignores the
    // command, the run is forced and reports IDCANCEL.
    if (!user.Ended()) user.Command(IDCANCEL);
    if (!user.Ended()) forced = true;

    std::lock_guard lock(mutex_);
    Window& dialog = windows_[hwnd];
    DialogRecord record{dialogTemplate,
                        owner,
                        forced ? IDCANCEL : dialog.result,
                        forced,
                        {},
                        dialog.text,
                        focusAfterInit,
                        dialog.centered,
                        dialog.bigIconId,
                        dialog.smallIconId,
                        {}};
    // Erasing children while walking the list is fine, since `dialog` is a separate map entry and
    // its reference stays valid.
    for (HWND child : dialog.children) {
        const Window* c = FindLocked(child);
        if (!c) continue;
        // With repeated ids the last control wins: three labels with id -1 leave one entry,
        // holding the third one's text. GetDlgItem, by contrast, finds the first.
        record.finalTexts[c->id] = c->text;
        if (c->iconId) record.controlIconIds[c->id] = c->iconId;
        windows_.erase(child);
    }
    windows_.erase(hwnd);
    // Drops the focus if it was on a window just erased; a focus on another live window stays.
    if (focus_ && !FindLocked(focus_)) focus_ = nullptr;
    dialogs_.push_back(record);
    return record.result;
}

// Only marks the dialog. The procedure runs on until it returns, and a second call replaces the
// result.
bool ScriptedHostServices::EndDialog(HWND dialog, INT_PTR result) {
    std::lock_guard lock(mutex_);
    Window* w = FindLocked(dialog);
    if (!w || !w->isDialog) return false;
    w->ended = true;
    w->result = result;
    return true;
}

HWND ScriptedHostServices::GetDlgItem(HWND dialog, int id) {
    std::lock_guard lock(mutex_);
    const Window* w = FindLocked(dialog);
    if (!w) return nullptr;
    for (HWND child : w->children) {
        const Window* c = FindLocked(child);
        if (c && c->id == id) return child;
    }
    return nullptr;
}

// An unknown window gives nullopt, which differs from the empty string of a window without text.
std::optional<std::string> ScriptedHostServices::GetWindowText(HWND hwnd) {
    std::lock_guard lock(mutex_);
    const Window* w = FindLocked(hwnd);
    if (!w) return std::nullopt;
    return w->text;
}

bool ScriptedHostServices::SetWindowText(HWND hwnd, std::string_view text) {
    std::lock_guard lock(mutex_);
    Window* w = FindLocked(hwnd);
    if (!w) return false;
    w->text = std::string(text);
    return true;
}

HWND ScriptedHostServices::SetFocus(HWND hwnd) {
    std::lock_guard lock(mutex_);
    HWND previous = focus_;
    // Null is let through and clears the focus. An unknown window changes nothing and returns
    // null, the same answer as when nothing had the focus before.
    if (hwnd && !FindLocked(hwnd)) return nullptr;
    focus_ = hwnd;
    return previous;
}

HWND ScriptedHostServices::GetFocus() {
    std::lock_guard lock(mutex_);
    return focus_;
}

// Text messages are answered from the table for any window and do not reach a dialog procedure.
// Other messages to a dialog go to its procedure, except WM_SETICON; a control handles limits,
// images and clicks and answers 0 to the rest.
LRESULT ScriptedHostServices::SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Messages the procedure must see are delivered after the lock is released.
    HWND procDialog = nullptr;
    UINT procMsg = msg;
    WPARAM procWParam = wParam;
    LPARAM procLParam = lParam;
    {
        std::lock_guard lock(mutex_);
        Window* w = FindLocked(hwnd);
        if (!w) return 0;
        switch (msg) {
            case WM_SETTEXT:
                w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
                return TRUE;
            case WM_GETTEXT: {
                auto* buffer = reinterpret_cast<char*>(lParam);
                if (!buffer || wParam == 0) return 0;
                // wParam is the buffer size with the terminator: "hello" with size 4 gives n =
                // min(5, 3) = 3, so the buffer holds "hel" and a zero. Size 0 had to return
                // earlier, because wParam - 1 would wrap to a huge count.
                const std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
                std::memcpy(buffer, w->text.data(), n);
                buffer[n] = '\0';
                return static_cast<LRESULT>(n);
            }
            case WM_GETTEXTLENGTH:
                return static_cast<LRESULT>(w->text.size());
            default:
                break;
        }
        if (w->isDialog) {
            if (msg == WM_SETICON) {
                // Any wParam other than ICON_BIG sets the small icon. The caller gets the replaced
                // icon back.
                int& slot = wParam == ICON_BIG ? w->bigIconId : w->smallIconId;
                const int previous =
                    std::exchange(slot, platform::IconResourceId(reinterpret_cast<HICON>(lParam)));
                return reinterpret_cast<LRESULT>(platform::IconFromResourceId(previous));
            }
            procDialog = hwnd;
        } else {
            switch (msg) {
                case EM_LIMITTEXT:
                case CB_LIMITTEXT:
                    w->textLimit = static_cast<int>(wParam);
                    return TRUE;
                case BM_SETIMAGE: {
                    if (wParam != IMAGE_ICON) return 0;
                    const int previous = std::exchange(
                        w->iconId, platform::IconResourceId(reinterpret_cast<HICON>(lParam)));
                    return reinterpret_cast<LRESULT>(platform::IconFromResourceId(previous));
                }
                // Turns a click into the WM_COMMAND a parent dialog expects, with the control's id
                // and handle, as ScriptedDialog::Command does. Once the dialog has ended, the
                // click is ignored.
                case BM_CLICK: {
                    const Window* d = FindLocked(w->parent);
                    if (!d || d->ended) return 0;
                    procDialog = w->parent;
                    procMsg = WM_COMMAND;
                    procWParam = MAKEWPARAM(static_cast<WORD>(w->id), BN_CLICKED);
                    procLParam = reinterpret_cast<LPARAM>(hwnd);
                    break;
                }
                default:
                    return 0;
            }
        }
    }
    const INT_PTR answer = CallProc(procDialog, procMsg, procWParam, procLParam);
    // The sender of a click gets 0, not the procedure's answer to the WM_COMMAND made from it.
    return msg == BM_CLICK ? 0 : answer;
}

LONG_PTR ScriptedHostServices::SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    std::lock_guard lock(mutex_);
    Window* w = FindLocked(hwnd);
    // Only these two slots can be written. The first write to a slot also returns 0, as its old
    // value, so 0 alone does not show a refusal.
    if (!w || (index != DWLP_USER && index != GWLP_USERDATA)) return 0;
    return std::exchange(w->longs[index], value);
}

LONG_PTR ScriptedHostServices::GetWindowLongPtr(HWND hwnd, int index) {
    std::lock_guard lock(mutex_);
    Window* w = FindLocked(hwnd);
    if (!w) return 0;
    auto it = w->longs.find(index);
    return it == w->longs.end() ? 0 : it->second;
}

// Only sets the flag that ends up in the DialogRecord; the window to centre on is ignored.
bool ScriptedHostServices::CenterWindow(HWND hwnd, HWND) {
    std::lock_guard lock(mutex_);
    Window* w = FindLocked(hwnd);
    if (!w) return false;
    w->centered = true;
    return true;
}

bool ScriptedHostServices::GetLocalTime(SYSTEMTIME* time) {
    std::lock_guard lock(mutex_);
    // False leaves the caller's structure untouched and says that no scripted time is set, or that
    // the pointer is null.
    if (!clock_ || !time) return false;
    *time = *clock_;
    return true;
}

}  // namespace testsupport
