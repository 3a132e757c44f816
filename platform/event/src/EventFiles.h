// The files behind one named event: the private folder, the guard lock, the holders file
// and the state file.
#pragma once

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

// flock with EINTR retried.
bool LockFile(int fd, int operation);

// Holds the event's guard lock (NAME.lock) while it lives.
class GuardLock {
public:
    GuardLock(int folder, const std::string& name, bool create);
    bool Held() const { return held_; }

private:
    UniqueFd fd_;
    bool held_ = false;
};

struct EventState {
    std::uint64_t generation = 0;
    bool signalled = false;
};

// nullopt when the state file is missing or unreadable.
std::optional<EventState> ReadState(int folder, const std::string& name);
// Replaces the state file whole; call with the guard lock held.
bool WriteState(int folder, const std::string& name, const EventState& state);

}  // namespace platform::event
