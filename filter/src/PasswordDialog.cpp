#include "filter/PasswordDialog.h"

#include "config/PasswordHash.h"
#include "filter/Resources.h"

namespace filter {
namespace {

// What the dialog holds beside its controls.
struct PasswordState {
    std::string storedPassword;  // a copy, as the dialog may outlive a settings reload
    HWND owner = nullptr;
    int attempts = 0;
};

constexpr int kTries = 3;
// The edit box is read into a buffer of 260 bytes, so at most 259 characters count.
constexpr int kPasswordBuffer = 260;

PasswordState* StateOf(HWND dialog) {
    return reinterpret_cast<PasswordState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

INT_PTR OnOk(HWND dialog, PasswordState& state) {
    char typed[kPasswordBuffer] = {};
    const UINT length = GetDlgItemTextA(dialog, IDC_PASSWORD, typed, kPasswordBuffer);
    ++state.attempts;
    const std::string_view text(typed, length);
    if (!text.empty() && config::CheckPassword(text, state.storedPassword)) {
        EndDialog(dialog, IDOK);
    } else if (state.attempts > kTries) {
        EndDialog(dialog, IDCANCEL);
    } else {
        MessageBoxA(dialog, "Please Try Again", "Invalid password", MB_OK);
    }
    // The typed text does not stay in memory longer than needed.
    volatile char* wipe = typed;
    for (int i = 0; i < kPasswordBuffer; ++i) wipe[i] = 0;
    return TRUE;
}

INT_PTR PasswordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* state = reinterpret_cast<PasswordState*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            CenterWindow(dialog, state->owner);
            SetFocus(GetDlgItem(dialog, IDC_PASSWORD));
            state->attempts = 1;
            return FALSE;  // the focus is set
        }
        case WM_COMMAND: {
            const int command = LOWORD(wParam);
            PasswordState* state = StateOf(dialog);
            if (command == IDOK && state) return OnOk(dialog, *state);
            if (command >= IDCANCEL && command <= IDNO) {
                EndDialog(dialog, command);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

INT_PTR PasswordDialog(HWND owner, const std::string& storedPassword) {
    PasswordState state;
    state.storedPassword = storedPassword;
    state.owner = owner;
    return DialogBoxIndirectParamA(&PasswordDialogTemplate(), owner, &PasswordProc,
                                   reinterpret_cast<LPARAM>(&state));
}

}  // namespace filter
