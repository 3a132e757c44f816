// The one interface through which platform code reaches what only the host program (the
// browser, a settings program, a test) can provide: the internet session, windows and their
// liveness, thread timers, message boxes, modal dialogs from templates and the controls in
// them, and optionally the clock. The free functions of WinUser.h, InternetSession.h and
// LocalTime.h all route here.
//
// Installation: a host calls InstallHostServices once, early, and keeps the object alive
// until it uninstalls it (ScopedHostServices does both). The pointer is process-wide in the
// strong sense: a library loaded into the host that carries its own copy of this code (as
// libpalisar.so does) finds the host's installation, because the slot is a single exported
// symbol, `PalisarHostServicesSlot`, that every copy resolves through the dynamic loader
// and that executables linking platform_host export. Get is lock-free.
//
// Every method may be called from any thread unless it says otherwise; implementations
// marshal to their user-interface thread as they need. Each method has a default that fails
// the way the platform fails when the thing does not exist (no window, no timer, no box),
// so a host implements what it provides.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/LocalTime.h"
#include "platform/Urlmon.h"
#include "platform/WinUser.h"

namespace platform {

class HostServices {
public:
    virtual ~HostServices() = default;

    // The process's internet session (an added reference), or E_FAIL.
    virtual HRESULT GetInternetSession(IInternetSession** session);

    virtual bool IsWindow(HWND hwnd);
    virtual HWND GetActiveWindow();
    virtual HWND GetForegroundWindow();
    virtual bool SetForegroundWindow(HWND hwnd);

    // SetTimer semantics as in WinUser.h; 0 on failure.
    virtual UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
    virtual bool KillTimer(HWND hwnd, UINT_PTR id);

    // `caption` is already "Error" when the caller passed none; `detail` is shown under the
    // text, smaller (nothing when empty).
    virtual int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type,
                           std::string_view detail);

    // Runs modally on the calling thread's event loop; -1 when it cannot.
    virtual INT_PTR DialogBoxIndirectParam(const DialogTemplate& dialogTemplate, HWND owner,
                                           DLGPROC proc, LPARAM initParam);
    virtual bool EndDialog(HWND dialog, INT_PTR result);
    virtual HWND GetDlgItem(HWND dialog, int id);
    // nullopt when there is no such window.
    virtual std::optional<std::string> GetWindowText(HWND hwnd);
    virtual bool SetWindowText(HWND hwnd, std::string_view text);
    virtual HWND SetFocus(HWND hwnd);
    virtual HWND GetFocus();
    virtual LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
    virtual LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
    virtual bool CenterWindow(HWND hwnd, HWND center);

    // Fills `time` and answers true to replace the real clock (tests); false reads it.
    virtual bool GetLocalTime(SYSTEMTIME* time);
};

// Installs `services` (may be null to uninstall) and returns what was installed before.
HostServices* InstallHostServices(HostServices* services);
HostServices* GetHostServices();

// Installs for its lifetime and restores the previous services afterwards.
class ScopedHostServices {
public:
    explicit ScopedHostServices(HostServices* services)
        : previous_(InstallHostServices(services)) {}
    ~ScopedHostServices() { InstallHostServices(previous_); }
    ScopedHostServices(const ScopedHostServices&) = delete;
    ScopedHostServices& operator=(const ScopedHostServices&) = delete;

private:
    HostServices* previous_;
};

}  // namespace platform
