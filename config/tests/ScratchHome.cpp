/*
 * Gives a test its own folder and points the XDG variables there, so registry and runtime files
 * stay out of the user's real ones. SetUp must run before anything looks up those folders, since
 * the helpers write below them.
 */
#include "ScratchHome.h"

#include "config/ConfigLocation.h"
#include "platform/Registry.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

void ScratchHome::SetUp() {
    // mkdtemp replaces the X's in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "palisar-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "config");
    std::filesystem::create_directories(folder_ / "runtime");
    // Runtime folders are expected to be open to their owner only.
    std::filesystem::permissions(folder_ / "runtime", std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
}

void ScratchHome::TearDown() {
    // The error code overload keeps a failed clean-up from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string ScratchHome::WriteFile(const std::string& name, const std::string& content) const {
    const auto path = File(name);
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

void ScratchHome::StoreLocation(const std::string& location) const {
    UniqueHKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, config::ConfigKey, KEY_ALL_ACCESS, key.put()),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key.get(), config::ConfigValueName, REG_SZ,
                             reinterpret_cast<const BYTE*>(location.c_str()),
                             static_cast<DWORD>(location.size() + 1)),
              ERROR_SUCCESS);
}
