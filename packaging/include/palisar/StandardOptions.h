// The two options every Palisar program answers, looked for before anything else runs (no
// display, no settings, no registry needed):
//   --help (or -h)   a short description and the usage on standard output, exit status 0;
//   --version        "<program> (Palisar) <version>" on standard output, exit status 0.
// Everything else on the command line is left to the program: the programs that take no
// arguments ignore it, as they always have.
#pragma once

#include <optional>
#include <string_view>

namespace palisar {

// The product's version, as the About box shows it ("2.0").
std::string_view ProductVersion();

struct ProgramInfo {
    std::string_view name;   // the program file's name: "quillet"
    std::string_view usage;  // the usage line after the name: "[/u] LIBRARY", or empty
    std::string_view text;   // what the program does, its files and its exit statuses
};

// The exit status when the command line asked for help or the version (printed), else none.
std::optional<int> HandleStandardOptions(int argc, const char* const* argv,
                                         const ProgramInfo& program);
// Only --version, for a program whose own parser answers --help.
std::optional<int> HandleVersionOption(int argc, const char* const* argv, std::string_view name);

}  // namespace palisar
