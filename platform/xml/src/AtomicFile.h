// Replacing a file's content so that a reader sees either the old or the new content.
#pragma once

#include "platform/Result.h"

#include <string>
#include <string_view>

namespace platform::xml_detail {

// Writes data to a new temporary file beside the target, flushes it to disk and renames it
// over the target; an interrupted or failed write leaves the target untouched and no
// temporary file behind. An existing target keeps its permission bits; a new file gets
// newFileMode less the umask. Temporary files that interrupted saves left in the folder
// are removed first (StaleTempFiles.h). A path holding a NUL is refused.
//
// Symbolic links, the last one and those in the folders on the way, are followed as the
// kernel follows them with protected_symlinks on (the link stays, its target is
// replaced), whatever the machine's setting: the rename goes to the resolved path, where
// the kernel's own check no longer applies. So a link in a sticky folder anyone may write
// to (/tmp) is followed only when it is the user's own or the folder owner's; another
// user's link there refuses the save, with the cause, and the file it points to stays as
// it was:
//
//   link in                              link owned by             followed
//   a folder not both sticky and         anyone                    yes
//     writable by all (home, /etc)
//   a sticky folder writable by all      the user saving           yes
//                                        the folder's owner        yes
//                                        another user              no: refused
//
// A link whose target does not exist is refused ("cannot follow the link"). Every step
// after the resolution works through a descriptor of the target's folder, so a link put
// on the way meanwhile does not move the save elsewhere.
//
// Refused, with the reason, as a plain write would refuse: an existing target the user may
// not write (a read-only file), a folder that does not exist or cannot be written (no
// temporary file can be made there), and a target that exists but is not a regular file.
// Write failures name their cause ("No space left on device").
Result<void> WriteFileAtomically(const std::string& path, std::string_view data,
                                 unsigned newFileMode = 0666);

}  // namespace platform::xml_detail
