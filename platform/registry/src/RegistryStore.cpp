#include "RegistryStore.h"

#include "RegistryFormat.h"
#include "platform/Registry.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::registry {
namespace {

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now and reports whether the close succeeded (it can carry a write error).
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

// Creates each missing folder of the path, private to the user.
bool MakeFolders(const std::string& path) {
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        std::string prefix = path.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string HivePath(Hive hive, const char* suffix) {
    std::string folder = RegistryFolder();
    if (folder.empty()) return {};
    return folder + "/" + HiveName(hive) + suffix;
}

// ERROR_SUCCESS with the file's bytes, ERROR_FILE_NOT_FOUND, or ERROR_CANTREAD.
LSTATUS ReadWhole(const std::string& path, std::string& content) {
    content.clear();
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ERROR_CANTREAD;
    char buffer[16384];
    while (true) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return ERROR_CANTREAD;
        if (got == 0) return ERROR_SUCCESS;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

LSTATUS ReadHive(Hive hive, RegKey& root) {
    std::string path = HivePath(hive, ".reg");
    if (path.empty()) return ERROR_CANTREAD;
    std::string content;
    LSTATUS status = ReadWhole(path, content);
    if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return status;
    return ParseHive(content, HiveName(hive), root) ? ERROR_SUCCESS : ERROR_BADDB;
}

bool WriteAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t wrote = ::write(fd, content.data() + done, content.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Writes a temporary file beside the hive, flushes it and renames it over the hive, then
// flushes the folder so the rename survives a crash. Called with the writers' lock held.
LSTATUS ReplaceHive(Hive hive, const std::string& content) {
    std::string path = HivePath(hive, ".reg");
    std::string temporary = HivePath(hive, ".reg.tmp");
    UniqueFd fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) return ERROR_CANTWRITE;
    bool written = WriteAll(fd.get(), content) && ::fsync(fd.get()) == 0;
    written = fd.Close() && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return ERROR_CANTWRITE;
    }
    UniqueFd folder(::open(RegistryFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) ::fsync(folder.get());
    return ERROR_SUCCESS;
}

}  // namespace

const char* HiveName(Hive hive) {
    switch (hive) {
        case Hive::ClassesRoot:
            return "HKEY_CLASSES_ROOT";
        case Hive::CurrentUser:
            return "HKEY_CURRENT_USER";
        case Hive::LocalMachine:
            return "HKEY_LOCAL_MACHINE";
    }
    return "";
}

LSTATUS LoadHive(Hive hive, RegKey& root) {
    root.Clear();
    return ReadHive(hive, root);
}

LSTATUS UpdateHive(Hive hive, const HiveChange& change) {
    std::string folder = RegistryFolder();
    if (folder.empty() || !MakeFolders(folder)) return ERROR_CANTWRITE;
    UniqueFd lock(::open(HivePath(hive, ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock) return ERROR_CANTWRITE;
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return ERROR_CANTWRITE;
    }
    RegKey root(HiveName(hive));
    LSTATUS status = ReadHive(hive, root);
    if (status != ERROR_SUCCESS) return status;
    bool changed = false;
    status = change(root, changed);
    if (status != ERROR_SUCCESS || !changed) return status;
    return ReplaceHive(hive, SerializeHive(root, HiveName(hive)));
}

}  // namespace platform::registry

namespace platform {

std::string RegistryFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        std::string home = registry::HomeFolder();
        if (home.empty()) return {};
        base = home + "/.config";
    }
    return base + "/palisar/registry";
}

}  // namespace platform
