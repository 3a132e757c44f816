// Replacing a file's content so that a reader sees either the old or the new content.
#pragma once

#include "platform/Result.h"

#include <string>
#include <string_view>

namespace platform::xml_detail {

// Writes data to a new temporary file beside the target, flushes it to disk and renames it
// over the target; an interrupted or failed write leaves the target untouched and no
// temporary file behind. An existing target keeps its permission bits (a symbolic link is
// followed, so the link stays and its target is replaced); a new file gets 0644 less the
// umask. Temporary files that interrupted saves left in the folder are removed first
// (StaleTempFiles.h). A path holding a NUL is refused. Refused, with the reason, as a plain
// write would refuse: an existing target the
// user may not write (a read-only file), a folder that does not exist or cannot be written
// (no temporary file can be made there), and a target that exists but is not a regular
// file. Write failures name their cause ("No space left on device").
Result<void> WriteFileAtomically(const std::string& path, std::string_view data);

}  // namespace platform::xml_detail
