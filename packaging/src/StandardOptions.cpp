#include "palisar/StandardOptions.h"

#include <cstdio>
#include <string>

#ifndef PALISAR_PRODUCT_VERSION
#error "PALISAR_PRODUCT_VERSION is set by the build"
#endif

namespace palisar {
namespace {

void Print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

bool Asks(int argc, const char* const* argv, std::initializer_list<std::string_view> options) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) continue;
        const std::string_view argument = argv[i];
        // "--" ends the options: what follows is no option of ours.
        if (argument == "--") return false;
        for (std::string_view option : options) {
            if (argument == option) return true;
        }
    }
    return false;
}

int ShowVersion(std::string_view name) {
    Print(name);
    Print(" (Palisar) ");
    Print(ProductVersion());
    Print("\n");
    std::fflush(stdout);
    return 0;
}

}  // namespace

std::string_view ProductVersion() { return PALISAR_PRODUCT_VERSION; }

std::optional<int> HandleStandardOptions(int argc, const char* const* argv,
                                         const ProgramInfo& program) {
    if (Asks(argc, argv, {"--help", "-h"})) {
        Print("Usage: ");
        Print(program.name);
        if (!program.usage.empty()) {
            Print(" ");
            Print(program.usage);
        }
        Print("\n\n");
        Print(program.text);
        if (!program.text.empty() && program.text.back() != '\n') Print("\n");
        Print("\n  -h, --help     show this help and end\n");
        Print("      --version  show the version and end\n");
        std::fflush(stdout);
        return 0;
    }
    if (Asks(argc, argv, {"--version"})) return ShowVersion(program.name);
    return std::nullopt;
}

std::optional<int> HandleVersionOption(int argc, const char* const* argv, std::string_view name) {
    if (Asks(argc, argv, {"--version"})) return ShowVersion(name);
    return std::nullopt;
}

}  // namespace palisar
