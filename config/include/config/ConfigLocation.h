// Where the settings document lives and how running filters learn of a new version:
// one per-user registry value naming the document, and one named manual-reset event that
// every save sets.
#pragma once

#include "platform/Result.h"

#include <string>
#include <string_view>

namespace config {

// HKEY_CURRENT_USER key and value that name the settings document.
inline constexpr char ConfigKey[] = "Software\\Korvane\\Palisar\\2.0";
inline constexpr char ConfigValueName[] = "config";
// Readers use a buffer of this many bytes, so a location holds at most 259 characters.
inline constexpr unsigned kLocationBufferBytes = 260;
inline constexpr unsigned kMaxLocationChars = kLocationBufferBytes - 1;

// The event every filter's reload thread waits on.
inline constexpr char ReloadEventName[] = "REREAD_PALISAR_CONFIG";

// Reads the configured location. False when the key or the value cannot be read or the
// value does not fit kLocationBufferBytes (a longer value counts as missing).
bool ReadConfiguredLocation(std::string& location);
// The same, saying why there is none: NotFound "no settings document is configured", or
// Malformed "the registry file PATH is damaged (line N)" when the user's registry file
// cannot be read as one, which is not the same as nothing configured. location is set only
// on success.
platform::Result<void> ConfiguredLocation(std::string& location);

// An http or https location gains a final "/" (when it still fits kMaxLocationChars);
// every other text, plain paths and file URLs among them, stays as it is.
void NormalizeLocation(std::string& location);

// Whether two locations name the same document (SaveAndNotify keeps `location` then).
// Local paths compare exactly: the file system tells letter cases apart. URLs compare
// their scheme and host without regard to case and the rest (user, port, path, query)
// exactly. A path and a URL are never the same.
bool SameLocation(std::string_view a, std::string_view b);

// Sets the reload event when some filter holds it; does nothing when none is running.
void SignalReload();

}  // namespace config
