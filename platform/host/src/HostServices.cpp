// The installation slot and the failing defaults.
//
// The slot is one exported object, resolved through the dynamic loader, so that every copy
// of this code in the process (the host's and each loaded library's) uses the host's
// installation. RTLD_DEFAULT finds the executable's exported definition first; a library
// loaded with RTLD_LOCAL whose own copy is hidden still finds it that way. When nobody
// exports one (a program that does not link platform_host), our own copy serves.
#include "platform/HostServices.h"

#include <dlfcn.h>

#include <atomic>

extern "C" {
__attribute__((visibility("default"), used)) std::atomic<platform::HostServices*>
    PalisarHostServicesSlot{nullptr};
}

namespace platform {
namespace {

std::atomic<HostServices*>* ResolveSlot() {
    void* found = dlsym(RTLD_DEFAULT, "PalisarHostServicesSlot");
    if (found) return static_cast<std::atomic<HostServices*>*>(found);
    return &PalisarHostServicesSlot;
}

std::atomic<HostServices*>& Slot() {
    static std::atomic<HostServices*>* const slot = ResolveSlot();
    return *slot;
}

}  // namespace

HostServices* InstallHostServices(HostServices* services) {
    return Slot().exchange(services, std::memory_order_acq_rel);
}

HostServices* GetHostServices() { return Slot().load(std::memory_order_acquire); }

HRESULT HostServices::GetInternetSession(IInternetSession** session) {
    if (session) *session = nullptr;
    return E_FAIL;
}
bool HostServices::IsWindow(HWND) { return false; }
HWND HostServices::GetActiveWindow() { return nullptr; }
HWND HostServices::GetForegroundWindow() { return nullptr; }
bool HostServices::SetForegroundWindow(HWND) { return false; }
UINT_PTR HostServices::SetTimer(HWND, UINT_PTR, UINT, TIMERPROC) { return 0; }
bool HostServices::KillTimer(HWND, UINT_PTR) { return false; }
int HostServices::MessageBox(HWND, std::string_view, std::string_view, UINT, std::string_view) {
    return 0;
}
INT_PTR HostServices::DialogBoxIndirectParam(const DialogTemplate&, HWND, DLGPROC, LPARAM) {
    return -1;
}
bool HostServices::EndDialog(HWND, INT_PTR) { return false; }
HWND HostServices::GetDlgItem(HWND, int) { return nullptr; }
std::optional<std::string> HostServices::GetWindowText(HWND) { return std::nullopt; }
bool HostServices::SetWindowText(HWND, std::string_view) { return false; }
HWND HostServices::SetFocus(HWND) { return nullptr; }
HWND HostServices::GetFocus() { return nullptr; }
LRESULT HostServices::SendMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }
LONG_PTR HostServices::SetWindowLongPtr(HWND, int, LONG_PTR) { return 0; }
LONG_PTR HostServices::GetWindowLongPtr(HWND, int) { return 0; }
bool HostServices::CenterWindow(HWND, HWND) { return false; }
bool HostServices::GetLocalTime(SYSTEMTIME*) { return false; }

}  // namespace platform
