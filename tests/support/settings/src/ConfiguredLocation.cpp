/*
 * Writes, reads and deletes the configured location straight through the registry calls, so tests
 * can set up or inspect a document location without the locator. The user functions share one key
 * and value name under HKEY_CURRENT_USER, and each opens the key afresh and holds it only for the
 * call. The machine function writes the same names under HKEY_LOCAL_MACHINE, plus the lock value,
 * while a scope variable is set in the environment.
 */
#include "testsupport/ConfiguredLocation.h"

#include "config/ConfigLocation.h"
#include "platform/Registry.h"

#include <array>
#include <cstdlib>

namespace testsupport {

bool StoreLocation(std::string_view location) {
    UniqueHKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, config::ConfigKey, KEY_ALL_ACCESS, key.put()) !=
        ERROR_SUCCESS)
        return false;
    // The copy supplies the terminating NUL that a string_view need not have. REG_SZ sizes count
    // it, so a 5-character location is stored as 6 bytes.
    const std::string text(location);
    return RegSetValueExA(key.get(), config::ConfigValueName, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

bool RemoveLocation() {
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, config::ConfigKey, 0, KEY_SET_VALUE, key.put()) !=
        ERROR_SUCCESS)
        return false;
    return RegDeleteValueA(key.get(), config::ConfigValueName) == ERROR_SUCCESS;
}

std::optional<StoredLocation> ReadStoredLocation() {
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, config::ConfigKey, 0, KEY_QUERY_VALUE, key.put()) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // A value longer than 4096 bytes fails the query and reads as missing.
    std::array<BYTE, 4096> buffer{};
    DWORD size = buffer.size();
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key.get(), config::ConfigValueName, &type, buffer.data(), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The explicit size keeps the stored NUL and any bytes after it, which a plain C-string copy
    // would drop.
    return StoredLocation{type, std::string(reinterpret_cast<const char*>(buffer.data()), size)};
}

bool LocationKeyExists() {
    UniqueHKey key;
    return RegOpenKeyExA(HKEY_CURRENT_USER, config::ConfigKey, 0, KEY_QUERY_VALUE, key.put()) ==
           ERROR_SUCCESS;
}

// No return stands between setting and unsetting the scope variable, so a failed step only clears
// `ok` and skips the later writes. Settings written before a failure stay.
bool StoreMachineSettings(std::optional<std::string_view> location, std::optional<DWORD> lock) {
    ::setenv("PALISAR_REGISTRY_SCOPE", "machine", 1);
    UniqueHKey key;
    bool ok = RegCreateKeyExA(HKEY_LOCAL_MACHINE, config::ConfigKey, KEY_ALL_ACCESS, key.put()) ==
              ERROR_SUCCESS;
    if (ok && location) {
        const std::string text(*location);
        ok = RegSetValueExA(key.get(), config::ConfigValueName, REG_SZ,
                            reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
    }
    if (ok && lock) {
        ok = RegSetValueExA(key.get(), config::LockConfigValueName, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&*lock), sizeof(DWORD)) == ERROR_SUCCESS;
    }
    ::unsetenv("PALISAR_REGISTRY_SCOPE");
    return ok;
}

}  // namespace testsupport
