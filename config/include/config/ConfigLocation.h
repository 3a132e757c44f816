// Where the settings document lives and how running filters learn of a new version:
// one registry value naming the document, and one named manual-reset event that every save
// sets.
//
// The value is the user's, HKEY_CURRENT_USER ConfigKey "config" (Tandrel records it). A
// machine set up by its administrator has its own under HKEY_LOCAL_MACHINE ConfigKey (the
// machine-wide registry store, read-only for users): "config" there names the document of
// every user who has recorded none, and a non-zero REG_DWORD "lockconfig" beside it makes
// the machine's "config" win over the user's as well. So:
//
//   machine "lockconfig" set and machine "config" present   the machine's location
//   the user's "config" present                             the user's location
//   the machine's "config" present                          the machine's location
//   neither                                                 none
//
// A lock without a machine "config" locks nothing. Each value is read as the one value
// always was: into 260 bytes, so a longer one counts as missing.
#pragma once

#include "platform/Result.h"

#include <string>
#include <string_view>

namespace config {

// The key (under HKEY_CURRENT_USER, and the machine's under HKEY_LOCAL_MACHINE) and the
// value that name the settings document.
inline constexpr char ConfigKey[] = "Software\\Korvane\\Palisar\\2.0";
inline constexpr char ConfigValueName[] = "config";
// HKEY_LOCAL_MACHINE ConfigKey: a non-zero REG_DWORD makes the machine's location win.
inline constexpr char LockConfigValueName[] = "lockconfig";
// Readers use a buffer of this many bytes, so a location holds at most 259 characters.
inline constexpr unsigned kLocationBufferBytes = 260;
inline constexpr unsigned kMaxLocationChars = kLocationBufferBytes - 1;

// The event every filter's reload thread waits on.
inline constexpr char ReloadEventName[] = "REREAD_PALISAR_CONFIG";

// Where the configured location came from.
enum class LocationSource {
    User,           // the user's own value
    Machine,        // the machine's, as the user has recorded none
    MachineLocked,  // the machine's, locked by its administrator
};

// Reads the configured location, as the table above chooses it. False when there is none
// (or a registry file cannot be read).
bool ReadConfiguredLocation(std::string& location);
// The same, saying why there is none: NotFound "no settings document is configured",
// Malformed "the registry file PATH is damaged (line N)" when a registry file that is asked
// cannot be read as one (which is not the same as nothing configured; a damaged machine
// store leaves the lock unknown, so nothing is used), Io when a registry file cannot be read
// at all. location (and source, when given) are set only on success.
platform::Result<void> ConfiguredLocation(std::string& location, LocationSource* source = nullptr);
// The user's own value alone (what Tandrel shows and replaces), with the same errors.
platform::Result<void> UserLocation(std::string& location);

// An http or https location gains a final "/" (when it still fits kMaxLocationChars);
// every other text, plain paths and file URLs among them, stays as it is.
void NormalizeLocation(std::string& location);

// Whether two locations name the same document (SaveAndNotify keeps `location` then).
// Local paths compare exactly: the file system tells letter cases apart. URLs compare
// their scheme and host without regard to case and the rest (user, port, path, query)
// exactly. A path and a URL are never the same.
bool SameLocation(std::string_view a, std::string_view b);

// Sets the reload event for every filter that waits on it (none may be running: nothing
// else happens then). Fails, with the cause, when the signal cannot be given at all (no
// private folder for it can be had), so that no filter would see it.
platform::Result<void> SignalReload();

}  // namespace config
