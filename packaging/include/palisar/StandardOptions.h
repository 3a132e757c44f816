// The command line of every Palisar program, read before anything else runs (no display,
// no settings, no registry needed):
//   --help (or -h)   what the program does, its usage and its options on standard output,
//                    exit status 0;
//   --version        "<program> (Palisar) <version>" on standard output, exit status 0;
//   anything else the program does not take (an unknown option, an option without its
//   value, too many or too few arguments): "<program>: <what>", the usage line and where to
//   find help on standard error, exit status 2.
// Help and version are answered wherever they stand, before anything else is looked at.
// "--" ends the options: what follows it is an argument, also "--help". A program with a
// window lets the window kit's own options through (Qt's "-platform NAME", "-style NAME",
// "-reverse", ...), left in argv for QApplication to take.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace palisar {

// The product's version, as the About box shows it ("2.0").
std::string_view ProductVersion();

// One option a program takes.
struct Option {
    std::string_view names;  // its spellings, separated by blanks: "/u -u"; the first is its name
    std::string_view value;  // the name of its value ("SOCKET"); empty for a switch
    std::string_view help;   // one line
};

struct ProgramInfo {
    std::string_view name;   // the program file's name: "quillet"
    std::string_view usage;  // the usage line after the name: "[/u] LIBRARY"; empty for none
    std::string_view text;   // what the program does, its files and its exit statuses
    std::span<const Option> options = {};
    std::size_t minArguments = 0;  // arguments beside the options
    std::size_t maxArguments = 0;
    bool windowKitOptions = false;  // lets the window kit's options through
};

// What the command line asked for.
struct CommandLine {
    // Each option given, by its name (the first of its spellings), with its value ("" for a
    // switch), in the order given.
    std::vector<std::pair<std::string_view, std::string>> options;
    std::vector<std::string> arguments;

    bool Has(std::string_view name) const;
    // The value of the last time the option was given.
    std::optional<std::string> Value(std::string_view name) const;
};

// Reads the command line into `line`. The exit status when the program ends here (help or
// version shown: 0; a command line it does not take: 2), else nullopt.
std::optional<int> ReadCommandLine(int argc, const char* const* argv, const ProgramInfo& program,
                                   CommandLine& line);

// The usage line, the reason and the hint of a refused command line on standard error;
// returns 2. For checks the table of options cannot make (two options that exclude each
// other).
int RefuseCommandLine(const ProgramInfo& program, std::string_view why);

// The file name of a program path ("/usr/bin/palisar-regsvr" -> "palisar-regsvr").
std::string_view ProgramName(const char* path, std::string_view fallback);

}  // namespace palisar
