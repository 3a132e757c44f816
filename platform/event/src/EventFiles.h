// The files behind one named event: the private folder, the guard lock, the holders file
// and the state file.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::event {

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

bool IsValidEventName(const std::string& name);

// The events' folder, opened after checking it is a folder of ours (not a symlink), with
// group and other rights removed. Invalid when that cannot be had.
UniqueFd OpenEventFolder(const std::string& path);

// Opens a file of the folder that must be a regular file owned by us (never following a
// symlink). create: make it (mode 0600) when missing.
UniqueFd OpenEventFile(int folder, const std::string& file, bool create);

// Whether something stands at file that is not a regular file of ours: a folder, a FIFO, a
// link, another user's file.
bool IsDamaged(int folder, const std::string& file);

// Takes whatever is at file out of the way: an empty folder or any other entry is removed,
// a folder with content is renamed beside it (its content is not ours to delete).
void MoveAside(int folder, const std::string& file);

// OpenEventFile(create), and when what stands at file is no regular file of ours, that is
// moved out of the way and the file made afresh. Invalid when even that fails.
UniqueFd OpenOrRepairEventFile(int folder, const std::string& file);

// flock with EINTR retried.
bool LockFile(int fd, int operation);

// Holds the event's guard lock (NAME.lock) while it lives. With a deadline it gives up
// (not held) when the lock cannot be had by then, so a waiter never blocks past its own
// time-out behind a stopped process that holds the lock. A lock file that is damaged (a
// FIFO, a folder, a link in its place) is made afresh; a lock taken on a file that was
// replaced meanwhile is taken again on the one now in place, so that every holder locks
// the same file.
class GuardLock {
public:
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;
    GuardLock(int folder, const std::string& name, bool create, Deadline deadline = std::nullopt);
    bool Held() const { return held_; }
    // Whether the file locked is still the one at the name. When it is not (it was deleted
    // or replaced while held), another process may have taken the lock on the new one and
    // written meanwhile: a writer then does its part again, or takes the state as set.
    bool StillHeld() const;

private:
    bool Lock(Deadline deadline);

    int folder_;
    std::string file_;

    UniqueFd fd_;
    bool held_ = false;
};

struct EventState {
    std::uint64_t generation = 0;
    bool signalled = false;
};

// A non-signalled state for a state file that was missing or damaged. Its generation
// comes from the clock, so it differs from every generation a waiter may have read
// before the damage.
EventState FreshState();

// nullopt when the state file is missing, is not a regular file of ours (a folder, a
// FIFO, a symlink, someone else's) or does not hold a state. Never blocks: a FIFO put in
// its place is opened without waiting for a writer.
std::optional<EventState> ReadState(int folder, const std::string& name);
// Replaces the state file whole, whatever is in its place (a folder is moved out of the
// way first); call with the guard lock held.
bool WriteState(int folder, const std::string& name, const EventState& state);
// Under the guard lock: the state as it is, or, when it is missing or damaged, a fresh
// state written in its place. nullopt only when no state can be written.
std::optional<EventState> ReadOrRepairState(int folder, const std::string& name);

}  // namespace platform::event
