// palisar-prepare-settings: makes sure a settings document is configured for this user
// before the browser starts with the filter. When no location is recorded yet, the default
// document is saved under the user's data folder ($XDG_DATA_HOME, else ~/.local/share,
// in palisar/Palisar.xml) and its path recorded in HKEY_CURRENT_USER
// "Software\Korvane\Palisar\2.0" value "config", as the locator records a location. A
// recorded location is never replaced, even one that does not load: that is the user's
// choice, and the filter reports it at start.
//
// Exit status: 0 when a location is recorded (before or now), 1 when it could not be.
#include "config/ConfigDocument.h"
#include "config/ConfigLocation.h"
#include "platform/Registry.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string DataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') return std::string(data) + "/palisar";
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') return {};
    return std::string(home) + "/.local/share/palisar";
}

bool RecordLocation(const std::string& path) {
    UniqueHKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, config::ConfigKey, KEY_ALL_ACCESS, key.put()) !=
        ERROR_SUCCESS)
        return false;
    return RegSetValueExA(key.get(), config::ConfigValueName, REG_SZ,
                          reinterpret_cast<const BYTE*>(path.c_str()),
                          static_cast<DWORD>(path.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace

int main() {
    std::string location;
    if (config::ReadConfiguredLocation(location)) {
        config::ConfigDocument document;
        const bool valid = static_cast<bool>(document.LoadConfigured());
        std::printf("Settings document configured: %s%s\n", location.c_str(),
                    valid ? "" : " (it does not load; the browser will say so)");
        return 0;
    }
    std::string folder = DataFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "palisar-prepare-settings: no data folder (HOME unset)\n");
        return 1;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    ::chmod(folder.c_str(), 0700);
    std::string path = folder + "/Palisar.xml";
    if (path.size() > config::kMaxLocationChars) {
        std::fprintf(stderr, "palisar-prepare-settings: %s is too long a location\n", path.c_str());
        return 1;
    }
    config::ConfigDocument document;
    // An existing valid document there is kept (a previous run wrote it); anything else
    // there is replaced by the default.
    if (!document.Load(path)) {
        if (!document.LoadDefault() || !document.Save(path)) {
            std::fprintf(stderr, "palisar-prepare-settings: cannot write %s\n", path.c_str());
            return 1;
        }
        ::chmod(path.c_str(), 0600);
    }
    if (!RecordLocation(path)) {
        std::fprintf(stderr, "palisar-prepare-settings: cannot record the location\n");
        return 1;
    }
    std::printf("Settings document created and configured: %s\n", path.c_str());
    return 0;
}
