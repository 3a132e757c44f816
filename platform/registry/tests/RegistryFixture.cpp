/*
 * Reaches the hives by two ways: the file helpers read and write the stored text directly, while
 * the key and value helpers go through the registry's own calls. So a test can plant a file and
 * see what the calls make of it, or make a call and look at the file it left.
 */
#include "RegistryFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace testsupport {

std::string RegistryFixture::HiveFile(const std::string& hive) const {
    return platform::RegistryFolder() + "/" + hive + ".reg";
}

// A missing file gives an empty string, with no test failure.
std::string RegistryFixture::ReadHiveFile(const std::string& hive) const {
    std::ifstream in(HiveFile(hive), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RegistryFixture::WriteHiveFile(const std::string& hive, const std::string& content) const {
    std::filesystem::create_directories(platform::RegistryFolder());
    // An existing file is emptied and refilled in place, so it keeps its inode; the cache test
    // builds on that.
    std::ofstream out(HiveFile(hive), std::ios::binary | std::ios::trunc);
    out << content;
    ASSERT_TRUE(out.good());
}

UniqueHKey RegistryFixture::CreateKey(const char* path) const {
    UniqueHKey key;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS, key.put()), ERROR_SUCCESS)
        << path;
    return key;
}

void RegistryFixture::SetString(HKEY key, const char* name, const std::string& text) const {
    // The size includes the NUL: "abc" is stored with 4 bytes.
    EXPECT_EQ(RegSetValueExA(key, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
}

void RegistryFixture::SetNumber(HKEY key, const char* name, DWORD number) const {
    EXPECT_EQ(
        RegSetValueExA(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number),
        ERROR_SUCCESS);
}

std::string RegistryFixture::QueryString(HKEY key, const char* name) const {
    DWORD type = REG_NONE;
    // Asks twice: first without a buffer for the size, then for the data.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, name, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    std::vector<BYTE> buffer(size);
    EXPECT_EQ(RegQueryValueExA(key, name, &type, buffer.data(), &size), ERROR_SUCCESS);
    if (size == 0 || buffer[size - 1] != 0) {
        ADD_FAILURE() << "text without its NUL";
        return {};
    }
    return std::string(reinterpret_cast<const char*>(buffer.data()), size - 1);
}

}  // namespace testsupport
