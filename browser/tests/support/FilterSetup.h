// Test support for running the real filter library inside the browser: registration the
// way `regsvr` does it (the library's own DllRegisterServer), and a settings document
// saved to the scratch folder and recorded as the configured location.
#pragma once

#include <functional>
#include <string>

namespace config {
class ConfigDocument;
}

namespace testsupport {

// Loads the library, calls DllRegisterServer and unloads it again. False on any failure.
bool RegisterFilterLibrary(const std::string& libraryPath);

// Saves the default document, changed by `edit`, to the scratch folder and records it in
// the registry value the filter reads. Returns the path ("" on failure).
std::string ConfigureSettings(const std::function<void(config::ConfigDocument&)>& edit);

}  // namespace testsupport
