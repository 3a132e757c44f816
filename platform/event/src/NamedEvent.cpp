// Named manual-reset events over a state file, flock and inotify (design in the header).
#include "platform/NamedEvent.h"

#include "EventFiles.h"

#include <algorithm>
#include <cerrno>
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

struct NamedEvent::State {
    std::string name;
    std::string folderPath;
    UniqueFd folder;
    UniqueFd holder;  // shared lock on NAME.holders for the handle's life
    // Guards holder once the handle is shared: threads waiting on one handle may each find
    // the holders file gone and renew it.
    std::mutex holderMutex;
    bool canWait = false;
};

namespace {

// Longest sleep between two looks at the state when no change was announced.
constexpr std::chrono::milliseconds kSafetyInterval{5000};
constexpr std::chrono::milliseconds kPollInterval{100};

// A handle's state with its folder opened; nullptr for a refused name or folder.
std::unique_ptr<NamedEvent::State> OpenState(const std::string& name) {
    if (!event::IsValidEventName(name)) return nullptr;
    auto state = std::unique_ptr<NamedEvent::State>(new (std::nothrow) NamedEvent::State());
    if (!state) return nullptr;
    state->name = name;
    state->folderPath = NamedEventFolder();
    state->folder = event::OpenEventFolder(state->folderPath);
    if (!state->folder) return nullptr;
    return state;
}

// Watches the folder for replaced files; invalid when inotify cannot be had.
UniqueFd WatchFolder(const NamedEvent::State& state) {
    UniqueFd watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!watch) return watch;
    // The state file only ever changes by a rename onto it; the other events tell of an
    // event file deleted, replaced or written over by someone else.
    constexpr uint32_t kEvents = IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE |
                                 IN_CLOSE_WRITE | IN_MODIFY | IN_ONLYDIR;
    // Through the descriptor, so the watch is on the very folder that was checked.
    std::string viaFd = "/proc/self/fd/" + std::to_string(state.folder.get());
    if (inotify_add_watch(watch.get(), viaFd.c_str(), kEvents) < 0 &&
        inotify_add_watch(watch.get(), state.folderPath.c_str(), kEvents) < 0) {
        return UniqueFd();
    }
    return watch;
}

// Whether one notification may concern the event: anything that happens to its state
// file, or its lock or holders file going away (opening and closing those is routine).
bool Concerns(const std::string& name, const inotify_event& event) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) return true;
    if (event.len == 0) return false;
    std::string_view file(event.name);
    if (file.size() <= name.size() || file.compare(0, name.size(), name) != 0) return false;
    file.remove_prefix(name.size());
    if (file == ".state") return true;
    return (file == ".holders" || file == ".lock") &&
           (event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0;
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
// cleaner of old files in /tmp): a fresh holders file is made and held, so setters find
// the event again. False when that cannot be had now.
bool EnsureHolder(NamedEvent::State& state, event::GuardLock::Deadline deadline) {
    std::lock_guard<std::mutex> lock(state.holderMutex);
    struct stat info {};
    if (::fstat(state.holder.get(), &info) == 0 && info.st_nlink > 0) return true;
    GuardLock guard(state.folder.get(), state.name, true, deadline);
    if (!guard.Held()) return false;
    UniqueFd holder = event::OpenEventFile(state.folder.get(), state.name + ".holders", true);
    if (!holder || !event::LockFile(holder.get(), LOCK_SH)) return false;
    state.holder = std::move(holder);
    return true;
}

// The state under the guard, written afresh when it is missing or damaged.
std::optional<EventState> RepairState(const NamedEvent::State& state,
                                      event::GuardLock::Deadline deadline) {
    GuardLock guard(state.folder.get(), state.name, true, deadline);
    if (!guard.Held()) return std::nullopt;
    return event::ReadOrRepairState(state.folder.get(), state.name);
}

}  // namespace

NamedEvent::NamedEvent(std::unique_ptr<State> state) : state_(std::move(state)) {}

NamedEvent::~NamedEvent() = default;

std::unique_ptr<NamedEvent> NamedEvent::CreateOrOpen(const std::string& name) {
    auto state = OpenState(name);
    if (!state) return nullptr;
    GuardLock guard(state->folder.get(), name, true);
    if (!guard.Held()) return nullptr;
    state->holder = event::OpenEventFile(state->folder.get(), name + ".holders", true);
    if (!state->holder) return nullptr;
    if (event::LockFile(state->holder.get(), LOCK_EX | LOCK_NB)) {
        // No other handle anywhere: this one makes the event, non-signalled. The
        // generation goes on from the old file so it never repeats.
        EventState fresh;
        if (auto old = event::ReadState(state->folder.get(), name)) {
            fresh.generation = old->generation;
        }
        if (!event::WriteState(state->folder.get(), name, fresh)) return nullptr;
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
    // The guard may be made: its file could have been deleted while the event lives on.
    GuardLock guard(state->folder.get(), name, true);
    if (!guard.Held()) return nullptr;
    state->holder = event::OpenEventFile(state->folder.get(), name + ".holders", false);
    if (!state->holder) return nullptr;
    // Getting the exclusive lock means no handle holds the event: it does not exist.
    if (event::LockFile(state->holder.get(), LOCK_EX | LOCK_NB) || errno != EWOULDBLOCK) {
        return nullptr;
    }
    if (!event::LockFile(state->holder.get(), LOCK_SH)) return nullptr;
    // A missing or damaged state would lose this setter's signal: it is made afresh.
    if (!event::ReadOrRepairState(state->folder.get(), name)) return nullptr;
    return std::unique_ptr<NamedEvent>(new (std::nothrow) NamedEvent(std::move(state)));
}

bool NamedEvent::Set() {
    GuardLock guard(state_->folder.get(), state_->name, true);
    if (!guard.Held()) return false;
    EventState current =
        event::ReadState(state_->folder.get(), state_->name).value_or(event::FreshState());
    if (current.signalled) return true;
    ++current.generation;
    current.signalled = true;
    return event::WriteState(state_->folder.get(), state_->name, current);
}

bool NamedEvent::Reset() {
    GuardLock guard(state_->folder.get(), state_->name, true);
    if (!guard.Held()) return false;
    auto current = event::ReadState(state_->folder.get(), state_->name);
    if (current && !current->signalled) return true;
    EventState cleared = current.value_or(event::FreshState());
    cleared.signalled = false;
    return event::WriteState(state_->folder.get(), state_->name, cleared);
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
    // Watch before the first look, so a change between the look and the sleep still wakes us.
    UniqueFd watch = WatchFolder(*state_);
    EnsureHolder(*state_, deadline);
    // A state that cannot be read is made afresh; when even that fails, the next state
    // that can be read counts as a change.
    std::optional<EventState> start = event::ReadState(state_->folder.get(), state_->name);
    if (!start) start = RepairState(*state_, deadline);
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
        if (ready > 0 && !DrainConcerns(watch.get(), state_->name)) continue;
        EnsureHolder(*state_, deadline);
        auto now = event::ReadState(state_->folder.get(), state_->name);
        if (!now) {
            // Damaged or deleted: made afresh, and waited on from there. (Waking here would
            // reload every filter whenever a cleaner takes the files, and a Set never goes
            // into a file that is not there: the setter makes it again first.)
            if (auto repaired = RepairState(*state_, deadline)) {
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
