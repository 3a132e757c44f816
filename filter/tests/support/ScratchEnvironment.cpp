/*
 * Creates a private temporary folder, redirects XDG_CONFIG_HOME and XDG_RUNTIME_DIR into it and
 * puts the old values back before deleting it. The environment belongs to the whole process, so
 * the object must exist before the code under test reads these variables, and overlapping objects
 * must be destroyed in reverse order. The location methods go through the registry API rather than
 * writing a file themselves.
 */
#include "ScratchEnvironment.h"

#include "config/ConfigLocation.h"
#include "platform/Registry.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace filtertest {
namespace {

// Copies the value, since a later setenv may invalidate what getenv returned. The result separates
// an unset variable from one set to an empty string: Restore removes the first again and sets the
// second back to empty.
bool Remember(const char* name, std::string& value) {
    const char* current = std::getenv(name);
    if (!current) return false;
    value = current;
    return true;
}

void Restore(const char* name, bool had, const std::string& value) {
    if (had)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}

}  // namespace

ScratchEnvironment::ScratchEnvironment() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "palisar-filter-XXXXXX").string();
    // On failure folder_ stays empty, so Ok reports false, the environment is untouched and the
    // destructor has nothing to restore.
    if (!mkdtemp(pattern.data())) return;  // mkdtemp makes the folder 0700
    folder_ = pattern;
    std::error_code error;
    std::filesystem::create_directories(folder_ / "config", error);
    std::filesystem::create_directories(folder_ / "runtime", error);
    std::filesystem::permissions(folder_ / "runtime", std::filesystem::perms::owner_all, error);
    hadConfigHome_ = Remember("XDG_CONFIG_HOME", oldConfigHome_);
    hadRuntimeDir_ = Remember("XDG_RUNTIME_DIR", oldRuntimeDir_);
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
}

ScratchEnvironment::~ScratchEnvironment() {
    if (folder_.empty()) return;
    Restore("XDG_CONFIG_HOME", hadConfigHome_, oldConfigHome_);
    Restore("XDG_RUNTIME_DIR", hadRuntimeDir_, oldRuntimeDir_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string ScratchEnvironment::WriteFile(const std::string& name,
                                          const std::string& content) const {
    std::string path = PathOf(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

bool ScratchEnvironment::StoreLocation(const std::string& location) const {
    UniqueHKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, config::ConfigKey, KEY_ALL_ACCESS, key.put()) !=
        ERROR_SUCCESS)
        return false;
    // The size of a REG_SZ value counts the terminating null: a location of 10 characters is
    // stored as 11 bytes.
    return RegSetValueExA(key.get(), config::ConfigValueName, REG_SZ,
                          reinterpret_cast<const BYTE*>(location.c_str()),
                          static_cast<DWORD>(location.size() + 1)) == ERROR_SUCCESS;
}

bool ScratchEnvironment::RemoveLocation() const {
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, config::ConfigKey, 0, KEY_SET_VALUE, key.put()) !=
        ERROR_SUCCESS)
        return false;
    return RegDeleteValueA(key.get(), config::ConfigValueName) == ERROR_SUCCESS;
}

}  // namespace filtertest
