// The locator's side of the configured location: making sure the key exists, reading the
// stored text, checking that a location holds a valid settings document, and storing it.
#pragma once

#include "platform/Result.h"

#include <string>
#include <string_view>

namespace locator {

// Creates ConfigKey under HKEY_CURRENT_USER when it is missing (and closes it again).
// False when it neither exists nor can be made.
bool CreateConfigKey();

// The user's own stored "config" text (not the machine's, which the dialog never records as
// the user's); false when the key or the value cannot be read (or the value is longer than
// a location may be).
bool ReadStoredLocation(std::string& location);

// Whether `location` loads as a valid settings document the way every reader will load it
// once it is stored (ConfigDocument::LoadStored: normalised first, as given after an HTTP
// error), and if not, why ("http://h/a.xml: HTTP 404", "/a.xml: missing element ...").
// Uses a fresh document for every check.
platform::Result<void> CheckConfigLocation(std::string_view location);

// Writes "config" as REG_SZ (the text and its NUL) under ConfigKey. False when the key
// cannot be opened for setting values or the write fails; nothing is stored then.
bool StoreLocation(std::string_view location);

}  // namespace locator
