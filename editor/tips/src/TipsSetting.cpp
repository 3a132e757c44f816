/*
 * Reads and writes the start-up tip flag straight in the registry, opening the key anew for each
 * call with just the access it needs. A failed read answers yes; a failed write is reported to the
 * caller.
 */
#include "editor/TipsSetting.h"

#include "config/ConfigLocation.h"
#include "platform/Registry.h"

namespace editor {

bool ShowTipsAtStartup() {
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, config::ConfigKey, 0, KEY_QUERY_VALUE, key.put()) !=
        ERROR_SUCCESS) {
        return true;
    }
    // Starting from zero keeps the upper bytes defined when the stored data is shorter than a
    // DWORD.
    DWORD value = 0;
    DWORD size = sizeof value;
    // size passes in the buffer's room, so data longer than four bytes fails the call and gives
    // yes.
    if (RegQueryValueExA(key.get(), kTipsValueName, nullptr, reinterpret_cast<BYTE*>(&value),
                         &size) != ERROR_SUCCESS) {
        return true;
    }
    return value != 0;
}

bool StoreTipsAtStartup(bool show) {
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, config::ConfigKey, 0, KEY_SET_VALUE, key.put()) !=
        ERROR_SUCCESS) {
        return false;
    }
    const DWORD value = show ? 1 : 0;
    return RegSetValueExA(key.get(), kTipsValueName, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
}

}  // namespace editor
