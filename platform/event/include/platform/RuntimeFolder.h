// The user's private folder for runtime files: the named events (NamedEvent.h) and the
// browser's automation sockets. Files there mean nothing after a reboot, and no other user
// may reach, replace or pre-empt them: a folder another user made first would let them
// see every save's reload signal go nowhere.
//
// A folder is used only when it is a real folder (not a link) owned by the user with mode
// 0700, checked through the descriptor that opened it. The bases, in this order:
//
//   base                                      made when   rights found open
//                                             missing
//   $XDG_RUNTIME_DIR (an absolute path)       no          passed over
//   $TMPDIR/palisar-<uid> (default /tmp)      yes         taken back (the user's own)
//   $XDG_CACHE_HOME/palisar/runtime           yes         taken back
//     (default ~/.cache/palisar/runtime)
//
// A base that is a link, no folder, or another user's is passed over and never changed:
// another user may have made /tmp/palisar-<uid> first. Every program of the user takes
// the same decisions, so they meet in the same folder; each base that is there and passed
// over is said once on standard error. A base is made only inside a folder that exists
// ($TMPDIR or /tmp, the home folder or the one above $XDG_CACHE_HOME). Inside the base, the named
// folder is made 0700 when missing, and whatever else stands at its place (a link, a file, a folder
// that is not the user's) is moved out of the way: only the user and root can put anything into the
// user's own base.
#pragma once

#include "platform/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct RuntimeBase {
    std::string path;
    bool ours;  // made when missing, and rights found open on it are taken back
    // For a base that is made: the folder it is made in, which must exist ($TMPDIR, the
    // home folder); the folders between are made too.
    std::string anchor;
};

// The bases in order, as the environment names them now. A thread that looks for its
// folder again later (a waiter whose folder went away) keeps these instead of reading the
// environment again, which another thread may be changing.
std::vector<RuntimeBase> RuntimeBases();

// The path of the folder `name` (one step, such as "palisar-events") in the first base
// that passes. Fails, saying why each base was passed over, when none can be had.
Result<std::string> PrivateRuntimeFolder(std::string_view name);
Result<std::string> PrivateRuntimeFolderIn(const std::vector<RuntimeBase>& bases,
                                           std::string_view name);

}  // namespace platform
