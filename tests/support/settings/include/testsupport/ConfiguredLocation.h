// The configured location of the settings document in the registry stand-in, as the
// locator writes it, for tests that need a document configured (or not). Run them in a
// scratch user environment (ScratchUser.h), so the value is the test's own.
#pragma once

#include "platform/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

// Stores `location` as the REG_SZ value, creating the key; false when it cannot.
bool StoreLocation(std::string_view location);
// Deletes the value; false when there was none or it cannot be deleted.
bool RemoveLocation();

// The stored value as raw bytes (the terminating NUL included, as stored) with its type;
// nullopt when the key or the value is missing.
struct StoredLocation {
    DWORD type;
    std::string bytes;
};
std::optional<StoredLocation> ReadStoredLocation();
bool LocationKeyExists();

// The machine's settings as its administrator records them (in the machine scope, into the
// first machine-wide store of XDG_CONFIG_DIRS, which a scratch user has as its own): the
// machine's "config" (none: left out) and the "lockconfig" REG_DWORD (none: left out).
// False when they cannot be written.
bool StoreMachineSettings(std::optional<std::string_view> location, std::optional<DWORD> lock);

}  // namespace testsupport
