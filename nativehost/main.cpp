// palisar-native-host: the native messaging host of the Palisar browser extension. The
// browser starts it; it takes no options of its own (the browser passes the extension's
// origin, or the manifest's path and the extension's id, which it ignores).
#include "nativehost/HostProgram.h"
#include "palisar/StandardOptions.h"

#include <unistd.h>

namespace {

// What a browser may pass besides its arguments: Chromium names its window on some systems.
constexpr palisar::Option kOptions[] = {
    {"--parent-window", "HANDLE", "the calling browser's window (ignored)"},
};

}  // namespace

int main(int argc, char** argv) {
    static constexpr palisar::ProgramInfo kProgram{
        .name = "palisar-native-host",
        .usage = "[ORIGIN | MANIFEST EXTENSION-ID]",
        .text =
            "The native messaging host of the Palisar extension for Chromium and Firefox. The\n"
            "browser starts it and talks to it over standard input and output: it reads the\n"
            "configured settings document, as palisar-browser's filter does, sends the\n"
            "extension what it decides by, and sends the settings again whenever Quillet saves.\n"
            "The arguments the browser passes (the extension's origin, or the manifest's path\n"
            "and the extension's id) are ignored.\n"
            "Exit status: 0 when the browser closed the channel, 1 when the channel broke, 2 for\n"
            "a wrong command line.",
        .options = kOptions,
        .maxArguments = 2};
    palisar::CommandLine line;
    if (const auto status = palisar::ReadCommandLine(argc, argv, kProgram, line)) return *status;
    return nativehost::RunHost(STDIN_FILENO, STDOUT_FILENO);
}
