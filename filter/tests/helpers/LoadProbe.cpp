// Loads a library through the platform loader and says whether it agreed to load into this
// process. The tests run copies of this program under other names (EXPLORER.EXE,
// iexplore.exe), since the filter decides by the executable's file name.
//   load_probe <library>   exit 0 "loaded", 3 "refused", 2 usage
#include "platform/Module.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: load_probe <library>\n");
        return 2;
    }
    HMODULE module = LoadLibraryA(argv[1]);
    if (!module) {
        std::printf("refused: %s\n", platform::LastModuleError().c_str());
        return 3;
    }
    std::printf("loaded\n");
    FreeLibrary(module);
    return 0;
}
