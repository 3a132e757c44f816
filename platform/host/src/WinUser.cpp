// The free functions: argument checks the platform makes, then the host services.
#include "platform/WinUser.h"

#include <cstring>

#include "platform/HostServices.h"
#include "platform/InternetSession.h"

namespace {

// Read afresh by each call, so a newly installed host takes effect at the next call. The result is
// null while nothing is installed, and the callers below check for that.
platform::HostServices* Host() { return platform::GetHostServices(); }

// Copies at most cchMax-1 bytes, backing off so a UTF-8 sequence is never split.
int CopyText(const std::string& text, LPSTR buffer, int cchMax) {
    // Without room for even the NUL nothing is written. Otherwise the result is terminated and the
    // return value counts bytes without the NUL.
    if (!buffer || cchMax <= 0) return 0;
    std::size_t n = text.size();
    if (n > static_cast<std::size_t>(cchMax - 1)) {
        n = static_cast<std::size_t>(cchMax - 1);
        // Step back over continuation bytes to the start of the cut sequence, then drop it
        // unless it is complete.
        std::size_t start = n;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        // Here text[n] is the first byte left out. For "ab" plus a two-byte letter and cchMax 4, n
        // is 3 and text[3] is a continuation byte, so start moves to 2 and "ab" remains. For
        // "abcdef" text[3] starts a character, so all 3 bytes stay.
        if (start < n || (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) n = start;
    }
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace

// The caller gets either success with a session or failure with a null pointer. A host that
// reports success without a session is turned into E_FAIL, and a session handed over together with
// a failure is released here.
HRESULT CoInternetGetSession(DWORD, IInternetSession** ppIInternetSession, DWORD) {
    if (!ppIInternetSession) return E_POINTER;
    *ppIInternetSession = nullptr;
    platform::HostServices* host = Host();
    if (!host) return E_FAIL;
    const HRESULT hr = host->GetInternetSession(ppIInternetSession);
    if (SUCCEEDED(hr) && !*ppIInternetSession) return E_FAIL;
    if (FAILED(hr) && *ppIInternetSession) {
        (*ppIInternetSession)->Release();
        *ppIInternetSession = nullptr;
    }
    return hr;
}

// A null handle is answered without asking the host, and the host's bool becomes TRUE or FALSE.
BOOL IsWindow(HWND hWnd) {
    platform::HostServices* host = Host();
    return hWnd && host && host->IsWindow(hWnd) ? TRUE : FALSE;
}

HWND GetActiveWindow() {
    platform::HostServices* host = Host();
    return host ? host->GetActiveWindow() : nullptr;
}

HWND GetForegroundWindow() {
    platform::HostServices* host = Host();
    return host ? host->GetForegroundWindow() : nullptr;
}

BOOL SetForegroundWindow(HWND hWnd) {
    platform::HostServices* host = Host();
    return hWnd && host && host->SetForegroundWindow(hWnd) ? TRUE : FALSE;
}

// A null window is passed on, since a timer may belong to a thread alone. A null callback yields
// 0, the failure value, without reaching the host.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    platform::HostServices* host = Host();
    if (!host || !lpTimerFunc) return 0;
    return host->SetTimer(hWnd, nIDEvent, uElapse, lpTimerFunc);
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    platform::HostServices* host = Host();
    return host && host->KillTimer(hWnd, uIDEvent) ? TRUE : FALSE;
}

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    return MessageBoxDetailA(hWnd, lpText, nullptr, lpCaption, uType);
}

int MessageBoxDetailA(HWND hWnd, LPCSTR lpText, LPCSTR lpDetail, LPCSTR lpCaption, UINT uType) {
    platform::HostServices* host = Host();
    if (!host) return 0;
    // The host takes string views, which must not be built from a null pointer, so each null text
    // is replaced first. A null caption becomes "Error", as on the platform.
    return host->MessageBox(hWnd, lpText ? lpText : "", lpCaption ? lpCaption : "Error", uType,
                            lpDetail ? lpDetail : "");
}

// Returns what the procedure gave to EndDialog, or -1 when the dialog could not be run. The host
// receives the template by reference, so a null one has to be stopped here.
INT_PTR DialogBoxIndirectParamA(const platform::DialogTemplate* dialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    platform::HostServices* host = Host();
    if (!host || !dialogTemplate || !lpDialogFunc) return -1;
    return host->DialogBoxIndirectParam(*dialogTemplate, hWndParent, lpDialogFunc, dwInitParam);
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
    platform::HostServices* host = Host();
    return hDlg && host && host->EndDialog(hDlg, nResult) ? TRUE : FALSE;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    platform::HostServices* host = Host();
    return hDlg && host ? host->GetDlgItem(hDlg, nIDDlgItem) : nullptr;
}

// The buffer is emptied before the control is looked up, so a missing dialog or control leaves an
// empty string and not the caller's old bytes.
UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
    if (lpString && cchMax > 0) lpString[0] = '\0';
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (!item) return 0;
    return static_cast<UINT>(GetWindowTextA(item, lpString, cchMax));
}

BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (!item) return FALSE;
    return SetWindowTextA(item, lpString);
}

// Returns 0 both for an empty text and for a window without one, so the result alone does not tell
// the two apart.
int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    if (lpString && nMaxCount > 0) lpString[0] = '\0';
    platform::HostServices* host = Host();
    if (!hWnd || !host) return 0;
    const std::optional<std::string> text = host->GetWindowText(hWnd);
    if (!text) return 0;
    return CopyText(*text, lpString, nMaxCount);
}

// Counts bytes, not characters, and leaves out the NUL: a single two-byte letter gives 2, and the
// buffer to fetch it needs 3.
int GetWindowTextLengthA(HWND hWnd) {
    platform::HostServices* host = Host();
    if (!hWnd || !host) return 0;
    const std::optional<std::string> text = host->GetWindowText(hWnd);
    return text ? static_cast<int>(text->size()) : 0;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    platform::HostServices* host = Host();
    if (!hWnd || !host) return FALSE;
    // A null string sets an empty text.
    return host->SetWindowText(hWnd, lpString ? lpString : "") ? TRUE : FALSE;
}

// Unlike most calls here, a null handle is passed on to the host instead of being refused.
HWND SetFocus(HWND hWnd) {
    platform::HostServices* host = Host();
    return host ? host->SetFocus(hWnd) : nullptr;
}

HWND GetFocus() {
    platform::HostServices* host = Host();
    return host ? host->GetFocus() : nullptr;
}

// A result of 0 may be the window's own answer or mean that there was no window or host.
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    platform::HostServices* host = Host();
    if (!hWnd || !host) return 0;
    return host->SendMessage(hWnd, Msg, wParam, lParam);
}

LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SendMessageA(item, Msg, wParam, lParam) : 0;
}

LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    platform::HostServices* host = Host();
    if (!hWnd || !host) return 0;
    return host->SetWindowLongPtr(hWnd, nIndex, dwNewLong);
}

LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex) {
    platform::HostServices* host = Host();
    if (!hWnd || !host) return 0;
    return host->GetWindowLongPtr(hWnd, nIndex);
}

// hWndCenter may be null and goes to the host as it is; only the window to be moved is required.
BOOL CenterWindow(HWND hWnd, HWND hWndCenter) {
    platform::HostServices* host = Host();
    if (!hWnd || !host) return FALSE;
    return host->CenterWindow(hWnd, hWndCenter) ? TRUE : FALSE;
}

// No image is loaded: the resource number itself becomes the handle, so MAKEINTRESOURCEA(201)
// gives a handle with the value 201. Icons named by string are not supported and yield null.
HICON LoadIconA(HINSTANCE, LPCSTR lpIconName) {
    if (!lpIconName || !IS_INTRESOURCE(lpIconName)) return nullptr;
    return platform::IconFromResourceId(static_cast<int>(reinterpret_cast<ULONG_PTR>(lpIconName)));
}

// Handles icons only. The requested size and flags have no effect, because the handle carries
// nothing but the number.
HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int, int, UINT) {
    if (type != IMAGE_ICON) return nullptr;
    return LoadIconA(hInst, name);
}

// There is nothing to free behind an icon handle, so this just reports whether one was given.
BOOL DestroyIcon(HICON hIcon) { return hIcon ? TRUE : FALSE; }

namespace platform {

// The reverse of IconFromResourceId. A null handle, or a value above 0xFFFF that cannot have come
// from there, gives 0.
int IconResourceId(HICON icon) {
    const auto value = reinterpret_cast<ULONG_PTR>(icon);
    return value <= 0xFFFF ? static_cast<int>(value) : 0;
}

// Accepts 1 to 0xFFFF. Zero is left out because its handle would be indistinguishable from null.
HICON IconFromResourceId(int id) {
    if (id <= 0 || id > 0xFFFF) return nullptr;
    return reinterpret_cast<HICON>(static_cast<ULONG_PTR>(id));
}

}  // namespace platform
