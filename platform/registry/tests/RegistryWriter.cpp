// Test helper: writes `count` distinct values "w<id>_<n>" = id * 100000 + n into
// HKEY_CURRENT_USER\Software\Shared, one RegSetValueExA each, and exits 0 when all
// succeeded.
#include "platform/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    // Exit code 2 means wrong usage; 1 means that a registry call failed.
    if (argc != 3) {
        std::fprintf(stderr, "usage: registry_writer ID COUNT\n");
        return 2;
    }
    long id = std::strtol(argv[1], nullptr, 10);
    long count = std::strtol(argv[2], nullptr, 10);
    UniqueHKey key;
    LSTATUS status =
        RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Shared", KEY_ALL_ACCESS, key.put());
    if (status != ERROR_SUCCESS) {
        std::fprintf(stderr, "create failed: %d\n", status);
        return 1;
    }
    for (long n = 0; n < count; ++n) {
        std::string name = "w" + std::to_string(id) + "_" + std::to_string(n);
        // With ID 3, n = 7 gives 300007. Data stays distinct between IDs only while n is below
        // 100000; the names differ regardless.
        DWORD data = static_cast<DWORD>(id * 100000 + n);
        status = RegSetValueExA(key.get(), name.c_str(), REG_DWORD,
                                reinterpret_cast<const BYTE*>(&data), sizeof data);
        // Stops at the first failure; values already written stay in place.
        if (status != ERROR_SUCCESS) {
            std::fprintf(stderr, "set %s failed: %d\n", name.c_str(), status);
            return 1;
        }
    }
    return 0;
}
