// The scratch user environment of one test: for the life of the object HOME and the XDG
// folders point into a fresh ScratchFolder, so the registry stand-in (XDG_CONFIG_HOME, and
// the machine-wide stores under XDG_CONFIG_DIRS), the settings document's default place
// (XDG_DATA_HOME), caches and the named events (XDG_RUNTIME_DIR) are the test's own, never
// the real user's or the machine's and never another test's, also when ctest runs tests of
// several trees at once or the package is installed on the machine. When the object goes,
// the variables get their previous values back (or are unset again) before the folder is
// removed.
//
// Layout under Path(): home/ (HOME), config/ (XDG_CONFIG_HOME), machine/ (XDG_CONFIG_DIRS,
// the machine's configuration folder, empty until a test fills it), data/ (XDG_DATA_HOME),
// cache/ (XDG_CACHE_HOME), runtime/ (XDG_RUNTIME_DIR), tmp/ (TMPDIR, so that nothing the
// test or a thread it leaves behind looks for, such as the fallback runtime folder
// $TMPDIR/palisar-<uid>, lands in the real /tmp). Every folder is 0700, as the named
// events require of the runtime folder.
//
// The environment is process-wide: make one before the test starts threads, and never two
// at once.
#pragma once

#include "testsupport/ScratchFolder.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

class ScratchUser {
public:
    explicit ScratchUser(std::string_view prefix = "palisar-test");
    ~ScratchUser();
    ScratchUser(const ScratchUser&) = delete;
    ScratchUser& operator=(const ScratchUser&) = delete;

    // False when the folders could not be made; the environment is then left alone.
    bool Ok() const { return ok_; }
    const std::filesystem::path& Path() const { return folder_.Path(); }
    std::filesystem::path Home() const { return Path() / "home"; }
    std::filesystem::path ConfigHome() const { return Path() / "config"; }
    std::filesystem::path MachineConfig() const { return Path() / "machine"; }
    std::filesystem::path DataHome() const { return Path() / "data"; }
    std::filesystem::path CacheHome() const { return Path() / "cache"; }
    std::filesystem::path RuntimeDir() const { return Path() / "runtime"; }
    std::filesystem::path TempDir() const { return Path() / "tmp"; }

    // Files directly in the scratch folder (beside the user's folders), as ScratchFolder.
    std::string PathOf(std::string_view name) const { return folder_.PathOf(name); }
    std::string WriteFile(std::string_view name, std::string_view content) const {
        return folder_.WriteFile(name, content);
    }
    std::string ReadFile(std::string_view name) const { return folder_.ReadFile(name); }

private:
    ScratchFolder folder_;
    bool ok_ = false;
    // Each variable set, with the value it had (nullopt when it was unset).
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace testsupport
