// The library's resources as tables: the password dialog's template, the icon it shows and
// the string table. The host's window kit turns the template into real controls and maps
// the icon's id to its picture.
#pragma once

#include "platform/DialogTemplate.h"

#include <string_view>

namespace filter {

inline constexpr int IDD_PASSWORD = 206;
inline constexpr int IDC_PASSWORD = 228;
inline constexpr int IDI_PALISAR = 32546;
inline constexpr unsigned IDS_IE_STOPPED = 105;

// Dialog resource 206.
const platform::DialogTemplate& PasswordDialogTemplate();
// LoadString: the text of a string resource, empty when there is none.
std::string_view LoadResourceString(unsigned id);

}  // namespace filter
