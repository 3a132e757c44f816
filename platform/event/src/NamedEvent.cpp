// Named manual-reset events over a state file, flock and inotify (design in the header).
#include "platform/NamedEvent.h"

#include "EventFiles.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <string_view>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

using event::EventState;
using event::GuardLock;
using event::UniqueFd;
using Folder = std::shared_ptr<const UniqueFd>;

struct NamedEvent::State {
    std::string name;
    bool canWait = false;
    // Where the folder was looked for, as the environment named it when the handle was
    // made: looking again later reads no environment another thread may be changing.
    std::vector<RuntimeBase> bases;
    // Guards what follows: threads waiting on one handle may each find the folder or the
    // holders file gone and renew it.
    std::mutex mutex;
    std::string folderPath;
    // Shared, so that a thread still working in a folder that was just left keeps its
    // descriptor until it is done.
    Folder folder;
    UniqueFd holder;  // shared lock on NAME.holders for the handle's life
};

namespace {

// Longest sleep between two looks at the state when no change was announced; also how
// long a waiter takes at most to find that its folder went away without a word.
constexpr std::chrono::milliseconds kSafetyInterval{5000};
constexpr std::chrono::milliseconds kPollInterval{100};

Folder CurrentFolder(NamedEvent::State& state) {
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.folder;
}

// A handle's state with its folder opened; nullptr for a refused name or folder.
std::unique_ptr<NamedEvent::State> OpenState(const std::string& name) {
    if (!event::IsValidEventName(name)) return nullptr;
    auto state = std::unique_ptr<NamedEvent::State>(new (std::nothrow) NamedEvent::State());
    if (!state) return nullptr;
    state->name = name;
    state->bases = RuntimeBases();
    state->folderPath = EventFolderIn(state->bases).value_or(std::string());
    UniqueFd folder = event::OpenEventFolder(state->folderPath);
    if (!folder) return nullptr;
    state->folder = std::make_shared<const UniqueFd>(std::move(folder));
    return state;
}

// When the folder in use went away (removed, moved, or its path now names another folder,
// as after a link put in its place was replaced), the handle moves to the folder the path
// names now, made afresh if need be: true then. Its hold on the event is renewed there by
// EnsureHolder.
bool MoveIfFolderWent(NamedEvent::State& state) {
    std::lock_guard<std::mutex> lock(state.mutex);
    struct stat held {};
    const bool linked = ::fstat(state.folder->get(), &held) == 0 && held.st_nlink > 0;
    const std::string path = EventFolderIn(state.bases).value_or(std::string());
    if (path.empty()) return false;  // stays where it is until a folder can be had
    UniqueFd fresh = event::OpenEventFolder(path);
    struct stat now {};
    if (!fresh || ::fstat(fresh.get(), &now) != 0) return false;
    if (linked && now.st_dev == held.st_dev && now.st_ino == held.st_ino) return false;
    state.folder = std::make_shared<const UniqueFd>(std::move(fresh));
    state.folderPath = path;
    state.holder = UniqueFd();  // its lock was on a file of the folder that went
    return true;
}

// Watches the folder for replaced files and for the folder itself going away; invalid
// when inotify cannot be had.
UniqueFd WatchFolder(NamedEvent::State& state) {
    UniqueFd watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!watch) return watch;
    // The state file only ever changes by a rename onto it; the other events tell of an
    // event file deleted, replaced or written over by someone else.
    constexpr uint32_t kEvents = IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE |
                                 IN_CLOSE_WRITE | IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF |
                                 IN_ONLYDIR;
    const Folder folder = CurrentFolder(state);
    std::string path;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        path = state.folderPath;
    }
    // Through the descriptor, so the watch is on the very folder that was checked.
    std::string viaFd = "/proc/self/fd/" + std::to_string(folder->get());
    if (inotify_add_watch(watch.get(), viaFd.c_str(), kEvents) < 0 &&
        inotify_add_watch(watch.get(), path.c_str(), kEvents) < 0) {
        return UniqueFd();
    }
    return watch;
}

// Whether one notification may concern the event: anything that happens to its state
// file, its lock or holders file going away or being replaced (opening and closing those
// is routine), or the folder itself going away.
bool Concerns(const std::string& name, const inotify_event& event) {
    if ((event.mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
        return true;
    }
    if (event.len == 0) return false;
    std::string_view file(event.name);
    if (file.size() <= name.size() || file.compare(0, name.size(), name) != 0) return false;
    file.remove_prefix(name.size());
    if (file == ".state") return true;
    return (file == ".holders" || file == ".lock") &&
           (event.mask & (IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) != 0;
}

// Reads every pending notification; true when one may concern the event's files (the
// state replaced, a file deleted, or lost notifications).
bool DrainConcerns(int watch, const std::string& name) {
    alignas(inotify_event) char buffer[4096];
    bool concerns = false;
    ssize_t got;
    while ((got = ::read(watch, buffer, sizeof buffer)) > 0) {
        for (ssize_t pos = 0; pos + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + pos);
            if (Concerns(name, *event)) concerns = true;
            pos += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return concerns;
}

// Keeps this handle among the holders when someone deleted or replaced NAME.holders (a
// cleaner of old files in /tmp), or its folder went: a fresh holders file is made and
// held, so setters find the event again. False when that cannot be had now.
bool EnsureHolder(NamedEvent::State& state, event::GuardLock::Deadline deadline) {
    std::lock_guard<std::mutex> lock(state.mutex);
    struct stat info {};
    if (state.holder && ::fstat(state.holder.get(), &info) == 0 && info.st_nlink > 0) return true;
    const int folder = state.folder->get();
    GuardLock guard(folder, state.name, true, deadline);
    if (!guard.Held()) return false;
    UniqueFd holder = event::OpenOrRepairEventFile(folder, state.name + ".holders");
    if (!holder || !event::LockFile(holder.get(), LOCK_SH)) return false;
    state.holder = std::move(holder);
    return true;
}

// The state under the guard, written afresh when it is missing or damaged. A fresh state
// written while the lock file was replaced may have overwritten a set made under the new
// one: it is taken as set (a reload too many rather than one lost).
std::optional<EventState> RepairState(int folder, const std::string& name,
                                      event::GuardLock::Deadline deadline) {
    GuardLock guard(folder, name, true, deadline);
    if (!guard.Held()) return std::nullopt;
    if (auto state = event::ReadState(folder, name)) return state;
    EventState fresh = event::FreshState();
    if (!event::WriteState(folder, name, fresh)) return std::nullopt;
    if (!guard.StillHeld()) fresh.signalled = true;
    return fresh;
}

enum class SetOutcome { Set, LockMoved, Failed };

// Sets the state under a held guard.
SetOutcome SetStateUnder(const GuardLock& guard, int folder, const std::string& name) {
    EventState current = event::ReadState(folder, name).value_or(event::FreshState());
    if (!current.signalled) {
        ++current.generation;
        current.signalled = true;
        if (!event::WriteState(folder, name, current)) return SetOutcome::Failed;
    }
    return guard.StillHeld() ? SetOutcome::Set : SetOutcome::LockMoved;
}

// Sets the state under the guard. A set made while the lock file was replaced may be
// overwritten by a writer under the new one: it is made again there.
bool SetState(int folder, const std::string& name) {
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        GuardLock guard(folder, name, true);
        if (!guard.Held()) return false;
        const SetOutcome outcome = SetStateUnder(guard, folder, name);
        if (outcome != SetOutcome::LockMoved) return outcome == SetOutcome::Set;
    }
    return true;  // set, if under a lock that moved each time
}

std::optional<EventState> ReadOrRepair(int folder, const std::string& name,
                                       event::GuardLock::Deadline deadline) {
    if (auto state = event::ReadState(folder, name)) return state;
    return RepairState(folder, name, deadline);
}

}  // namespace

NamedEvent::NamedEvent(std::unique_ptr<State> state) : state_(std::move(state)) {}

NamedEvent::~NamedEvent() = default;

std::unique_ptr<NamedEvent> NamedEvent::CreateOrOpen(const std::string& name) {
    auto state = OpenState(name);
    if (!state) return nullptr;
    const int folder = state->folder->get();
    GuardLock guard(folder, name, true);
    if (!guard.Held()) return nullptr;
    state->holder = event::OpenOrRepairEventFile(folder, name + ".holders");
    if (!state->holder) return nullptr;
    if (event::LockFile(state->holder.get(), LOCK_EX | LOCK_NB)) {
        // No other handle anywhere: this one makes the event, non-signalled. The
        // generation goes on from the old file so it never repeats.
        EventState fresh;
        if (auto old = event::ReadState(folder, name)) fresh.generation = old->generation;
        if (!event::WriteState(folder, name, fresh)) return nullptr;
    } else if (errno != EWOULDBLOCK) {
        return nullptr;
    }
    // Under the guard lock nobody else tries the exclusive lock, so this never waits long.
    if (!event::LockFile(state->holder.get(), LOCK_SH)) return nullptr;
    state->canWait = true;
    auto created = std::unique_ptr<NamedEvent>(new (std::nothrow) NamedEvent(std::move(state)));
    return created;
}

std::unique_ptr<NamedEvent> NamedEvent::OpenForSetting(const std::string& name) {
    auto state = OpenState(name);
    if (!state) return nullptr;
    const int folder = state->folder->get();
    // The guard may be made: its file could have been deleted while the event lives on.
    GuardLock guard(folder, name, true);
    if (!guard.Held()) return nullptr;
    const std::string holders = name + ".holders";
    state->holder = event::OpenEventFile(folder, holders, false);
    if (!state->holder) {
        // Damaged: cleared, so that the holders see it gone and make it again.
        if (event::IsDamaged(folder, holders)) event::MoveAside(folder, holders);
        return nullptr;
    }
    // Getting the exclusive lock means no handle holds the event: it does not exist.
    if (event::LockFile(state->holder.get(), LOCK_EX | LOCK_NB) || errno != EWOULDBLOCK) {
        return nullptr;
    }
    if (!event::LockFile(state->holder.get(), LOCK_SH)) return nullptr;
    // A missing or damaged state would lose this setter's signal: it is made afresh.
    if (!event::ReadOrRepairState(folder, name)) return nullptr;
    return std::unique_ptr<NamedEvent>(new (std::nothrow) NamedEvent(std::move(state)));
}

Result<bool> NamedEvent::Signal(const std::string& name) {
    if (!event::IsValidEventName(name)) {
        return Unexpected(ErrorKind::BadLocation, "no valid event name: " + name);
    }
    Result<std::string> path = EventFolder();
    if (!path) return Unexpected(std::move(path).error());
    const UniqueFd folder = event::OpenEventFolder(*path);
    if (!folder) return Unexpected(ErrorKind::Refused, *path + ": not a private folder");
    const GuardLock guard(folder.get(), name, true);
    if (!guard.Held()) {
        return Unexpected(ErrorKind::Io, *path + ": the event " + name + " cannot be locked");
    }
    // Held when some handle holds NAME.holders; the exclusive try is let go at once.
    const std::string holders = name + ".holders";
    bool held = false;
    if (const UniqueFd file = event::OpenEventFile(folder.get(), holders, false)) {
        held = !event::LockFile(file.get(), LOCK_EX | LOCK_NB) && errno == EWOULDBLOCK;
    } else if (event::IsDamaged(folder.get(), holders)) {
        event::MoveAside(folder.get(), holders);  // the holders see it gone and make it again
    }
    // Set whether a holder was found or not: a waiter that lost its holders file, or whose
    // folder went, still looks at the state (it takes a set state it finds in a new folder
    // for its signal); with no waiter at all, the next first creator starts afresh anyway.
    SetOutcome outcome = SetStateUnder(guard, folder.get(), name);
    if (outcome == SetOutcome::LockMoved) {
        outcome = SetState(folder.get(), name) ? SetOutcome::Set : SetOutcome::Failed;
    }
    if (outcome == SetOutcome::Failed) {
        return Unexpected(ErrorKind::Io, *path + ": the event " + name + " cannot be set");
    }
    return held;
}

bool NamedEvent::Set() {
    MoveIfFolderWent(*state_);
    const Folder folder = CurrentFolder(*state_);
    return SetState(folder->get(), state_->name);
}

bool NamedEvent::Reset() {
    MoveIfFolderWent(*state_);
    const Folder folder = CurrentFolder(*state_);
    {
        const GuardLock guard(folder->get(), state_->name, true);
        if (!guard.Held()) return false;
        auto current = event::ReadState(folder->get(), state_->name);
        if (current && !current->signalled) return true;
        EventState cleared = current.value_or(event::FreshState());
        cleared.signalled = false;
        if (!event::WriteState(folder->get(), state_->name, cleared)) return false;
        if (guard.StillHeld()) return true;
    }
    // Cleared under a lock file that was replaced meanwhile: a set made under the new one
    // may be gone with it, so the event is set again (one reload too many, none lost).
    return SetState(folder->get(), state_->name);
}

NamedEvent::WaitResult NamedEvent::Wait() { return WaitUntil(std::nullopt); }

NamedEvent::WaitResult NamedEvent::WaitFor(std::chrono::milliseconds timeout) {
    // Beyond a year is as good as forever, and keeps the deadline from overflowing.
    if (timeout >= std::chrono::hours(24 * 365)) return WaitUntil(std::nullopt);
    return WaitUntil(std::chrono::steady_clock::now() +
                     std::max(timeout, std::chrono::milliseconds(0)));
}

NamedEvent::WaitResult NamedEvent::WaitUntil(
    std::optional<std::chrono::steady_clock::time_point> deadline) {
    if (!state_->canWait) return WaitResult::Failed;
    State& state = *state_;
    MoveIfFolderWent(state);
    // Watch before the first look, so a change between the look and the sleep still wakes us.
    UniqueFd watch = WatchFolder(state);
    EnsureHolder(state, deadline);
    // A state that cannot be read is made afresh; when even that fails, the next state
    // that can be read counts as a change.
    std::optional<EventState> start =
        ReadOrRepair(CurrentFolder(state)->get(), state.name, deadline);
    if (start && start->signalled) return WaitResult::Signalled;
    while (true) {
        std::chrono::milliseconds slice = watch ? kSafetyInterval : kPollInterval;
        if (deadline) {
            auto remaining = std::chrono::ceil<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            if (remaining <= std::chrono::milliseconds(0)) return WaitResult::TimedOut;
            slice = std::min(slice, remaining);
        }
        pollfd entry{watch.get(), POLLIN, 0};
        int ready = ::poll(&entry, watch ? 1 : 0, static_cast<int>(slice.count()));
        if (ready < 0 && errno != EINTR) return WaitResult::Failed;
        if (ready > 0 && !DrainConcerns(watch.get(), state.name)) continue;
        if (MoveIfFolderWent(state)) {
            // Waits on in the new folder. A set that happened while this waiter was away is
            // found there as the set state.
            watch = WatchFolder(state);
            EnsureHolder(state, deadline);
            start = ReadOrRepair(CurrentFolder(state)->get(), state.name, deadline);
            if (start && start->signalled) return WaitResult::Signalled;
            continue;
        }
        EnsureHolder(state, deadline);
        const Folder folder = CurrentFolder(state);
        auto now = event::ReadState(folder->get(), state.name);
        if (!now) {
            // Damaged or deleted: made afresh, and waited on from there. (Waking here would
            // reload every filter whenever a cleaner takes the files, and a Set never goes
            // into a file that is not there: the setter makes it again first.)
            if (auto repaired = RepairState(folder->get(), state.name, deadline)) {
                start = repaired;
                if (start->signalled) return WaitResult::Signalled;
            }
            continue;
        }
        if (!start || now->signalled || now->generation != start->generation) {
            return WaitResult::Signalled;
        }
    }
}

}  // namespace platform
