// Host services for tests: everything the host would show or decide is recorded and
// answered by the test.
//
// - Windows: CreateWindow gives a live HWND, DestroyWindow ends it; IsWindow follows.
//   Active and foreground windows are set by the test.
// - Message boxes: recorded (owner, text, caption, type, detail); answered from a queue, or, when
//   the queue is empty, with the box's first button (IDOK, IDYES, IDABORT, IDRETRY).
// - Dialogs: DialogBoxIndirectParam runs the dialog procedure headlessly on the calling
//   thread. It makes a dialog window with one child window per control (texts from the
//   template), sends WM_INITDIALOG, then runs the next queued DialogScript, which acts as the
//   user (types with SetText, clicks with Command, sends messages). If the dialog is still
//   open after the script, it sends IDCANCEL once (the user pressing Escape); if even that
//   does not end it, the run ends with IDCANCEL and is marked forced. Every run is recorded.
// - Timers: SetTimer records (window, id, period, callback, thread); the test fires them
//   with FireTimer, on the thread it calls from, as often as it likes.
// - Clock: SetLocalTime makes GetLocalTime answer that time; ClearLocalTime restores the
//   real clock.
// - Internet session: a ScriptedInternetSession, or none after SetSessionAvailable(false).
//
// Thread-safe: quit threads may poll IsWindow while the test acts. Callbacks (dialog
// procedures, timer procedures, scripts) run without the internal lock held, so they may
// call back into the services.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/HostServices.h"
#include "platform/testsupport/ScriptedInternetSession.h"

namespace testsupport {

// The platform names the scripted host is made of.
using platform::ComPtr;
using platform::DialogTemplate;
using platform::HostServices;

class ScriptedHostServices;

// The user's side of one headless dialog run, handed to a DialogScript.
class ScriptedDialog {
public:
    HWND Hwnd() const { return hwnd_; }
    HWND Owner() const { return owner_; }
    const DialogTemplate& Template() const { return *template_; }
    // Current text of a control, or of the dialog itself for id 0 (its caption).
    std::string Text(int id) const;
    // Types into a control: changes its text without telling the procedure, as typing does.
    void SetText(int id, std::string_view text);
    // Clicks a control or presses a key: sends WM_COMMAND (id, BN_CLICKED) to the procedure.
    // Does nothing once the dialog has ended. Returns what the procedure answered.
    INT_PTR Command(int id);
    // Sends any message to the dialog procedure (e.g. WM_ACTIVATEAPP).
    INT_PTR Send(UINT msg, WPARAM wParam, LPARAM lParam);
    bool Ended() const;
    INT_PTR Result() const;
    // The control that has the focus, as its id (0 when none or the dialog itself).
    int FocusId() const;
    // The icon resource a control shows (SS_ICON, BS_ICON, BM_SETIMAGE), 0 when none.
    int IconId(int id) const;

private:
    friend class ScriptedHostServices;
    ScriptedDialog(ScriptedHostServices& host, HWND hwnd, HWND owner, const DialogTemplate& t)
        : host_(host), hwnd_(hwnd), owner_(owner), template_(&t) {}
    ScriptedHostServices& host_;
    HWND hwnd_;
    HWND owner_;
    const DialogTemplate* template_;
};

using DialogScript = std::function<void(ScriptedDialog&)>;

class ScriptedHostServices : public HostServices {
public:
    struct MessageBoxRecord {
        HWND owner;
        std::string text;
        std::string caption;
        UINT type;
        int answer;
        std::string detail;  // MessageBoxDetailA's text under the box's own
    };
    struct DialogRecord {
        DialogTemplate dialogTemplate;
        HWND owner;
        INT_PTR result;
        bool forced;                            // ended by the runner, not by EndDialog
        std::map<int, std::string> finalTexts;  // control id -> text at the end
        std::string finalCaption;
        int focusIdAfterInit;               // control focused after WM_INITDIALOG (0: none)
        bool centered;                      // CenterWindow was called on the dialog
        int bigIconId;                      // WM_SETICON ICON_BIG resource id (0: none)
        int smallIconId;                    // WM_SETICON ICON_SMALL resource id (0: none)
        std::map<int, int> controlIconIds;  // control id -> icon shown (template or BM_SETIMAGE)
    };
    struct TimerRecord {
        HWND hwnd;
        UINT_PTR id;
        UINT elapseMs;
        TIMERPROC proc;
        std::thread::id thread;
    };

    ScriptedHostServices();
    ~ScriptedHostServices() override;

    // --- windows
    HWND CreateWindow();
    void DestroyWindow(HWND hwnd);
    void SetActiveWindowForTest(HWND hwnd);
    void SetForegroundWindowForTest(HWND hwnd);

    // --- message boxes
    void QueueMessageBoxAnswer(int answer);
    std::vector<MessageBoxRecord> MessageBoxes() const;
    void ClearMessageBoxes();

    // --- dialogs
    void QueueDialogScript(DialogScript script);
    std::vector<DialogRecord> Dialogs() const;
    // Makes the next DialogBoxIndirectParam fail with -1 without running the procedure.
    void FailNextDialog();

    // --- timers
    std::vector<TimerRecord> Timers() const;  // live timers, in creation order
    // Runs the timer's callback on the calling thread; false when no such live timer.
    bool FireTimer(UINT_PTR id);
    // Fires every live timer once; returns how many ran.
    int FireAllTimers();

    // --- clock
    void SetLocalTime(WORD hour, WORD minute, WORD second = 0);
    void SetLocalTime(const SYSTEMTIME& time);
    void ClearLocalTime();

    // --- internet session
    ScriptedInternetSession* Session() const { return session_.Get(); }
    void SetSessionAvailable(bool available);

    // HostServices
    HRESULT GetInternetSession(IInternetSession** session) override;
    bool IsWindow(HWND hwnd) override;
    HWND GetActiveWindow() override;
    HWND GetForegroundWindow() override;
    bool SetForegroundWindow(HWND hwnd) override;
    UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) override;
    bool KillTimer(HWND hwnd, UINT_PTR id) override;
    int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type,
                   std::string_view detail) override;
    INT_PTR DialogBoxIndirectParam(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC proc,
                                   LPARAM initParam) override;
    bool EndDialog(HWND dialog, INT_PTR result) override;
    HWND GetDlgItem(HWND dialog, int id) override;
    std::optional<std::string> GetWindowText(HWND hwnd) override;
    bool SetWindowText(HWND hwnd, std::string_view text) override;
    HWND SetFocus(HWND hwnd) override;
    HWND GetFocus() override;
    LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) override;
    LONG_PTR GetWindowLongPtr(HWND hwnd, int index) override;
    bool CenterWindow(HWND hwnd, HWND center) override;
    bool GetLocalTime(SYSTEMTIME* time) override;

private:
    friend class ScriptedDialog;
    struct Window;
    HWND NewHandleLocked();
    Window* FindLocked(HWND hwnd);
    const Window* FindLocked(HWND hwnd) const;
    INT_PTR CallProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

    mutable std::mutex mutex_;
    std::uintptr_t nextHandle_ = 0x10000;
    std::map<HWND, Window> windows_;
    HWND active_ = nullptr;
    HWND foreground_ = nullptr;
    HWND focus_ = nullptr;
    std::deque<int> messageBoxAnswers_;
    std::vector<MessageBoxRecord> messageBoxes_;
    std::deque<DialogScript> dialogScripts_;
    std::vector<DialogRecord> dialogs_;
    bool failNextDialog_ = false;
    std::vector<TimerRecord> timers_;
    UINT_PTR nextTimerId_ = 1;
    std::optional<SYSTEMTIME> clock_;
    ComPtr<ScriptedInternetSession> session_;
    bool sessionAvailable_ = true;
};

}  // namespace testsupport
