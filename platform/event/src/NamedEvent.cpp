// Named manual-reset events over a state file, flock and inotify (design in the header).
#include "platform/NamedEvent.h"

#include "EventFiles.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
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
    constexpr uint32_t kEvents = IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR;
    // Through the descriptor, so the watch is on the very folder that was checked.
    std::string viaFd = "/proc/self/fd/" + std::to_string(state.folder.get());
    if (inotify_add_watch(watch.get(), viaFd.c_str(), kEvents) < 0 &&
        inotify_add_watch(watch.get(), state.folderPath.c_str(), kEvents) < 0) {
        return UniqueFd();
    }
    return watch;
}

void Drain(int watch) {
    alignas(inotify_event) char buffer[4096];
    while (::read(watch, buffer, sizeof buffer) > 0) {
    }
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
    GuardLock guard(state->folder.get(), name, false);
    if (!guard.Held()) return nullptr;
    state->holder = event::OpenEventFile(state->folder.get(), name + ".holders", false);
    if (!state->holder) return nullptr;
    // Getting the exclusive lock means no handle holds the event: it does not exist.
    if (event::LockFile(state->holder.get(), LOCK_EX | LOCK_NB) || errno != EWOULDBLOCK) {
        return nullptr;
    }
    if (!event::LockFile(state->holder.get(), LOCK_SH)) return nullptr;
    if (!event::ReadState(state->folder.get(), name)) return nullptr;
    return std::unique_ptr<NamedEvent>(new (std::nothrow) NamedEvent(std::move(state)));
}

bool NamedEvent::Set() {
    GuardLock guard(state_->folder.get(), state_->name, true);
    if (!guard.Held()) return false;
    EventState current =
        event::ReadState(state_->folder.get(), state_->name).value_or(EventState{});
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
    EventState cleared = current.value_or(EventState{});
    cleared.signalled = false;
    return event::WriteState(state_->folder.get(), state_->name, cleared);
}

NamedEvent::WaitResult NamedEvent::Wait() {
    while (true) {
        WaitResult result = WaitFor(std::chrono::hours(24));
        if (result != WaitResult::TimedOut) return result;
    }
}

NamedEvent::WaitResult NamedEvent::WaitFor(std::chrono::milliseconds timeout) {
    if (!state_->canWait) return WaitResult::Failed;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        Clock::now() + std::max(timeout, std::chrono::milliseconds(0));
    // Watch before the first look, so a change between the look and the sleep still wakes us.
    UniqueFd watch = WatchFolder(*state_);
    const EventState start =
        event::ReadState(state_->folder.get(), state_->name).value_or(EventState{});
    if (start.signalled) return WaitResult::Signalled;
    while (true) {
        auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (remaining <= std::chrono::milliseconds(0)) return WaitResult::TimedOut;
        auto slice = std::min(remaining, watch ? kSafetyInterval : kPollInterval);
        pollfd entry{watch.get(), POLLIN, 0};
        int ready = ::poll(&entry, watch ? 1 : 0, static_cast<int>(slice.count()));
        if (ready < 0 && errno != EINTR) return WaitResult::Failed;
        if (ready > 0) Drain(watch.get());
        auto now = event::ReadState(state_->folder.get(), state_->name);
        if (now && (now->signalled || now->generation != start.generation)) {
            return WaitResult::Signalled;
        }
    }
}

}  // namespace platform
