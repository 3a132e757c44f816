// regsvr [/u] <library>: loads a server library through the platform loader and calls its
// registration export (DllRegisterServer, or DllUnregisterServer with /u).
#include "filter/Exports.h"
#include "platform/Module.h"
#include "palisar/StandardOptions.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: regsvr [/u] <library>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const palisar::ProgramInfo regsvr{
        "regsvr", "[/u] LIBRARY",
        "Loads a helper-object library (libpalisar.so) and calls its registration export:\n"
        "DllRegisterServer, or DllUnregisterServer with /u (also -u). The entries go to the\n"
        "user's registry store (~/.config/palisar/registry/), where palisar-browser finds them.\n"
        "Exit status: 0 on success, 1 when loading or the export fails, 2 for a wrong command "
        "line."};
    if (const auto status = palisar::HandleStandardOptions(argc, argv, regsvr)) return *status;
    bool unregister = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "/u" || arg == "/U" || arg == "-u") {
            unregister = true;
        } else if (!library) {
            library = argv[i];
        } else {
            return Usage();
        }
    }
    if (!library) return Usage();

    HMODULE module = LoadLibraryA(library);
    if (!module) {
        std::fprintf(stderr, "regsvr: cannot load %s: %s\n", library,
                     platform::LastModuleError().c_str());
        return 1;
    }
    const char* exportName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const auto entry = platform::GetProcAddressAs<DllRegisterServerFn>(module, exportName);
    if (!entry) {
        std::fprintf(stderr, "regsvr: %s has no %s\n", library, exportName);
        FreeLibrary(module);
        return 1;
    }
    const HRESULT hr = entry();
    FreeLibrary(module);
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr: %s in %s failed: 0x%08X\n", exportName, library,
                     static_cast<unsigned>(hr));
        return 1;
    }
    std::printf("regsvr: %s in %s succeeded\n", exportName, library);
    return 0;
}
