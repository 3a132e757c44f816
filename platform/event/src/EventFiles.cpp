#include "EventFiles.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::event {
namespace {

constexpr std::size_t kMaxNameLength = 128;

bool OwnedByUs(const struct stat& info) { return info.st_uid == geteuid(); }

}  // namespace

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
    int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0);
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

GuardLock::GuardLock(int folder, const std::string& name, bool create)
    : fd_(OpenEventFile(folder, name + ".lock", create)) {
    held_ = fd_ && LockFile(fd_.get(), LOCK_EX);
}

std::optional<EventState> ReadState(int folder, const std::string& name) {
    std::string file = name + ".state";
    UniqueFd fd(::openat(folder, file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return std::nullopt;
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
    std::string temporary = file + ".tmp";
    char text[96];
    int length = std::snprintf(text, sizeof text, "generation=%" PRIu64 " signalled=%u\n",
                               state.generation, state.signalled ? 1u : 0u);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) return false;
    // No fsync: the state lives in a runtime folder and means nothing after a reboot; the
    // rename alone makes every reader see either the old or the new state.
    UniqueFd fd(::openat(folder, temporary.c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) return false;
    bool written = ::write(fd.get(), text, static_cast<std::size_t>(length)) == length;
    fd = UniqueFd();
    if (!written || ::renameat(folder, temporary.c_str(), folder, file.c_str()) != 0) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return false;
    }
    return true;
}

}  // namespace platform::event
