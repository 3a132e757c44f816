// The "Tips" value: a REG_DWORD in ConfigKey under HKEY_CURRENT_USER, non-zero when the tip
// dialog opens at start-up. Written only by the tip dialog's OK.
#pragma once

namespace editor {

inline constexpr char kTipsValueName[] = "Tips";

// Yes when the key or the value is missing or cannot be read (its type is not examined),
// else yes exactly when the value is non-zero.
bool ShowTipsAtStartup();

// Writes 1 or 0 into an existing ConfigKey; the key is opened, never created, so without it
// nothing is stored (false).
bool StoreTipsAtStartup(bool show);

}  // namespace editor
