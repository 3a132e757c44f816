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
// Navigate and GoHome open http, https and file addresses and about:blank only
// (browser/NavigationRules.h); any other address is answered "ERR 80070005".
//
// When the window is closed the browser ends and the socket goes away; a client then
// treats the window as gone.
//
// Limits, so that no peer can make the browser grow or stop serving: a request line is at
// most kMaxLineBytes; while a peer's unsent answers pass kMaxPendingOutputBytes (it sends
// requests and never reads), the browser reads nothing more from it until they drain; at
// most kMaxConnections peers are served at once, and one more is closed at once; running
// out of file descriptors drops the waiting peer, never the channel.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "platform/ComTypes.h"

namespace browser::automation {

inline constexpr char kAutomationOption[] = "--automation";
// Longest accepted request line, so a peer cannot make the browser buffer without end.
inline constexpr int kMaxLineBytes = 8192;
// Longest answer line a client reads (an address is at most 2 MiB in the engine).
inline constexpr qint64 kMaxAnswerBytes = qint64{4} * 1024 * 1024;
inline constexpr qint64 kMaxPendingOutputBytes = qint64{1024} * 1024;
inline constexpr int kMaxConnections = 64;

// The two answer forms, without the line end: "OK" or "OK <value>", and "ERR <HRESULT>"
// in upper-case hex.
QByteArray OkAnswer(const QByteArray& value = QByteArray());
QByteArray ErrorAnswer(HRESULT hr);
// Reads one answer line (without its line end): S_OK with *value (when given) set to what
// follows "OK ", the code of an "ERR" answer, or E_FAIL for a line that is no answer (or
// an ERR answer whose code is not a failure).
HRESULT ParseAnswer(QByteArrayView line, QByteArray* value = nullptr);

// The user's automation folder (created 0700 on first use): palisar-automation in the
// user's private runtime folder (platform/RuntimeFolder.h: $XDG_RUNTIME_DIR, else
// /tmp/palisar-<uid>, else under the user's cache folder, whichever is first a real 0700
// folder of the user's). Empty, said on standard error, when none can be had.
QString PrivateFolder();
// True when `folder` is a real folder (not a link) owned by this user that no one else can
// enter, as the descriptor that opened it tells.
bool IsPrivateFolder(const QString& folder);
// True when the peer of the connected local socket runs as this user.
bool IsSameUserPeer(long long socketDescriptor);

}  // namespace browser::automation
