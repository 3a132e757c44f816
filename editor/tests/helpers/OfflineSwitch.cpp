// Test helper: another program of the user switching the shared connected state, as the
// browser's Work Offline does: "offline" or "online" as argv[1]. Exits 0 when written.
#include <cstring>

#include "platform/InternetOption.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const bool offline = std::strcmp(argv[1], "offline") == 0;
    return platform::SetWorkingOffline(offline) ? 0 : 1;
}
