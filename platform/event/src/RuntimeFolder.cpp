/*
 * Finds a folder that only this user can enter. RuntimeBases lists candidate places from the
 * environment in order of preference, and PrivateRuntimeFolderIn tries them in that order until
 * OpenBase accepts one. OpenNamed then makes the wanted folder relative to that base's descriptor,
 * so it lands in the very folder that was checked. The reasons for bases passed over are gathered
 * and become the error when none is left.
 */
#include "platform/RuntimeFolder.h"

#include "EventFiles.h"
#include "platform/LogFailure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace platform {
namespace {

using event::UniqueFd;

// Only an absolute path counts: an unset, empty or relative value gives "", which RuntimeBases
// takes as not set.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// Makes path and the folders between it and anchor that are missing, each 0700; nothing
// when anchor itself is missing.
void MakeFolders(const std::string& path, const std::string& anchor) {
    struct stat info {};
    if (anchor.empty() || ::stat(anchor.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    // The search starts past the anchor, so the anchor itself is never made. With anchor /home/u
    // and path /home/u/.cache/palisar/runtime it makes /home/u/.cache, then
    // /home/u/.cache/palisar, then the whole path once no slash is left. Results are ignored, as a
    // folder may exist already; OpenBase finds out when one could not be made.
    for (std::size_t slash = path.find('/', anchor.size() + 1);;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos) return;
    }
}

std::string Mode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// The base opened, when it is a real folder of ours with mode 0700; else why not.
Result<UniqueFd> OpenBase(const RuntimeBase& base) {
    if (base.ours) MakeFolders(base.path, base.anchor);
    UniqueFd fd(::open(base.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        // Kept at once, since building the messages below may change errno.
        const int error = errno;
        if (error == ENOENT) return Unexpected(ErrorKind::NotFound, base.path + ": missing");
        return Unexpected(ErrorKind::Refused, base.path + ": " +
                                                  (error == ELOOP || error == ENOTDIR
                                                       ? std::string("a link or no folder")
                                                       : std::strerror(error)));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return Unexpected(ErrorKind::Io, base.path + ": " + std::strerror(errno));
    if (info.st_uid != ::geteuid()) {
        return Unexpected(ErrorKind::Refused,
                          base.path + ": another user's (" + std::to_string(info.st_uid) + ")");
    }
    // Only a base of our own naming has its mode put right; one taken from XDG_RUNTIME_DIR is
    // refused as it stands. The second fstat lets the check below see the new mode.
    if ((info.st_mode & 07777) != 0700 && base.ours && ::fchmod(fd.get(), 0700) == 0) {
        ::fstat(fd.get(), &info);
    }
    if ((info.st_mode & 07777) != 0700) {
        return Unexpected(ErrorKind::Refused,
                          base.path + ": open to others (mode " + Mode(info.st_mode) + ")");
    }
    return fd;
}

// name in the base, made or put right.
Result<std::string> OpenNamed(int base, const std::string& basePath, const std::string& name) {
    // mkdirat fails harmlessly when the folder exists; the checks on the descriptor decide. A
    // link, a file or another user's folder at the name is moved aside and the next round makes
    // the folder anew.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ::mkdirat(base, name.c_str(), 0700);
        UniqueFd fd(::openat(base, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (fd && ::fstat(fd.get(), &info) == 0 && info.st_uid == ::geteuid()) {
            if ((info.st_mode & 07777) != 0700) ::fchmod(fd.get(), 0700);
            return basePath + "/" + name;
        }
        event::MoveAside(base, name);
    }
    return Unexpected(ErrorKind::Io, basePath + "/" + name + ": cannot be made a private folder");
}

// Says once per process that a base that is there was passed over. (Kept to the end of
// the process: a waiting thread may still look when the program exits.)
void TellPassedOver(const Error& why) {
    if (why.Kind() == ErrorKind::NotFound) return;
    static std::mutex* const mutex = new std::mutex;
    static std::set<std::string>* const told = new std::set<std::string>;
    std::lock_guard<std::mutex> lock(*mutex);
    // Keyed by the message, so the same base is reported again when it fails for a different
    // reason.
    if (told->insert(why.Message()).second) LogFailure("runtime folder passed over", why);
}

}  // namespace

std::vector<RuntimeBase> RuntimeBases() {
    std::vector<RuntimeBase> bases;
    if (std::string runtime = Environment("XDG_RUNTIME_DIR"); !runtime.empty()) {
        bases.push_back({runtime, false, {}});
    }
    std::string temporary = Environment("TMPDIR");
    if (temporary.empty()) temporary = "/tmp";
    bases.push_back({temporary + "/palisar-" + std::to_string(::geteuid()), true, temporary});
    if (std::string cache = Environment("XDG_CACHE_HOME"); !cache.empty()) {
        // The anchor is the parent of the cache folder, so that the cache folder itself may be
        // made: /home/u/.cache gives /home/u. For /cache the last slash is at 0, and the minimum
        // of 1 keeps "/" instead of an empty anchor, with which MakeFolders would do nothing.
        bases.push_back({cache + "/palisar/runtime", true,
                         cache.substr(0, std::max<std::size_t>(1, cache.rfind('/')))});
    } else if (std::string home = Environment("HOME"); !home.empty()) {
        bases.push_back({home + "/.cache/palisar/runtime", true, home});
    }
    return bases;
}

Result<std::string> PrivateRuntimeFolder(std::string_view name) {
    return PrivateRuntimeFolderIn(RuntimeBases(), name);
}

Result<std::string> PrivateRuntimeFolderIn(const std::vector<RuntimeBase>& bases,
                                           std::string_view name) {
    const std::string folder(name);
    // The name must be a single path component, or the folder could end up outside the checked
    // base.
    if (folder.empty() || folder.find('/') != std::string::npos || folder == "." ||
        folder == "..") {
        return Unexpected(ErrorKind::BadLocation, "no folder name: " + folder);
    }
    std::string why;
    for (const RuntimeBase& base : bases) {
        Result<UniqueFd> opened = OpenBase(base);
        if (!opened) {
            TellPassedOver(opened.error());
            why += (why.empty() ? "" : "; ") + opened.error().Message();
            continue;
        }
        // The first base that opens settles it: a failure inside it is returned, and later bases
        // are not tried.
        return OpenNamed(opened->get(), base.path, folder);
    }
    return Unexpected(ErrorKind::Refused, "no private runtime folder: " + why);
}

}  // namespace platform
