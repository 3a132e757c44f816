/*
 * Redirects the process's per-user folders into one scratch folder and puts the environment back
 * on destruction. The constructor first makes all the folders, then saves and replaces the
 * variables, and sets `ok_` last.
 */
#include "testsupport/ScratchUser.h"

#include <array>
#include <cstdlib>
#include <system_error>

namespace testsupport {

ScratchUser::ScratchUser(std::string_view prefix) : folder_(prefix) {
    if (!folder_.Ok()) return;
    const std::array<std::pair<const char*, std::filesystem::path>, 7> folders = {{
        {"HOME", Home()},
        {"XDG_CONFIG_HOME", ConfigHome()},
        {"XDG_CONFIG_DIRS", MachineConfig()},
        {"XDG_DATA_HOME", DataHome()},
        {"XDG_CACHE_HOME", CacheHome()},
        {"XDG_RUNTIME_DIR", RuntimeDir()},
        {"TMPDIR", TempDir()},
    }};
    // No variable changes until every folder stands, so a failure here leaves the environment as
    // it was.
    for (const auto& [variable, path] : folders) {
        std::error_code error;
        std::filesystem::create_directory(path, error);
        if (!error)
            std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, error);
        if (error) return;
    }
    for (const auto& [variable, path] : folders) {
        const char* old = std::getenv(variable);
        // Copied before setenv, which may invalidate the pointer from getenv; nullopt keeps
        // "unset" apart from "empty".
        saved_.emplace_back(variable, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(variable, path.c_str(), 1);
    }
    ok_ = true;
}

// The members go after this body, so the variables stop pointing into the folder before `folder_`
// is destroyed.
ScratchUser::~ScratchUser() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            unsetenv(it->first.c_str());
    }
}

}  // namespace testsupport
