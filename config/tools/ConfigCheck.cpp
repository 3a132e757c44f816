// Reports which settings document is configured for this user and whether it loads and
// validates, the way every program will find it. Why a document does not load goes to
// standard error ("palisar-configcheck: /home/u/Palisar.xml: line 12, column 5: ...").
#include "config/ConfigDocument.h"
#include "config/ConfigLocation.h"
#include "palisar/StandardOptions.h"

#include <cstdio>
#include <string>

// Finds the location first and loads the document second, so that "none configured" and
// "configured but unusable" get different messages, and the second can name the document.
int main(int argc, char** argv) {
    const palisar::ProgramInfo configcheck{
        .name = "palisar-configcheck",
        .usage = "",
        .text =
            "Says which settings document is configured for this user and whether it loads and\n"
            "validates, the way every program finds it: the user's own location, else the\n"
            "machine's (the machine's first when its administrator locked it).\n"
            "It takes no arguments.\n"
            "Exit status: 0 when it is valid, 1 when none is configured or it is not valid, 2 for\n"
            "a command line with arguments."};
    palisar::CommandLine line;
    // A status comes back when the program should end at once with it; without one the run goes
    // on.
    if (const auto status = palisar::ReadCommandLine(argc, argv, configcheck, line)) return *status;
    std::string location;
    config::LocationSource source = config::LocationSource::User;
    if (const platform::Result<void> configured = config::ConfiguredLocation(location, &source);
        !configured) {
        // Having no configured document is an ordinary answer and goes to standard output alone;
        // other failures also give their reason on standard error.
        if (configured.error().Kind() == platform::ErrorKind::NotFound) {
            std::printf(
                "No settings document is configured (HKEY_CURRENT_USER\\%s, value \"%s\").\n",
                config::ConfigKey, config::ConfigValueName);
            return 1;
        }
        // A damaged registry file: which file, which line.
        std::printf("The configured settings document cannot be found: %s.\n",
                    configured.error().Message().c_str());
        // Standard output is buffered when it goes to a file or pipe, and standard error is not.
        // Without the flush, the reason could come out ahead of the line it explains when both go
        // to the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "palisar-configcheck: %s\n", configured.error().Message().c_str());
        return 1;
    }
    config::ConfigDocument document;
    if (const platform::Result<void> loaded = document.LoadConfigured(); !loaded) {
        std::printf("The configured settings document \"%s\" is invalid or not found.\n",
                    location.c_str());
        std::fflush(stdout);
        std::fprintf(stderr, "palisar-configcheck: %s\n", loaded.error().Message().c_str());
        return 1;
    }
    // The user's own location is the usual case and gets no remark.
    const char* whose = source == config::LocationSource::Machine ? " (the machine's)"
                        : source == config::LocationSource::MachineLocked
                            ? " (the machine's, locked by its administrator)"
                            : "";
    // A bool passed to a variadic function is promoted to int, so %d prints it as 0 or 1.
    std::printf("Settings document \"%s\"%s is valid: mode %d, banners %d, popups %d.\n",
                document.Location().c_str(), whose, document.GetInt("Palisar/general/mode"),
                document.GetBool("Palisar/general/banners"),
                document.GetBool("Palisar/general/popup"));
    return 0;
}
