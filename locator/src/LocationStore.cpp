#include "locator/LocationStore.h"

#include <string>

#include "config/ConfigDocument.h"
#include "config/ConfigLocation.h"
#include "platform/LogFailure.h"
#include "platform/Registry.h"

namespace locator {

bool CreateConfigKey() {
    UniqueHKey key;
    return RegCreateKeyExA(HKEY_CURRENT_USER, config::ConfigKey, KEY_ALL_ACCESS, key.put()) ==
           ERROR_SUCCESS;
}

bool ReadStoredLocation(std::string& location) {
    return static_cast<bool>(config::UserLocation(location));
}

platform::Result<void> CheckConfigLocation(std::string_view location) {
    config::ConfigDocument document;
    // The load validates too. The log says why as well: the dialog's box may be gone unread.
    platform::Result<void> loaded = document.LoadStored(location);
    if (!loaded) platform::LogFailure("not a settings document", loaded.error());
    return loaded;
}

bool StoreLocation(std::string_view location) {
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, config::ConfigKey, 0, KEY_SET_VALUE, key.put()) !=
        ERROR_SUCCESS) {
        return false;
    }
    const std::string text(location);
    // A write that fails is reported, so the dialog never claims a location it did not keep.
    return RegSetValueExA(key.get(), config::ConfigValueName, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace locator
