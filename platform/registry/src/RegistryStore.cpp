#include "RegistryStore.h"

#include "RegistryFormat.h"
#include "platform/Registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string_view>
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
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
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

bool IsOutOfSpace(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// The registry's answer to a failed write: no space, no right, or anything else.
LSTATUS WriteFailure(int error) {
    if (IsOutOfSpace(error)) return ERROR_DISK_FULL;
    if (error == EACCES || error == EPERM || error == EROFS) return ERROR_ACCESS_DENIED;
    return ERROR_CANTWRITE;
}

// The modes of what a store's writer creates: a machine-wide store is read by every user.
mode_t FolderMode(const HiveFile& file) { return file.Machine() ? 0755 : 0700; }
mode_t FileMode(const HiveFile& file) { return file.Machine() ? 0644 : 0600; }

// Creates each missing folder of the path with the mode; ERROR_SUCCESS or why not.
LSTATUS MakeFolders(const std::string& path, mode_t mode) {
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        std::string prefix = path.substr(0, pos);
        if (::mkdir(prefix.c_str(), mode) == 0) {
            // The mode whatever the umask, as for the files.
            if (::chmod(prefix.c_str(), mode) != 0) return WriteFailure(errno);
        } else if (errno != EEXIST) {
            return WriteFailure(errno);
        }
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? ERROR_SUCCESS
                                                                     : ERROR_CANTWRITE;
}

std::string HivePath(const HiveFile& file, const char* suffix) {
    if (file.folder.empty()) return {};
    return file.folder + "/" + HiveName(file.hive) + suffix;
}

// What identifies one version of a file without reading it.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileStamp Of(const struct stat& info) {
        return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    }
    bool operator==(const FileStamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::int64_t NowNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

// Longer than the time stamp step of any file system a home folder lives on (FAT's is two
// seconds; others step by a clock tick): a file whose last change is older than this when
// it is read cannot change again without new time stamps.
constexpr std::int64_t kSettleNanoseconds = 2'500'000'000;

bool IsSettled(const FileStamp& stamp, std::int64_t readAt) {
    const std::int64_t last = std::max(Nanoseconds(stamp.modified), Nanoseconds(stamp.changed));
    return readAt - last > kSettleNanoseconds;
}

std::int64_t SteadyNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return Nanoseconds(now);
}

// How often a settled copy also looks the file up by its path (not only through the open
// file it was read from), in case the registry folder itself was swapped.
constexpr std::int64_t kPathCheckNanoseconds = 1'000'000'000;

// ERROR_SUCCESS with the file's bytes and the stamp they belong to, ERROR_FILE_NOT_FOUND,
// or ERROR_CANTREAD. A file that changes while it is read is read again. *kept, when given,
// receives the open file.
LSTATUS ReadWhole(const std::string& path, std::string& content, FileStamp& stamp,
                  UniqueFd* kept = nullptr) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        content.clear();
        UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (!fd) {
            return errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ERROR_CANTREAD;
        }
        struct stat before {};
        if (::fstat(fd.get(), &before) != 0 || !S_ISREG(before.st_mode)) return ERROR_CANTREAD;
        content.reserve(static_cast<std::size_t>(before.st_size));
        char buffer[65536];
        while (true) {
            ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return ERROR_CANTREAD;
            if (got == 0) break;
            content.append(buffer, static_cast<std::size_t>(got));
        }
        struct stat after {};
        if (::fstat(fd.get(), &after) != 0) return ERROR_CANTREAD;
        stamp = FileStamp::Of(after);
        if (FileStamp::Of(before) == stamp &&
            content.size() == static_cast<std::size_t>(after.st_size)) {
            if (kept != nullptr) *kept = std::move(fd);
            return ERROR_SUCCESS;
        }
    }
    return ERROR_CANTREAD;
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
// On success *stamp (when it can be had) is the stamp of the new hive file.
LSTATUS ReplaceHive(const HiveFile& file, const std::string& content,
                    std::optional<FileStamp>& stamp) {
    stamp.reset();
    std::string path = HivePath(file, ".reg");
    std::string temporary = HivePath(file, ".reg.tmp");
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                       FileMode(file)));
    if (!fd) return WriteFailure(errno);
    int error = 0;
    // The mode whatever the umask: a machine-wide store that users cannot read would be none.
    bool written = ::fchmod(fd.get(), FileMode(file)) == 0 && WriteAll(fd.get(), content) &&
                   ::fsync(fd.get()) == 0;
    if (!written) error = errno;
    struct stat info {};
    bool known = ::fstat(fd.get(), &info) == 0;
    if (!fd.Close() && written) {
        written = false;
        error = errno;
    }
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        if (written) error = errno;
        ::unlink(temporary.c_str());
        return WriteFailure(error);
    }
    UniqueFd folder(::open(file.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) ::fsync(folder.get());
    // The rename changed the file's change time: take the stamp as it is now, if the file
    // there is still ours.
    struct stat placed {};
    if (known && ::stat(path.c_str(), &placed) == 0 && placed.st_ino == info.st_ino &&
        placed.st_dev == info.st_dev) {
        stamp = FileStamp::Of(placed);
    }
    return ERROR_SUCCESS;
}

// The parsed copy of one hive that this process's readers share.
struct CachedHive {
    std::mutex mutex;
    bool filled = false;
    std::string path;
    FileStamp stamp;
    bool settled = false;  // its stamp alone vouches for its bytes
    std::string bytes;
    // The file the bytes were read from, kept open: one fstat of it tells whether it was
    // written to (its stamp changes) or replaced or deleted (it has no link left), cheaper
    // than looking up its path.
    UniqueFd file;
    std::int64_t pathChecked = 0;    // steady clock
    LSTATUS status = ERROR_SUCCESS;  // ERROR_SUCCESS or ERROR_BADDB
    std::size_t badLine = 0;
    std::shared_ptr<const RegKey> root;  // null when damaged
};

// One entry per hive and store slot, so that the number of open files stays bounded
// however often the stores' folders change (tests point them somewhere new every time).
constexpr std::size_t kSlots = kMaxMachineStores + 1;

CachedHive& CacheOf(const HiveFile& file) {
    // Never destroyed: registry calls may come from other static destructors.
    static CachedHive* const caches = new CachedHive[3 * kSlots];
    return caches[static_cast<std::size_t>(file.hive) * kSlots + file.slot];
}

const std::shared_ptr<const RegKey>& EmptyHive() {
    static const auto* const empty =
        new std::shared_ptr<const RegKey>(std::make_shared<RegKey>(""));
    return *empty;
}

// A missing file is an empty hive.
LSTATUS CacheMissing(CachedHive& cache, const std::string& path) {
    cache.filled = true;
    cache.path = path;
    cache.stamp = FileStamp{};
    cache.settled = false;
    cache.bytes.clear();
    cache.file = UniqueFd();
    cache.status = ERROR_SUCCESS;
    cache.badLine = 0;
    cache.root = EmptyHive();
    return ERROR_SUCCESS;
}

// LoadHive's work, with the cache entry locked by the caller.
LSTATUS LoadCached(Hive hive, CachedHive& cache, const std::string& path) {
    const bool same = cache.filled && cache.path == path;
    const std::int64_t steady = SteadyNanoseconds();
    struct stat info {};
    if (same && cache.settled && cache.file && steady - cache.pathChecked < kPathCheckNanoseconds &&
        ::fstat(cache.file.get(), &info) == 0 && info.st_nlink > 0 &&
        FileStamp::Of(info) == cache.stamp) {
        return cache.status;
    }
    const std::int64_t now = NowNanoseconds();
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) return ERROR_CANTREAD;
        return CacheMissing(cache, path);
    }
    if (same && cache.settled && cache.file && cache.stamp == FileStamp::Of(info)) {
        cache.pathChecked = steady;
        return cache.status;
    }

    std::string content;
    FileStamp stamp;
    UniqueFd file;
    LSTATUS status = ReadWhole(path, content, stamp, &file);
    if (status == ERROR_FILE_NOT_FOUND) return CacheMissing(cache, path);
    if (status != ERROR_SUCCESS) return status;
    cache.file = std::move(file);
    cache.pathChecked = steady;
    if (same && content == cache.bytes) {
        // Touched or just written: the bytes, and so the parsed copy, are the same.
        cache.stamp = stamp;
        cache.settled = IsSettled(stamp, now);
        return cache.status;
    }
    auto root = std::make_shared<RegKey>(HiveName(hive));
    std::size_t badLine = 0;
    const bool whole = ParseHive(content, HiveName(hive), *root, &badLine);
    cache.filled = true;
    cache.path = path;
    cache.stamp = stamp;
    cache.settled = IsSettled(stamp, now);
    cache.bytes = std::move(content);
    cache.status = whole ? ERROR_SUCCESS : ERROR_BADDB;
    cache.badLine = whole ? 0 : badLine;
    cache.root = whole ? std::shared_ptr<const RegKey>(std::move(root)) : nullptr;
    return cache.status;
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

LSTATUS LoadHive(const HiveFile& file, std::shared_ptr<const RegKey>& root) {
    root.reset();
    std::string path = HivePath(file, ".reg");
    if (path.empty()) return ERROR_CANTREAD;
    CachedHive& cache = CacheOf(file);
    std::lock_guard<std::mutex> lock(cache.mutex);
    LSTATUS status = LoadCached(file.hive, cache, path);
    if (status == ERROR_SUCCESS) root = cache.root;
    return status;
}

bool FindHiveDamage(const HiveFile& file, HiveDamage& damage) {
    std::string path = HivePath(file, ".reg");
    if (path.empty()) return false;
    CachedHive& cache = CacheOf(file);
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (LoadCached(file.hive, cache, path) != ERROR_BADDB) return false;
    damage.file = path;
    damage.line = cache.badLine;
    return true;
}

LSTATUS UpdateHive(const HiveFile& file, const HiveChange& change) {
    const Hive hive = file.hive;
    if (file.folder.empty()) return ERROR_CANTWRITE;
    if (LSTATUS made = MakeFolders(file.folder, FolderMode(file)); made != ERROR_SUCCESS)
        return made;
    UniqueFd lock(::open(HivePath(file, ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock) return WriteFailure(errno);
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return ERROR_CANTWRITE;
    }
    // Under the lock the file is read afresh: the shared copy may be a moment old, and a
    // writer must change the very version it replaces.
    std::string path = HivePath(file, ".reg");
    std::string content;
    FileStamp stamp;
    LSTATUS status = ReadWhole(path, content, stamp);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return status;
    auto root = std::make_shared<RegKey>(HiveName(hive));
    if (!ParseHive(content, HiveName(hive), *root)) return ERROR_BADDB;
    bool changed = false;
    status = change(*root, changed);
    if (status != ERROR_SUCCESS || !changed) return status;
    std::string serialized = SerializeHive(*root, HiveName(hive));
    std::optional<FileStamp> written;
    status = ReplaceHive(file, serialized, written);
    if (status != ERROR_SUCCESS || !written) return status;
    // Readers in this process take the new version without reading it back.
    CachedHive& cache = CacheOf(file);
    std::lock_guard<std::mutex> guard(cache.mutex);
    cache.filled = true;
    cache.path = path;
    cache.stamp = *written;
    cache.settled = false;
    cache.bytes = std::move(serialized);
    cache.file = UniqueFd();
    cache.status = ERROR_SUCCESS;
    cache.badLine = 0;
    cache.root = std::move(root);
    return ERROR_SUCCESS;
}

bool MachineScope() {
    const char* scope = std::getenv("PALISAR_REGISTRY_SCOPE");
    return scope != nullptr && std::string_view(scope) == "machine";
}

PerStore<HiveFile> ReadOrder(Hive hive) {
    PerStore<HiveFile> files;
    if (hive != Hive::CurrentUser) {
        for (const std::string& folder : MachineRegistryFolders()) {
            files.push_back(HiveFile{hive, folder, files.size() + 1});
        }
        if (MachineScope()) return files;
    }
    files.push_back(HiveFile{hive, RegistryFolder(), 0});
    return files;
}

HiveFile WriteTarget(Hive hive) {
    if (hive != Hive::CurrentUser && MachineScope()) {
        return HiveFile{hive, MachineRegistryFolders().front(), 1};
    }
    return HiveFile{hive, RegistryFolder(), 0};
}

}  // namespace platform::registry

namespace platform {

std::vector<std::string> MachineRegistryFolders() {
    std::vector<std::string> folders;
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string_view list = dirs != nullptr ? dirs : "";
    while (!list.empty() && folders.size() < registry::kMaxMachineStores) {
        const std::size_t colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        // Relative entries are not folders of the machine's (the base directory rules).
        if (entry.empty() || entry.front() != '/') continue;
        folders.push_back(std::string(entry) + "/palisar/registry");
    }
    if (folders.empty()) folders.emplace_back("/etc/xdg/palisar/registry");
    return folders;
}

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
