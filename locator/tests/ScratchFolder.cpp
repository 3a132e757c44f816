/*
 * Gives each test a private folder and points the process's XDG variables at it, so SetUp must run
 * before code that looks those directories up. The document helpers write files under that folder,
 * while the registry helpers open the same key and value directly, so a test can plant a stored
 * value, run code and read back the raw bytes. Checks in helpers that return something use EXPECT,
 * because gtest's ASSERT macros need a void function.
 */
#include "ScratchFolder.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "config/ConfigDocument.h"
#include "config/ConfigLocation.h"
#include "config/DefaultDocument.h"
#include "platform/Registry.h"

void ScratchFolder::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tandrel-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern holds the real folder name only after this
    // call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "config");
    std::filesystem::create_directories(folder_ / "runtime");
    std::filesystem::permissions(folder_ / "config", std::filesystem::perms::owner_all);
    std::filesystem::permissions(folder_ / "runtime", std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
}

void ScratchFolder::TearDown() {
    std::error_code ignored;
    // gtest calls TearDown even after a fatal failure in SetUp; the error_code overload keeps a
    // failed removal from throwing.
    std::filesystem::remove_all(folder_, ignored);
}

std::string ScratchFolder::WriteFile(const std::string& name, const std::string& content) const {
    const auto path = File(name);
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

std::string ScratchFolder::SaveDefaultDocument(const std::string& name) const {
    config::ConfigDocument document;
    std::string path = File(name).string();
    EXPECT_TRUE(document.LoadDefault());
    EXPECT_TRUE(document.Save(path));
    return path;
}

std::string ScratchFolder::DocumentWithoutSelfMode() {
    std::string text(config::DefaultDocumentText());
    // The filter's own schedule comes last, so its mode is the last one in the text.
    const std::string mode = "<mode>0</mode>";
    const std::size_t at = text.rfind(mode);
    EXPECT_NE(at, std::string::npos);
    // erase throws when given npos, so a missing element leaves the text unchanged.
    if (at != std::string::npos) text.erase(at, mode.size());
    return text;
}

std::optional<ScratchFolder::StoredValue> ScratchFolder::ReadConfigValue() {
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, config::ConfigKey, 0, KEY_QUERY_VALUE, key.put()) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::array<BYTE, 4096> buffer{};
    DWORD size = buffer.size();
    DWORD type = REG_NONE;
    // size goes in as the capacity and comes back as the bytes stored; a value over 4096 bytes
    // fails here and yields nullopt.
    if (RegQueryValueExA(key.get(), config::ConfigValueName, &type, buffer.data(), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return StoredValue{type, std::string(reinterpret_cast<const char*>(buffer.data()), size)};
}

bool ScratchFolder::ConfigKeyExists() {
    UniqueHKey key;
    return RegOpenKeyExA(HKEY_CURRENT_USER, config::ConfigKey, 0, KEY_QUERY_VALUE, key.put()) ==
           ERROR_SUCCESS;
}

void ScratchFolder::WriteConfigValue(const std::string& text) {
    UniqueHKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, config::ConfigKey, KEY_ALL_ACCESS, key.put()),
              ERROR_SUCCESS);
    // The size counts the terminating NUL: "abc" is stored as 4 bytes.
    ASSERT_EQ(RegSetValueExA(key.get(), config::ConfigValueName, REG_SZ,
                             reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
}
