// The start-up password dialog (resource 206): three tries, checked against the stored form
// of the password; a wrong one before the third gets "Please Try Again".
#pragma once

#include "platform/WinUser.h"

#include <string>

namespace filter {

// Runs the dialog modally over `owner`; IDOK when the right password was typed, otherwise
// the command that closed it (IDCANCEL after the third wrong try, Escape, the close box),
// or -1 when the dialog could not be shown.
INT_PTR PasswordDialog(HWND owner, const std::string& storedPassword);

}  // namespace filter
