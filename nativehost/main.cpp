// palisar-native-host: the native messaging host of the Palisar browser extension. The
// browser starts it; it takes no options of its own (the browser passes the extension's
// origin, or the manifest's path and the extension's id, which it ignores).
#include "nativehost/HostProgram.h"
#include "palisar/StandardOptions.h"

#include <unistd.h>

int main(int argc, char** argv) {
    static constexpr palisar::ProgramInfo kProgram{
        "palisar-native-host", "",
        "The native messaging host of the Palisar extension for Chromium and Firefox. The\n"
        "browser starts it and talks to it over standard input and output: it reads the\n"
        "configured settings document, as palisar-browser's filter does, sends the\n"
        "extension what it decides by, and sends the settings again whenever Quillet saves.\n"
        "Exit status: 0 when the browser closed the channel, 1 when the channel broke."};
    if (const auto status = palisar::HandleStandardOptions(argc, argv, kProgram)) return *status;
    return nativehost::RunHost(STDIN_FILENO, STDOUT_FILENO);
}
