// Writes the built-in default settings document to the file named on the command line: the
// package's system document, the settings every user of the machine starts with.
#include "config/ConfigDocument.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argc > 0 ? argv[0] : "write-default-document");
        return 2;
    }
    config::ConfigDocument document;
    if (!document.LoadDefault() || !document.Save(argv[1])) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
