// palisar-prepare-settings: makes sure a settings document is configured before the
// browser starts with the filter.
//
// For the user who runs it (no options): when the user has recorded no location, the
// default document is saved under the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share, in palisar/Palisar.xml) and its path recorded in HKEY_CURRENT_USER
// "Software\Korvane\Palisar\2.0" value "config", as the locator records a location. A
// recorded location is never replaced, even one that does not load: that is the user's
// choice, and the filter reports it at start. A machine whose administrator set a location
// for every user needs nothing of the user's: the user keeps using the machine's.
//
// For the machine (--machine, run by palisar-setup-machine as root): the machine's values
// under HKEY_LOCAL_MACHINE "Software\Korvane\Palisar\2.0" in the machine-wide registry
// store. --system-document PATH is recorded as the machine's "config" when the machine has
// none yet; --location LOCATION replaces it, after checking that it holds a valid settings
// document; --lock and --unlock set "lockconfig" (1 or 0), which makes the machine's
// location win over the users' own.
//
// Exit status: 0 when a location is recorded (before or now), 1 when it could not be, 2 for
// a wrong command line.
#include "config/ConfigDocument.h"
#include "config/ConfigLocation.h"
#include "palisar/StandardOptions.h"
#include "platform/Registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr palisar::Option kOptions[] = {
    {"--machine", "", "set up the machine's values instead of the user's (root)"},
    {"--system-document", "PATH", "the machine's location when it has none yet"},
    {"--location", "LOCATION", "the machine's location, replacing the one it has"},
    {"--lock", "", "the machine's location wins over the users' own"},
    {"--unlock", "", "every user's own location wins again"},
};

constexpr palisar::ProgramInfo kProgram{
    .name = "palisar-prepare-settings",
    .usage = "[--machine [--system-document PATH] [--location LOCATION] [--lock | --unlock]]",
    .text =
        "Makes sure a settings document is configured before the browser starts with the\n"
        "filter. Without options, for the user who runs it: when neither the user nor the\n"
        "machine has a location, the default document is written to\n"
        "$XDG_DATA_HOME/palisar/Palisar.xml (~/.local/share/palisar/Palisar.xml) and its\n"
        "location recorded (HKEY_CURRENT_USER\\Software\\Korvane\\Palisar\\2.0, \"config\").\n"
        "With --machine, the machine's values in the machine-wide registry store\n"
        "(HKEY_LOCAL_MACHINE\\Software\\Korvane\\Palisar\\2.0, \"config\" and \"lockconfig\").\n"
        "palisar-setup-user and palisar-setup-machine run it.\n"
        "\n"
        "Exit status: 0 when a location is recorded, 1 when it could not be, 2 for a wrong\n"
        "command line.",
    .options = kOptions,
};

std::string DataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') return std::string(data) + "/palisar";
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') return {};
    return std::string(home) + "/.local/share/palisar";
}

bool SetText(HKEY root, const char* name, const std::string& text) {
    UniqueHKey key;
    if (RegCreateKeyExA(root, config::ConfigKey, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS)
        return false;
    return RegSetValueExA(key.get(), name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

bool SetNumber(HKEY root, const char* name, DWORD number) {
    UniqueHKey key;
    if (RegCreateKeyExA(root, config::ConfigKey, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS)
        return false;
    return RegSetValueExA(key.get(), name, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                          sizeof number) == ERROR_SUCCESS;
}

// The machine's own "config", read in the machine scope (so a user's store plays no part).
bool MachineLocation(std::string& location) {
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, config::ConfigKey, 0, KEY_QUERY_VALUE, key.put()) !=
        ERROR_SUCCESS)
        return false;
    char buffer[config::kLocationBufferBytes] = {};
    DWORD size = sizeof buffer;
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key.get(), config::ConfigValueName, &type, reinterpret_cast<BYTE*>(buffer),
                         &size) != ERROR_SUCCESS)
        return false;
    location.assign(buffer, strnlen(buffer, size));
    return !location.empty();
}

int PrepareMachine(const palisar::CommandLine& line) {
    if (line.Has("--lock") && line.Has("--unlock")) {
        return palisar::RefuseCommandLine(kProgram, "--lock and --unlock exclude each other");
    }
    // Every registry call below reads and writes the machine's store alone.
    ::setenv("PALISAR_REGISTRY_SCOPE", "machine", 1);
    const std::string store = platform::MachineRegistryFolders().front();
    const auto refused = [&](const char* what) {
        std::fprintf(stderr, "palisar-prepare-settings: cannot record %s in %s%s\n", what,
                     store.c_str(), ::geteuid() == 0 ? "" : " (run it as root)");
        return 1;
    };
    if (const auto location = line.Value("--location")) {
        if (location->empty() || location->size() > config::kMaxLocationChars) {
            std::fprintf(stderr, "palisar-prepare-settings: a location has 1 to %u characters\n",
                         config::kMaxLocationChars);
            return 1;
        }
        config::ConfigDocument document;
        if (const platform::Result<void> loaded = document.Load(*location); !loaded) {
            std::fprintf(stderr, "palisar-prepare-settings: %s is no valid settings document: %s\n",
                         location->c_str(), loaded.error().Message().c_str());
            return 1;
        }
        if (!SetText(HKEY_LOCAL_MACHINE, config::ConfigValueName, *location))
            return refused("the location");
        std::printf("The machine's settings document: %s\n", location->c_str());
    } else if (std::string recorded; MachineLocation(recorded)) {
        std::printf("The machine's settings document: %s\n", recorded.c_str());
    } else if (const auto system = line.Value("--system-document")) {
        if (!SetText(HKEY_LOCAL_MACHINE, config::ConfigValueName, *system))
            return refused("the location");
        std::printf("The machine's settings document: %s\n", system->c_str());
    } else {
        std::fprintf(stderr,
                     "palisar-prepare-settings: the machine has no settings document; "
                     "give --location or --system-document\n");
        return 1;
    }
    if (line.Has("--lock") || line.Has("--unlock")) {
        const bool lock = line.Has("--lock");
        if (!SetNumber(HKEY_LOCAL_MACHINE, config::LockConfigValueName, lock ? 1 : 0))
            return refused("the lock");
        std::printf(lock ? "Every user uses it (locked).\n"
                         : "Users who recorded their own location use theirs (unlocked).\n");
    }
    return 0;
}

int PrepareUser() {
    std::string location;
    config::LocationSource source = config::LocationSource::User;
    if (config::ConfiguredLocation(location, &source)) {
        config::ConfigDocument document;
        const bool valid = static_cast<bool>(document.LoadConfigured());
        std::printf("Settings document configured%s: %s%s\n",
                    source == config::LocationSource::User ? "" : " for every user of the machine",
                    location.c_str(), valid ? "" : " (it does not load; the browser will say so)");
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
    if (!SetText(HKEY_CURRENT_USER, config::ConfigValueName, path)) {
        std::fprintf(stderr, "palisar-prepare-settings: cannot record the location\n");
        return 1;
    }
    std::printf("Settings document created and configured: %s\n", path.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    palisar::CommandLine line;
    if (const auto status = palisar::ReadCommandLine(argc, argv, kProgram, line)) return *status;
    const bool machine = line.Has("--machine");
    if (!machine && !line.options.empty()) {
        return palisar::RefuseCommandLine(kProgram, "these options need --machine");
    }
    return machine ? PrepareMachine(line) : PrepareUser();
}
