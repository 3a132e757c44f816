// Host services on Qt Widgets, for the programs that run the window kit (the browser, the
// editor, the locator). Install one after creating the QApplication:
//
//   QApplication app(argc, argv);
//   platform::qt::QtHostServices host;
//   platform::ScopedHostServices installed(&host);
//
// - Windows: handles from WindowRegistry.h; the active window is the application's active
//   window, the foreground window the same or else the last shown top-level window.
// - Timers: a QTimer living on the thread that called SetTimer, so the callback runs on that
//   thread's event loop; KillTimer from any thread.
// - Message boxes: MessageBox.h (with its test seam); dialogs: TemplateDialog.h.
// - Internet session: whatever the program sets with SetInternetSession (none by default).
// - Clock: the real one unless SetClockForTest was used.
// Calls from a thread other than the GUI thread that need widgets (message boxes, dialogs,
// dialog items) are carried out on the GUI thread and wait for it. One mutex guards the
// state that any thread may reach (session, clock, timers, window data); the compiler
// checks that every access holds it (platform/Mutex.h).
#pragma once

#include <QObject>
#include <map>
#include <memory>
#include <optional>

#include "platform/ComPtr.h"
#include "platform/HostServices.h"
#include "platform/Mutex.h"

class QTimer;

namespace platform::qt {

class QtHostServices : public HostServices {
public:
    QtHostServices();
    ~QtHostServices() override;
    QtHostServices(const QtHostServices&) = delete;
    QtHostServices& operator=(const QtHostServices&) = delete;

    void SetInternetSession(IInternetSession* session);
    void SetClockForTest(std::optional<SYSTEMTIME> time);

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
    struct TimerKey {
        HWND hwnd;
        UINT_PTR id;
        bool operator<(const TimerKey& o) const {
            return hwnd != o.hwnd ? hwnd < o.hwnd : id < o.id;
        }
    };
    struct TimerEntry;

    Mutex mutex_;
    ComPtr<IInternetSession> session_ GUARDED_BY(mutex_);
    std::optional<SYSTEMTIME> clock_ GUARDED_BY(mutex_);
    std::map<TimerKey, std::shared_ptr<TimerEntry>> timers_ GUARDED_BY(mutex_);
    UINT_PTR nextTimerId_ GUARDED_BY(mutex_) = 1;
    std::map<HWND, std::map<int, LONG_PTR>> userData_ GUARDED_BY(mutex_);
};

}  // namespace platform::qt
