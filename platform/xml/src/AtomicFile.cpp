#include "AtomicFile.h"

#include "StaleTempFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::xml_detail {
namespace {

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

// The temporary file until it has been renamed over the target.
class PendingFile {
public:
    PendingFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    // A file that failed goes while its lock is still held.
    ~PendingFile() {
        if (!committed_) ::unlink(path_.c_str());
        if (fd_ >= 0) ::close(fd_);
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    void Commit() { committed_ = true; }

private:
    int fd_;
    std::string path_;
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

}  // namespace

Result<void> WriteFileAtomically(const std::string& path, std::string_view data) {
    if (path.empty()) return Failure(ErrorKind::BadLocation, "no file name");
    // The kernel would stop reading the path at a NUL and write another file.
    if (path.find('\0') != std::string::npos) {
        return Failure(ErrorKind::BadLocation, "the path holds a NUL byte");
    }
    if (path.back() == '/') return Failure(ErrorKind::BadLocation, "no file name after the folder");

    std::string target = path;
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved == nullptr) return ErrnoFailure(errno, "cannot follow the link");
        target = resolved;
        std::free(resolved);
    }
    bool exists = false;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Failure(ErrorKind::BadLocation, "is a folder");
        if (!S_ISREG(st.st_mode)) return Failure(ErrorKind::BadLocation, "not a regular file");
        // Replacing by rename needs only the folder's permission; a plain write would need
        // the file's, so a file the user may not write stays as it is.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            const int error = errno;
            if (error == EACCES) return Failure(ErrorKind::Refused, "the file is read-only");
            return ErrnoFailure(error);
        }
        exists = true;
    } else if (errno != ENOENT) {
        return ErrnoFailure(errno);
    }

    const std::size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

    // What interrupted saves left here goes first (StaleTempFiles.h).
    RemoveStaleTempFiles(folder);

    // Created like mkstemp (O_EXCL, unguessable name) but with mode 0644, so a new file
    // gets 0644 less the umask from the kernel, without reading the process umask.
    int fd = -1;
    std::string tempPath;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tempPath = folder + "/" + TempFileName(base);
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    exists ? 0600 : 0644);
        if (fd < 0 && errno != EEXIST) {
            const int error = errno;
            struct stat folderStat {};
            if ((error == ENOENT || error == ENOTDIR) &&
                (::stat(folder.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode))) {
                return Failure(ErrorKind::NotFound, "the folder " + folder + " does not exist");
            }
            return ErrnoFailure(error, "cannot create a temporary file in " + folder);
        }
    }
    if (fd < 0) return Failure(ErrorKind::Io, "cannot create a temporary file in " + folder);
    PendingFile pending(fd, tempPath);
    // Held until the file is renamed (the descriptor closes after that), so that no other
    // save takes this file for one an interrupted save left behind. A file system without
    // flock still has the age rule.
    ::flock(pending.fd(), LOCK_EX | LOCK_NB);

    if (exists && ::fchmod(pending.fd(), st.st_mode & 07777) != 0) return ErrnoFailure(errno);
    if (const int error = WriteAll(pending.fd(), data)) return ErrnoFailure(error);
    // Write errors that a close would report show here already.
    if (::fsync(pending.fd()) != 0) return ErrnoFailure(errno);
    if (::rename(pending.path().c_str(), target.c_str()) != 0) return ErrnoFailure(errno);
    pending.Commit();
    SyncFolder(folder);
    return Ok();
}

}  // namespace platform::xml_detail
