#include "EventFiles.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <thread>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::event {
namespace {

constexpr std::size_t kMaxNameLength = 128;

bool OwnedByUs(const struct stat& info) { return info.st_uid == geteuid(); }

// Tries to take a lock file that must be the one at its name when it is held.
constexpr int kLockAttempts = 8;

}  // namespace

void MoveAside(int folder, const std::string& file) {
    if (::unlinkat(folder, file.c_str(), 0) == 0 || errno == ENOENT) return;
    if (::unlinkat(folder, file.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return;
    EventState stamp = FreshState();
    std::string aside = file + ".damaged-" + std::to_string(stamp.generation);
    ::renameat(folder, file.c_str(), folder, aside.c_str());
}

bool IsDamaged(int folder, const std::string& file) {
    struct stat info {};
    if (::fstatat(folder, file.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return !S_ISREG(info.st_mode) || !OwnedByUs(info);
}

UniqueFd OpenOrRepairEventFile(int folder, const std::string& file) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        UniqueFd fd = OpenEventFile(folder, file, true);
        if (fd) return fd;
        if (!IsDamaged(folder, file)) return fd;  // missing and cannot be made: no repair
        MoveAside(folder, file);
    }
    return UniqueFd();
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

bool IsValidEventName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength || name.front() == '.') return false;
    for (char c : name) {
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-' || c == '.';
        if (!allowed) return false;
    }
    return true;
}

UniqueFd OpenEventFolder(const std::string& path) {
    if (path.empty()) return UniqueFd();
    UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return UniqueFd();
    struct stat info {};
    if (::fstat(folder.get(), &info) != 0 || !S_ISDIR(info.st_mode) || !OwnedByUs(info)) {
        return UniqueFd();
    }
    if ((info.st_mode & 077) != 0 && ::fchmod(folder.get(), 0700) != 0) return UniqueFd();
    return folder;
}

UniqueFd OpenEventFile(int folder, const std::string& file, bool create) {
    int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0);
    UniqueFd fd(::openat(folder, file.c_str(), flags, 0600));
    if (!fd) return UniqueFd();
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || !OwnedByUs(info)) {
        return UniqueFd();
    }
    return fd;
}

bool LockFile(int fd, int operation) {
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

GuardLock::GuardLock(int folder, const std::string& name, bool create, Deadline deadline)
    : folder_(folder), file_(name + ".lock") {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        fd_ = create ? OpenOrRepairEventFile(folder, file_) : OpenEventFile(folder, file_, false);
        if (!fd_ || !Lock(deadline)) return;
        // Held: but on the file at the name only if nobody replaced it meanwhile.
        if (StillHeld()) {
            held_ = true;
            return;
        }
    }
}

bool GuardLock::StillHeld() const {
    struct stat locked {};
    struct stat named {};
    return fd_ && ::fstat(fd_.get(), &locked) == 0 &&
           ::fstatat(folder_, file_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
}

bool GuardLock::Lock(Deadline deadline) {
    if (!deadline) return LockFile(fd_.get(), LOCK_EX);
    // The lock is held for a few file operations at a time, so short naps find it free.
    constexpr auto kNap = std::chrono::milliseconds(2);
    while (!LockFile(fd_.get(), LOCK_EX | LOCK_NB)) {
        if (errno != EWOULDBLOCK) return false;
        auto now = std::chrono::steady_clock::now();
        if (now >= *deadline) return false;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kNap, *deadline - now));
    }
    return true;
}

EventState FreshState() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    EventState fresh;
    fresh.generation = static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
                       static_cast<std::uint64_t>(now.tv_nsec);
    return fresh;
}

std::optional<EventState> ReadState(int folder, const std::string& name) {
    std::string file = name + ".state";
    UniqueFd fd(::openat(folder, file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || !OwnedByUs(info)) {
        return std::nullopt;
    }
    char buffer[128];
    std::size_t used = 0;
    while (used < sizeof buffer - 1) {
        ssize_t got = ::read(fd.get(), buffer + used, sizeof buffer - 1 - used);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    buffer[used] = '\0';
    EventState state;
    unsigned signalled = 0;
    int consumed = 0;
    if (std::sscanf(buffer, "generation=%" SCNu64 " signalled=%u\n%n", &state.generation,
                    &signalled, &consumed) != 2 ||
        signalled > 1 || static_cast<std::size_t>(consumed) != used) {
        return std::nullopt;
    }
    state.signalled = signalled == 1;
    return state;
}

bool WriteState(int folder, const std::string& name, const EventState& state) {
    std::string file = name + ".state";
    // One temporary name per thread: writers are serialised by the guard lock, but a lock
    // file replaced while one held it lets a second one in, and two writing one temporary
    // file would spoil each other's state.
    std::string temporary = file + "." + std::to_string(::gettid()) + ".tmp";
    char text[96];
    int length = std::snprintf(text, sizeof text, "generation=%" PRIu64 " signalled=%u\n",
                               state.generation, state.signalled ? 1u : 0u);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) return false;
    // No fsync: the state lives in a runtime folder and means nothing after a reboot; the
    // rename alone makes every reader see either the old or the new state.
    // A temporary name that is not a regular file of ours (a folder, a FIFO) is cleared
    // first; O_NONBLOCK keeps a FIFO from stopping the open.
    UniqueFd fd(::openat(folder, temporary.c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        fd = UniqueFd();
        MoveAside(folder, temporary);
        fd = UniqueFd(::openat(folder, temporary.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd) return false;
    }
    bool written = ::write(fd.get(), text, static_cast<std::size_t>(length)) == length;
    fd = UniqueFd();
    if (written && ::renameat(folder, temporary.c_str(), folder, file.c_str()) != 0) {
        // Rename replaces anything but a folder; a folder standing where the state belongs
        // is moved out of the way first.
        written = errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST;
        if (written) {
            MoveAside(folder, file);
            written = ::renameat(folder, temporary.c_str(), folder, file.c_str()) == 0;
        }
    }
    if (!written) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return false;
    }
    return true;
}

std::optional<EventState> ReadOrRepairState(int folder, const std::string& name) {
    if (auto state = ReadState(folder, name)) return state;
    EventState fresh = FreshState();
    if (!WriteState(folder, name, fresh)) return std::nullopt;
    return fresh;
}

}  // namespace platform::event
