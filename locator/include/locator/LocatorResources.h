// Tandrel's resources: the identifiers of its dialog, controls, icons and strings, its
// string table and dialog template 129. The icon pictures are in LocatorIcons.h.
#pragma once

#include "platform/DialogTemplate.h"
#include "platform/WinTypes.h"

namespace locator {

inline constexpr int IDD_LOCATOR = 129;

// Icons (drawn in locator/icons/, compiled in as Qt resources).
inline constexpr int IDI_LOCATOR = 128;
inline constexpr int IDI_BROWSE = 201;
inline constexpr int IDI_BROWSER = 203;

// Controls of template 129.
inline constexpr int IDC_LOCATION = 1001;
inline constexpr int IDC_BROWSE = 1002;
inline constexpr int IDC_BROWSER = 1003;

// String table.
inline constexpr UINT IDS_CAPTION = 128;
inline constexpr UINT IDS_INVALID_CONFIG = 61403;
inline constexpr UINT IDS_ERROR = 61404;

// The location field holds at most this many characters.
inline constexpr int kLocationFieldChars = 780;

// The string with this id, or nullptr when the table has none.
const char* LoadLocatorString(UINT id);

// Dialog template 129, as the resource script lays it out.
platform::DialogTemplate LocatorTemplate();

}  // namespace locator
