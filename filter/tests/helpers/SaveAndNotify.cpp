// Plays the settings editor in another process: loads the configured document, bans or
// allows hosts, saves it where it came from and announces the new version.
//   save_and_notify ban <host>...      add hosts to the Banned list (VisualMode, on)
//   save_and_notify allow-only <host>  switch to OnlyAllowedSites with that one host
// Exit 0 when saved and signalled, 1 otherwise.
#include "config/ConfigDocument.h"

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: save_and_notify ban|allow-only <host>...\n");
        return 2;
    }
    config::ConfigDocument document;
    if (!document.LoadConfigured()) {
        std::fprintf(stderr, "save_and_notify: no configured document\n");
        return 1;
    }
    const std::string_view command = argv[1];
    bool ok = true;
    if (command == "ban") {
        ok = document.SetInt("Palisar/general/mode", config::VisualMode) &&
             document.SetBool("Palisar/general/disbanned", true);
        for (int i = 2; i < argc && ok; ++i) ok = document.AddBanned(argv[i]);
    } else if (command == "allow-only") {
        ok = document.SetInt("Palisar/general/mode", config::OnlyAllowedSites) &&
             document.AddAllowed(argv[2]);
    } else {
        return 2;
    }
    if (!ok || !document.SaveAndNotify(document.Location())) {
        std::fprintf(stderr, "save_and_notify: could not edit or save\n");
        return 1;
    }
    return 0;
}
