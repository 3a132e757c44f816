// The browser's own settings in the registry stand-in, under HKEY_CURRENT_USER
// "Software\Palisar\Browser":
//   "Start Page" (REG_SZ): the home page; missing or empty means about:blank, and so does
//   an address the home page may not open (only http, https, file and about:blank may:
//   NavigationRules.h).
#pragma once

#include <QString>

namespace browser {

inline constexpr char kBrowserSettingsKey[] = "Software\\Palisar\\Browser";
inline constexpr char kStartPageValue[] = "Start Page";
inline constexpr char kDefaultStartPage[] = "about:blank";

QString ReadStartPage();
bool WriteStartPage(const QString& url);

}  // namespace browser
