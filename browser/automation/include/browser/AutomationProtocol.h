// The browser's automation channel: how another program of the same user drives a browser
// window it started (the stand-in for creating the browser as a COM local server).
//
// The client picks a socket path inside its private automation folder (PrivateFolder()) and
// starts `palisar-browser --automation <path>`. The browser creates one hidden window and
// serves a local stream socket at that path; only peers of the same user are answered.
//
// Requests and answers are single lines of UTF-8 text ending in "\n". Each request gets one
// answer: "OK" with an optional value after one blank, or "ERR <HRESULT in hex>".
//
//   put_Visible 1|0        OK                 show (and raise) or hide the window
//   get_Visible            OK 1|0
//   get_HWND               OK <decimal>       the window's handle
//   IsWindow <decimal>     OK 1|0             whether that handle is a live window
//   GoHome                 OK                 navigate to the home page
//   Navigate <url>         OK                 navigate to url
//   get_LocationURL        OK <url>           the URL the window shows
//   Quit                   OK                 close the window (the browser ends with it)
//
// When the window is closed the browser ends and the socket goes away; a client then
// treats the window as gone.
#pragma once

#include <QString>

namespace browser::automation {

inline constexpr char kAutomationOption[] = "--automation";
// Longest accepted request line, so a peer cannot make the browser buffer without end.
inline constexpr int kMaxLineBytes = 8192;

// The user's automation folder (created 0700 on first use): $XDG_RUNTIME_DIR/palisar-automation,
// or /tmp/palisar-<uid>/palisar-automation without a runtime folder. Empty when it cannot be
// made private (wrong owner, wrong mode, a symbolic link).
QString PrivateFolder();
// True when `folder` exists, is a real folder owned by this user and no one else can enter.
bool IsPrivateFolder(const QString& folder);
// True when the peer of the connected local socket runs as this user.
bool IsSameUserPeer(long long socketDescriptor);

}  // namespace browser::automation
