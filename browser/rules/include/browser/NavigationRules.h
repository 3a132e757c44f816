// Which addresses the browser opens, and on whose behalf.
//
// The engine honours its debug addresses ("chrome://inducebrowsercrashforrealz",
// "chrome://kill", "chrome://hang" and their kin) for loads the browser starts itself: one
// such load kills or hangs the browser, or a renderer. Two rules keep them out:
//
// - IsEngineDebugUrl: what no load started by the browser may open, whoever asked (a person
//   at the address bar, the command line, a helper object, another program). The name is
//   found as the engine finds it: in any letter case, with escapes decoded, without
//   trailing dots, without user info, port or leading slashes ("chrome:///crash" and
//   "chrome:crash" are "chrome://crash/" to the engine), behind any number of
//   "view-source:", and also under "about:" (which browsers map onto "chrome:"). Every
//   other address a person types keeps the engine's own rules.
// - IsOpenableForOthers: what another program (the automation channel's Navigate and
//   GoHome) and the home page setting may open: http, https and file addresses, and
//   about:blank. Nothing else: no engine pages, no script, no data.
#pragma once

#include <QString>
#include <QUrl>

namespace browser {

// The address as the browser reads a text (typed, given on the command line or sent by
// another program): QUrl::fromUserInput, so "www.example.com" is http://www.example.com.
QUrl UrlFromText(const QString& text);

bool IsEngineDebugUrl(const QUrl& url);
bool IsOpenableForOthers(const QUrl& url);

}  // namespace browser
