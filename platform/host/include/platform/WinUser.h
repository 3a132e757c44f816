// Window-system calls the system makes: window liveness and activation, thread timers,
// message boxes and modal dialogs run from templates, with the dialog-item calls a dialog
// procedure uses. Every call goes to the installed host services (HostServices.h); with
// none installed each fails the platform's way (IsWindow FALSE, SetTimer 0, MessageBoxA 0,
// DialogBoxIndirectParamA -1, ...).
//
// Kept:
// - IsWindow, GetActiveWindow, GetForegroundWindow, SetForegroundWindow.
// - SetTimer / KillTimer: with a null window the identifier argument is ignored and a new
//   non-zero one returned; with a window, (window, id) names the timer and setting it again
//   replaces it. The callback runs on the thread that set the timer, from its event loop,
//   until KillTimer.
// - MessageBoxA with the MB_ button and icon flags below; the answer is IDOK, IDCANCEL,
//   IDYES, IDNO ...; 0 when no box could be shown. A null caption reads "Error".
// - Added: MessageBoxDetailA, the same box with a second, smaller text under its own, for
//   the cause of a failure (a location and why it did not load), so that the box's text
//   stays the program's fixed message.
// - DialogBoxIndirectParamA: runs the template modally. The dialog procedure receives
//   WM_INITDIALOG (wParam the control that gets the focus, lParam the caller's value;
//   answering TRUE lets the kit focus that control, FALSE means the procedure set the focus
//   itself), WM_COMMAND (LOWORD(wParam) the control id, HIWORD the notification, BN_CLICKED
//   for buttons; Enter sends the default button's id, or IDOK; Escape and the close box
//   send IDCANCEL), WM_ACTIVATEAPP (wParam TRUE when the program becomes active again), and
//   messages sent to the dialog that the kit does not handle itself. Nothing closes the
//   dialog but EndDialog; the result is EndDialog's value, -1 if the dialog cannot be made.
// - Dialog items: GetDlgItem, GetDlgItemTextA (copies at most max-1 bytes, never splitting
//   a UTF-8 sequence, NUL-terminates, returns the bytes copied), SetDlgItemTextA,
//   Set/GetWindowTextA, SetFocus / GetFocus, CenterWindow (over `center`, else the owner,
//   else the screen's work area), DWLP_USER / GWLP_USERDATA storage per window.
// - SendMessageA with WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH, WM_SETICON (a dialog's
//   icon), BM_SETIMAGE with IMAGE_ICON (an icon button), BM_CLICK, EM_LIMITTEXT,
//   CB_LIMITTEXT; other messages to a dialog go to its dialog procedure.
// - Icons: HICON values name an icon resource by id (LoadIconA / LoadImageA with
//   MAKEINTRESOURCEA(id)); the host maps ids to pictures. They need no destruction.
//
// Not kept: window creation outside dialogs, window classes and procedures, posted
// messages and a message queue, menus, keyboard accelerators.
#pragma once

#include "platform/ComTypes.h"
#include "platform/DialogTemplate.h"

using TIMERPROC = void (*)(HWND hwnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);
using DLGPROC = INT_PTR (*)(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

constexpr WORD LOWORD(UINT_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(UINT_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
    return static_cast<WPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
inline LPCSTR MAKEINTRESOURCEA(WORD id) {
    return reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(id));
}
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0; }

constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BM_SETIMAGE = 0x00F7;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT CB_LIMITTEXT = 0x0141;

constexpr WORD BN_CLICKED = 0;
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT LR_DEFAULTCOLOR = 0;

constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_USER = 16;
constexpr int GWLP_USERDATA = -21;

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

BOOL IsWindow(HWND hWnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hWnd);

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
// MessageBoxA with lpDetail shown under lpText (none when null or empty).
int MessageBoxDetailA(HWND hWnd, LPCSTR lpText, LPCSTR lpDetail, LPCSTR lpCaption, UINT uType);

INT_PTR DialogBoxIndirectParamA(const platform::DialogTemplate* dialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam);
BOOL EndDialog(HWND hDlg, INT_PTR nResult);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
int GetWindowTextLengthA(HWND hWnd);
BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString);
HWND SetFocus(HWND hWnd);
HWND GetFocus();
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex);
// ATL's CWindow::CenterWindow as a free function.
BOOL CenterWindow(HWND hWnd, HWND hWndCenter = nullptr);

HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
// Only IMAGE_ICON with MAKEINTRESOURCEA names; the size is a hint for the host.
HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);
BOOL DestroyIcon(HICON hIcon);

namespace platform {
// The icon resource id an HICON names (0 for none) and back.
int IconResourceId(HICON icon);
HICON IconFromResourceId(int id);
}  // namespace platform
