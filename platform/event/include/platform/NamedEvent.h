// Stand-in for the desktop platform's named manual-reset event objects
// (CreateEventA with a name, OpenEventA with EVENT_MODIFY_STATE, SetEvent, ResetEvent,
// WaitForSingleObject, CloseHandle).
//
// Kept: manual reset; created non-signalled by the first creator, opened by later ones;
// OpenForSetting fails when no live process holds the event (as the platform's object
// disappears with its last handle); one Set releases every thread waiting at that moment
// in every process, even when one of them resets the event before the others run; a
// waiter or holder that dies leaves the event fully usable. The name is private to the
// user: its files live in the folder palisar-events of the user's private runtime folder
// (RuntimeFolder.h: $XDG_RUNTIME_DIR, else /tmp/palisar-<uid>, else under the user's cache
// folder, whichever is first a real 0700 folder of the user's) with mode 0600, so another
// user can neither open, set nor pre-empt it.
//
// Not kept: auto-reset events, unnamed events, security attributes, inheritance,
// WaitForMultipleObjects.
//
// How it works. An event NAME is three files in the folder: NAME.state holds a generation
// count and the signalled flag; it is only ever replaced whole (temporary file + rename)
// while NAME.lock is locked (flock), so every change is serialised and a reader always sees
// a whole state. Set raises the generation and sets the flag; Reset clears the flag and
// keeps the generation. A waiter first watches the folder with inotify, then reads the
// state, and returns as soon as the flag is set or the generation differs from the one it
// read at the start: so a Set wakes every waiter of that moment even when another one has
// already reset the event, and nothing is lost between reading and sleeping. The wait
// sleeps in poll() on inotify and re-reads the state every few seconds as a safety net
// (every 100 ms only when inotify cannot be had).
// Liveness: every handle holds a shared flock on NAME.holders for its life. Under the
// lock, a try for an exclusive lock on it tells whether any handle exists anywhere; the
// first creator (no other handle) resets the state, and OpenForSetting fails. The kernel
// drops a dead process's flocks, so a holder or waiter that is killed leaves nothing
// behind, and no shared memory or process-shared mutex can be left inconsistent (the
// reason for files and flock over a futex or a condition variable in shared memory).
//
// Damage: any file of the event may be deleted (a cleaner of old files), overwritten, or
// replaced by a folder, a FIFO or a symlink, and so may the folder itself. Files are opened
// with O_NONBLOCK | O_NOFOLLOW and used only when they are regular files of ours;
// otherwise they count as damaged and are moved out of the way and made afresh: the state
// under the guard lock, with a generation from the clock so that no waiter takes it for
// the state it started from, by a setter (so its signal is not lost) and by a waiter's
// re-read (which then waits on from the fresh state); the lock file by whoever next takes
// the lock (a lock taken on a file replaced meanwhile is taken again); the holders file by
// the waiters, who see it go and hold a fresh one. A waiter whose folder went away
// (removed, moved, a link put in its place) makes the folder again where the path now
// leads and waits on there; it watches its folder, and looks again at least every few
// seconds. A wait never blocks past its own time-out, also not on the guard lock.
//
//   damage                                 repaired by             a save reaches the waiter
//   state deleted, garbage, FIFO, folder,  the setter or waiter    every one
//     link
//   lock file a FIFO, a folder, a link     the next to lock it     every one
//   holders file a FIFO, a folder,         the waiters (and the    every one (Signal sets
//     deleted                                setter clears it)       the state all the same)
//   folder removed                         the waiter and the      every one
//                                            setter make it again
//   folder replaced by a link              moved aside, made anew  every one
//
// Names: 1 to 128 characters from A-Z a-z 0-9 _ - . not starting with '.'; any other name
// is refused (CreateOrOpen and OpenForSetting return nullptr). A handle from
// OpenForSetting may Set and Reset but not wait (Wait gives Failed), as the platform's
// EVENT_MODIFY_STATE right does not include waiting. Every handle, including one from
// OpenForSetting, keeps the event in existence until it is destroyed, as on the platform.
#pragma once

#include "platform/Result.h"
#include "platform/RuntimeFolder.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class NamedEvent {
public:
    enum class WaitResult { Signalled, TimedOut, Failed };

    // CreateEventA(nullptr, TRUE, FALSE, name): creates the event or opens the existing one.
    static std::unique_ptr<NamedEvent> CreateOrOpen(const std::string& name);
    // OpenEventA(EVENT_MODIFY_STATE, FALSE, name): nullptr when no process holds the event.
    static std::unique_ptr<NamedEvent> OpenForSetting(const std::string& name);
    // OpenEventA(EVENT_MODIFY_STATE) + SetEvent + CloseHandle, for a process that only
    // signals, made to reach every waiter also after damage: the state is set whether a
    // holder is found or not (a waiter that lost its holders file or its folder still
    // finds it; with no holder at all the next creator starts the event afresh, as the
    // platform's object would be gone). True when a handle held the event, false when none
    // did (no process waits). Fails, with the cause, when the state cannot be set: no
    // private folder can be had for it, so no waiter can see the signal.
    static Result<bool> Signal(const std::string& name);

    ~NamedEvent();
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    bool Set();
    bool Reset();
    // Returns when the event is signalled, or when a Set happened after the wait began.
    WaitResult Wait();
    WaitResult WaitFor(std::chrono::milliseconds timeout);

    struct State;

private:
    explicit NamedEvent(std::unique_ptr<State> state);
    WaitResult WaitUntil(std::optional<std::chrono::steady_clock::time_point> deadline);
    std::unique_ptr<State> state_;
};

// Folder that holds the events' files (created 0700 on demand): palisar-events in the
// user's private runtime folder (RuntimeFolder.h). It must be a real folder (not a
// symlink) owned by the user; group and other rights found on it are removed. "" when no
// such folder can be had (said once on standard error); EventFolder() says why.
std::string NamedEventFolder();
Result<std::string> EventFolder();
// The same in the bases given (RuntimeFolder.h), without reading the environment.
Result<std::string> EventFolderIn(const std::vector<RuntimeBase>& bases);

}  // namespace platform
