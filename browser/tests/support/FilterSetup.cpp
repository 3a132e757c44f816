/*
 * Prepares the real filter for a test by running its own registration and by pointing its registry
 * setting at a saved document. Both functions write to the registry, so PrepareTestProcess has to
 * come first.
 */
#include "FilterSetup.h"

#include "BrowserTestEnvironment.h"
#include "config/ConfigDocument.h"
#include "config/ConfigLocation.h"
#include "platform/Module.h"
#include "platform/Registry.h"

namespace testsupport {

bool RegisterFilterLibrary(const std::string& libraryPath) {
    HMODULE module = LoadLibraryA(libraryPath.c_str());
    if (!module) return false;
    using RegisterProc = HRESULT (*)();
    auto registerServer = platform::GetProcAddressAs<RegisterProc>(module, "DllRegisterServer");
    // The library must stay loaded until this call returns, so it is freed only afterwards,
    // whatever the outcome.
    bool ok = registerServer && SUCCEEDED(registerServer());
    FreeLibrary(module);
    return ok;
}

std::string ConfigureSettings(const std::function<void(config::ConfigDocument&)>& edit) {
    config::ConfigDocument document;
    if (!document.LoadDefault()) return {};
    if (edit) edit(document);
    std::string path = ProcessScratchFolder() + "/Palisar.xml";
    // Saved before the registry is touched, so a failed save leaves the recorded location as it
    // was.
    if (!document.Save(path)) return {};
    UniqueHKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, config::ConfigKey, KEY_ALL_ACCESS, key.put()) !=
        ERROR_SUCCESS)
        return {};
    if (RegSetValueExA(key.get(), config::ConfigValueName, REG_SZ,
                       reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>(path.size() + 1)) != ERROR_SUCCESS)
        return {};
    return path;
}

}  // namespace testsupport
