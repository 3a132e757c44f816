#include "AtomicFile.h"

#include "StaleTempFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <vector>

namespace platform::xml_detail {
namespace {

// As many links as the kernel follows in one path before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

Unexpected Failure(ErrorKind kind, const std::string& what) { return Unexpected(kind, what); }

// errno as a kind and its text: "Permission denied", "No space left on device".
Unexpected ErrnoFailure(int error, const std::string& prefix = {}) {
    const ErrorKind kind =
        (error == EACCES || error == EPERM || error == EROFS)
            ? ErrorKind::Refused
            : (error == ENOENT || error == ENOTDIR ? ErrorKind::NotFound : ErrorKind::Io);
    const std::string text = std::strerror(error);
    return Failure(kind, prefix.empty() ? text : prefix + ": " + text);
}

// A descriptor closed on every path.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The temporary file until it has been renamed over the target.
class PendingFile {
public:
    PendingFile(int folder, int fd, std::string name)
        : folder_(folder), fd_(fd), name_(std::move(name)) {}
    // A file that failed goes while its lock is still held.
    ~PendingFile() {
        if (!committed_) ::unlinkat(folder_, name_.c_str(), 0);
        if (fd_ >= 0) ::close(fd_);
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    void Commit() { committed_ = true; }

private:
    int folder_;
    int fd_;
    std::string name_;
    bool committed_ = false;
};

// 0 or the errno of the failed write.
int WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // the rename is done; a failure here only weakens durability
    ::close(fd);
}

// The kernel's protected_symlinks rule (fs/namei.c, may_follow_link): a link in a sticky
// folder that anyone may write to is followed only by its owner, or when the folder's
// owner owns it; elsewhere every link is followed.
bool MayFollow(const struct stat& link, const struct stat& folder) {
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

void PushComponents(std::deque<std::string>& rest, const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    rest.insert(rest.begin(), parts.begin(), parts.end());
}

// Where a save of path goes, following its symbolic links, in its folders too, as the
// kernel would with protected_symlinks on whatever the machine's setting: a link that
// rule would not follow refuses the save. A path without links comes back as it is
// written; one with links as the absolute path they lead to (as realpath gives it). The
// part of the path that does not exist yet is kept as written.
Result<std::string> ResolveForSaving(const std::string& path) {
    std::deque<std::string> rest;
    PushComponents(rest, path);
    std::string resolved = "/";
    if (path.front() != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) == nullptr) return ErrnoFailure(errno);
        resolved = cwd;
    }
    int links = 0;
    while (!rest.empty()) {
        const std::string part = std::move(rest.front());
        rest.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            const std::size_t slash = resolved.rfind('/');
            resolved = slash == 0 ? "/" : resolved.substr(0, slash);
            continue;
        }
        const std::string candidate = Join(resolved, part);
        struct stat info {};
        if (::lstat(candidate.c_str(), &info) != 0) {
            if (errno != ENOENT) return ErrnoFailure(errno);
            if (links == 0) return path;
            // What is missing stays as written; a link that leads nowhere is refused below.
            resolved = candidate;
            for (const std::string& more : rest) resolved = Join(resolved, more);
            break;
        }
        if (!S_ISLNK(info.st_mode)) {
            resolved = candidate;
            continue;
        }
        struct stat folder {};
        if (::stat(resolved.c_str(), &folder) != 0) return ErrnoFailure(errno);
        if (!MayFollow(info, folder)) {
            return Failure(ErrorKind::Refused, "not following " + candidate +
                                                   ": a link of another user in " + resolved +
                                                   ", a sticky folder anyone may write to");
        }
        if (++links > kMaxLinks) return ErrnoFailure(ELOOP, "cannot follow the link");
        std::vector<char> target(PATH_MAX);
        const ssize_t length = ::readlink(candidate.c_str(), target.data(), target.size());
        if (length < 0) return ErrnoFailure(errno, "cannot follow the link");
        if (static_cast<std::size_t>(length) >= target.size()) {
            return ErrnoFailure(ENAMETOOLONG, "cannot follow the link");
        }
        const std::string to(target.data(), static_cast<std::size_t>(length));
        if (to.empty()) return ErrnoFailure(ENOENT, "cannot follow the link");
        if (to.front() == '/') resolved = "/";
        PushComponents(rest, to);
    }
    if (links == 0) return path;
    return resolved;
}

}  // namespace

Result<void> WriteFileAtomically(const std::string& path, std::string_view data,
                                 unsigned newFileMode) {
    if (path.empty()) return Failure(ErrorKind::BadLocation, "no file name");
    // The kernel would stop reading the path at a NUL and write another file.
    if (path.find('\0') != std::string::npos) {
        return Failure(ErrorKind::BadLocation, "the path holds a NUL byte");
    }
    if (path.back() == '/') return Failure(ErrorKind::BadLocation, "no file name after the folder");

    Result<std::string> resolved = ResolveForSaving(path);
    if (!resolved) return Unexpected(std::move(resolved).error());
    const std::string& target = *resolved;
    const bool linked = target != path;

    const std::size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

    // Every step below works in this very folder, so that nothing put in the path's place
    // meanwhile (a link in a folder on the way) changes where the file goes.
    const Fd folderFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.get() < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            return Failure(ErrorKind::NotFound, "the folder " + folder + " does not exist");
        }
        return ErrnoFailure(error, "cannot create a temporary file in " + folder);
    }

    struct stat st {};
    bool exists = false;
    if (::fstatat(folderFd.get(), base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) return Failure(ErrorKind::BadLocation, "is a folder");
        if (!S_ISREG(st.st_mode)) return Failure(ErrorKind::BadLocation, "not a regular file");
        // Replacing by rename needs only the folder's permission; a plain write would need
        // the file's, so a file the user may not write stays as it is.
        if (::faccessat(folderFd.get(), base.c_str(), W_OK, AT_EACCESS) != 0) {
            const int error = errno;
            if (error == EACCES) return Failure(ErrorKind::Refused, "the file is read-only");
            return ErrnoFailure(error);
        }
        exists = true;
    } else if (errno != ENOENT) {
        return ErrnoFailure(errno);
    } else if (linked) {
        // A link whose target is missing: a plain open would make that target; the save,
        // as before, asks for an existing one.
        return ErrnoFailure(ENOENT, "cannot follow the link");
    }

    // What interrupted saves left here goes first (StaleTempFiles.h).
    RemoveStaleTempFiles(folder);

    // Created like mkstemp (O_EXCL, unguessable name) but with the new file's mode, which
    // the kernel lessens by the umask without the process umask being read.
    int fd = -1;
    std::string tempName;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tempName = TempFileName(base);
        fd = ::openat(folderFd.get(), tempName.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                      exists ? 0600 : (newFileMode & 0777));
        if (fd < 0 && errno != EEXIST) {
            return ErrnoFailure(errno, "cannot create a temporary file in " + folder);
        }
    }
    if (fd < 0) return Failure(ErrorKind::Io, "cannot create a temporary file in " + folder);
    PendingFile pending(folderFd.get(), fd, tempName);
    // Held until the file is renamed (the descriptor closes after that), so that no other
    // save takes this file for one an interrupted save left behind. A file system without
    // flock still has the age rule.
    ::flock(pending.fd(), LOCK_EX | LOCK_NB);

    if (exists && ::fchmod(pending.fd(), st.st_mode & 07777) != 0) return ErrnoFailure(errno);
    if (const int error = WriteAll(pending.fd(), data)) return ErrnoFailure(error);
    // Write errors that a close would report show here already.
    if (::fsync(pending.fd()) != 0) return ErrnoFailure(errno);
    if (::renameat(folderFd.get(), pending.name().c_str(), folderFd.get(), base.c_str()) != 0) {
        return ErrnoFailure(errno);
    }
    pending.Commit();
    SyncFolder(folder);
    return Ok();
}

}  // namespace platform::xml_detail
