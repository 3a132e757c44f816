// regsvr [--machine] [/u] <library>: loads a server library through the platform loader and
// calls its registration export (DllRegisterServer, or DllUnregisterServer with /u). Its
// entries go to the user's registry store, or with --machine to the machine-wide one that
// every user's browser reads (PALISAR_REGISTRY_SCOPE=machine for the library's registry
// calls). Installed as palisar-regsvr; it names itself as it was started.
#include "filter/Exports.h"
#include "palisar/StandardOptions.h"
#include "platform/Module.h"
#include "platform/Registry.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr palisar::Option kOptions[] = {
    {"/u -u /U", "", "unregister: call DllUnregisterServer"},
    {"--machine", "", "for every user of the machine (the machine-wide store; root)"},
};

// The platform's "access denied" as the registration exports return it.
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005);

}  // namespace

int main(int argc, char** argv) {
    const std::string_view name = palisar::ProgramName(argc > 0 ? argv[0] : nullptr, "regsvr");
    const std::string text =
        "Loads a helper-object library (libpalisar.so) and calls its registration export:\n"
        "DllRegisterServer, or DllUnregisterServer with /u. The entries go to the user's\n"
        "registry store (~/.config/palisar/registry/), where that user's palisar-browser finds\n"
        "them; with --machine to the machine-wide store (" +
        platform::MachineRegistryFolders().front() +
        "),\n"
        "where every user's browser finds them, which only root may change.\n"
        "Exit status: 0 on success, 1 when loading or the export fails, 2 for a wrong command\n"
        "line.";
    const palisar::ProgramInfo regsvr{.name = name,
                                      .usage = "[--machine] [/u] LIBRARY",
                                      .text = text,
                                      .options = kOptions,
                                      .minArguments = 1,
                                      .maxArguments = 1};
    palisar::CommandLine line;
    if (const auto status = palisar::ReadCommandLine(argc, argv, regsvr, line)) return *status;
    const bool unregister = line.Has("/u");
    const bool machine = line.Has("--machine");
    const std::string& library = line.arguments.front();
    // The library's own registry code reads the scope from the environment.
    if (machine) ::setenv("PALISAR_REGISTRY_SCOPE", "machine", 1);

    const std::string prefix(name);
    HMODULE module = LoadLibraryA(library.c_str());
    if (!module) {
        std::fprintf(stderr, "%s: cannot load %s: %s\n", prefix.c_str(), library.c_str(),
                     platform::LastModuleError().c_str());
        return 1;
    }
    const char* exportName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const auto entry = platform::GetProcAddressAs<DllRegisterServerFn>(module, exportName);
    if (!entry) {
        std::fprintf(stderr, "%s: %s has no %s\n", prefix.c_str(), library.c_str(), exportName);
        FreeLibrary(module);
        return 1;
    }
    const HRESULT hr = entry();
    FreeLibrary(module);
    if (FAILED(hr)) {
        std::fprintf(stderr, "%s: %s in %s failed: 0x%08X%s\n", prefix.c_str(), exportName,
                     library.c_str(), static_cast<unsigned>(hr),
                     hr == kAccessDenied && machine && ::geteuid() != 0
                         ? " (the machine-wide store is root's: run it as root)"
                         : "");
        return 1;
    }
    std::printf("%s: %s in %s succeeded%s\n", prefix.c_str(), exportName, library.c_str(),
                machine ? " (for every user of the machine)" : "");
    return 0;
}
