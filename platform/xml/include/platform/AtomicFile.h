// Replacing a file's whole content so that a reader sees either the old or the new content,
// the way the XML service saves documents. Other writers of whole files (the site list
// exports) use it too, so a failed write never destroys the file it was meant to replace.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes data to a new temporary file beside the target, flushes it and renames it over
// the target; on failure the target is untouched and no temporary file is left behind.
// An existing target keeps its permission bits; a new file gets 0666 less the umask, as a
// plain new file does. Symbolic links are followed only where the kernel's
// protected_symlinks rule would follow them (another user's link in /tmp is not).
bool WriteFileAtomically(const std::string& path, std::string_view data);

}  // namespace platform
