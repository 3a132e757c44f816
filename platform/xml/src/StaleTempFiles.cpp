#include "StaleTempFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <random>

namespace platform::xml_detail {
namespace {

constexpr std::size_t kSuffixDigits = 16;
constexpr std::string_view kExtension = ".tmp";

std::string RandomSuffix() {
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    // The counter's product wraps on purpose: it only mixes.
    const unsigned long long value = (static_cast<unsigned long long>(device()) << 32) ^ device() ^
                                     static_cast<unsigned long long>(counter++ * 0x9E3779B9u);
    char text[kSuffixDigits + 1];
    std::snprintf(text, sizeof text, "%016llx", value);
    return text;
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

class Folder {
public:
    explicit Folder(const std::string& path) : dir_(::opendir(path.c_str())) {}
    ~Folder() {
        if (dir_ != nullptr) ::closedir(dir_);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

// Removes folder/name when it is a stale temporary file that no live writer holds.
void RemoveIfStale(int folder, const char* name, std::chrono::seconds minimumAge) {
    struct stat before {};
    if (::fstatat(folder, name, &before, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISREG(before.st_mode) || before.st_uid != ::geteuid()) return;
    const std::time_t now = std::time(nullptr);
    if (now - before.st_mtime < minimumAge.count()) return;

    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened {};
    // A writer holds its lock until its file is renamed away: a lock we get means none.
    if (::fstat(fd, &opened) == 0 && opened.st_dev == before.st_dev &&
        opened.st_ino == before.st_ino && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Still the same file under that name (not renamed away and replaced meanwhile).
        struct stat now {};
        if (::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_dev == opened.st_dev && now.st_ino == opened.st_ino) {
            ::unlinkat(folder, name, 0);
        }
    }
    ::close(fd);
}

}  // namespace

std::string TempFileName(std::string_view base) {
    std::string name = ".";
    name.append(base).append(".").append(RandomSuffix()).append(kExtension);
    return name;
}

bool IsTempFileName(std::string_view name) {
    // "." base "." 16 hex digits ".tmp", with a base of at least one character.
    constexpr std::size_t kTail = 1 + kSuffixDigits + kExtension.size();
    if (name.size() < 2 + kTail || name[0] != '.' || !name.ends_with(kExtension)) return false;
    const std::string_view tail = name.substr(name.size() - kTail);
    if (tail[0] != '.') return false;
    for (const char c : tail.substr(1, kSuffixDigits)) {
        if (!IsLowerHex(c)) return false;
    }
    return true;
}

void RemoveStaleTempFiles(const std::string& folder, std::chrono::seconds minimumAge) {
    const Folder dir(folder);
    if (dir.get() == nullptr) return;
    const int fd = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        if (IsTempFileName(entry->d_name)) RemoveIfStale(fd, entry->d_name, minimumAge);
    }
}

}  // namespace platform::xml_detail
