// Test support: another process that changes the settings the way the editor does and
// announces it (SaveAndNotify). Usage: palisar_browser_test_notify <document> <banned host>
#include "config/ConfigDocument.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    config::ConfigDocument document;
    if (!document.Load(argv[1]) || !document.AddBanned(argv[2]) ||
        !document.SaveAndNotify(argv[1])) {
        std::fprintf(stderr, "cannot update %s\n", argv[1]);
        return 1;
    }
    return 0;
}
