// The temporary files of atomic saves, and the ones an interrupted save left behind.
//
// A save writes ".NAME.<16 hex digits>.tmp" beside the target and holds an exclusive
// flock on it until it has been renamed over the target. A save that is killed leaves
// its file behind, as large as the document. The next save into that folder removes such
// files: our name pattern, regular files of this user, last written more than a minute
// ago, and not locked (so no live writer holds them, however long it takes).
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace platform::xml_detail {

inline constexpr std::chrono::seconds kStaleTempFileAge{60};

// A fresh, unguessable temporary file name for a target named base.
std::string TempFileName(std::string_view base);

// Whether name has the pattern of TempFileName (for any base).
bool IsTempFileName(std::string_view name);

// Removes the stale temporary files of interrupted saves from folder (see above). Errors
// are ignored: what cannot be removed now is tried again at the next save.
void RemoveStaleTempFiles(const std::string& folder,
                          std::chrono::seconds minimumAge = kStaleTempFileAge);

}  // namespace platform::xml_detail
