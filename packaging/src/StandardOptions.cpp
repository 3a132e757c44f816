/*
 * Turns argv into a list of options and plain arguments, or into an exit status when the program
 * should end at once. ReadCommandLine first scans the whole line for help and version, then walks
 * it once from left to right, trying the program's own options, then the window kit's, and taking
 * what is left as an argument or refusing it. Nothing here ends the process: the caller has to
 * return the status it is given. Option names in the result are views into the program's table, so
 * that table must outlive the CommandLine.
 */
#include "palisar/StandardOptions.h"

#include <cstdio>
#include <string>

#ifndef PALISAR_PRODUCT_VERSION
#error "PALISAR_PRODUCT_VERSION is set by the build"
#endif

namespace palisar {
namespace {

// Writes by length, because a string_view need not end in a NUL as printf's %s would require.
void Print(std::FILE* to, std::string_view text) { std::fwrite(text.data(), 1, text.size(), to); }

// The options QGuiApplication and QApplication take out of argv themselves (with one dash
// or two), and whether the next argument is their value.
struct WindowKitOption {
    std::string_view name;
    bool takesValue;
};
// The names stand without dashes, since WindowKitOptionLength strips one or two before it
// compares.
constexpr WindowKitOption kWindowKitOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"session", true},
    {"display", true},         {"geometry", true},
    {"style", true},           {"stylesheet", true},
    {"qmljsdebugger", false},  {"reverse", false},
    {"widgetcount", false},    {"nograb", false},
    {"dograb", false},         {"sync", false},
};

// How many arguments from argv[i] on are one window-kit option; 0 when it is none.
int WindowKitOptionLength(int argc, const char* const* argv, int i) {
    std::string_view argument = argv[i];
    // A lone "-" is too short to be an option, and the test of the size also makes the look at
    // argument[1] below valid.
    if (argument.size() < 2 || argument[0] != '-') return 0;
    argument.remove_prefix(argument[1] == '-' ? 2 : 1);
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    for (const WindowKitOption& option : kWindowKitOptions) {
        if (name != option.name) continue;
        // "-style=NAME" carries its value and is one argument, "-style NAME" is two. When the
        // value is missing at the end of the line the answer is 1, so the caller does not step
        // past argc.
        if (!option.takesValue || equals != std::string_view::npos) return 1;
        return i + 1 < argc ? 2 : 1;
    }
    return 0;
}

// Calls visit(spelling) for each spelling in a blank-separated list; stops at a true answer.
template <typename Visit>
bool AnySpelling(std::string_view names, Visit visit) {
    // For "/u -u" this visits "/u" and then "-u". Spellings are parted by a single blank; two in a
    // row would hand visit an empty spelling.
    while (!names.empty()) {
        const std::size_t blank = names.find(' ');
        if (visit(names.substr(0, blank))) return true;
        // Needed for the loop to end: npos + 1 wraps to 0, so the last spelling would otherwise be
        // visited for ever.
        if (blank == std::string_view::npos) break;
        names.remove_prefix(blank + 1);
    }
    return false;
}

std::string_view FirstSpelling(std::string_view names) { return names.substr(0, names.find(' ')); }

// The option argv names (with "--name=value", the part before '='), or nullptr.
const Option* FindOption(const ProgramInfo& program, std::string_view argument) {
    for (const Option& option : program.options) {
        if (AnySpelling(option.names, [&](std::string_view spelling) {
                if (argument == spelling) return true;
                // The form with "=" counts only for options that take a value, so a switch written
                // "--name=1" is not found. Asking for "=" right after the spelling keeps a longer
                // name that merely starts the same from matching.
                return !option.value.empty() && argument.size() > spelling.size() &&
                       argument.substr(0, spelling.size()) == spelling &&
                       argument[spelling.size()] == '=';
            }))
            return &option;
    }
    return nullptr;
}

// Compares whole arguments and knows nothing of values, so "--help" is also seen where an option's
// value would stand. Because it runs before the real reading, help is shown even if the line holds
// an unknown option.
bool Asks(int argc, const char* const* argv, std::initializer_list<std::string_view> options) {
    for (int i = 1; i < argc; ++i) {
        // A string_view must not be made from a null pointer, so such entries are passed over.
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

void ShowUsageLine(std::FILE* to, const ProgramInfo& program) {
    Print(to, "Usage: ");
    Print(to, program.name);
    if (!program.usage.empty()) {
        Print(to, " ");
        Print(to, program.usage);
    }
    Print(to, "\n");
}

void ShowHelp(const ProgramInfo& program) {
    ShowUsageLine(stdout, program);
    Print(stdout, "\n");
    Print(stdout, program.text);
    if (!program.text.empty() && program.text.back() != '\n') Print(stdout, "\n");
    Print(stdout, "\n");
    for (const Option& option : program.options) {
        std::string spellings;
        // The false answer keeps AnySpelling going through the whole list. "/u -u" is shown as
        // "/u, -u".
        AnySpelling(option.names, [&](std::string_view spelling) {
            if (!spellings.empty()) spellings += ", ";
            spellings += spelling;
            return false;
        });
        if (!option.value.empty()) {
            spellings += ' ';
            spellings += option.value;
        }
        std::string line = "  " + spellings;
        // Help texts start at column 24, in line with the two fixed rows below. A longer entry
        // pushes its text right but keeps two blanks before it: 23 characters are filled up to 25.
        line.resize(std::max<std::size_t>(line.size() + 2, 24), ' ');
        Print(stdout, line);
        Print(stdout, option.help);
        Print(stdout, "\n");
    }
    Print(stdout, "  -h, --help            show this help and end\n");
    Print(stdout, "      --version         show the version and end\n");
    if (program.windowKitOptions) {
        Print(stdout,
              "\nThe window kit's own options (-platform NAME, -style NAME, ...) are Qt's.\n");
    }
    std::fflush(stdout);
}

int ShowVersion(std::string_view name) {
    Print(stdout, name);
    Print(stdout, " (Palisar) ");
    Print(stdout, ProductVersion());
    Print(stdout, "\n");
    std::fflush(stdout);
    return 0;
}

}  // namespace

std::string_view ProductVersion() { return PALISAR_PRODUCT_VERSION; }

// Takes the first spelling only, as that is what ReadCommandLine stores: for an option spelled "/u
// -u", Has("-u") is false even when "-u" was typed.
bool CommandLine::Has(std::string_view name) const {
    for (const auto& [given, value] : options) {
        if (given == name) return true;
    }
    return false;
}

// Runs to the end without stopping, so a later value replaces an earlier one. A switch that was
// given yields an empty string, an option not given yields nullopt.
std::optional<std::string> CommandLine::Value(std::string_view name) const {
    std::optional<std::string> found;
    for (const auto& [given, value] : options) {
        if (given == name) found = value;
    }
    return found;
}

int RefuseCommandLine(const ProgramInfo& program, std::string_view why) {
    Print(stderr, program.name);
    Print(stderr, ": ");
    Print(stderr, why);
    Print(stderr, "\n");
    ShowUsageLine(stderr, program);
    Print(stderr, "Try '");
    Print(stderr, program.name);
    Print(stderr, " --help' for more.\n");
    std::fflush(stderr);
    return 2;
}

std::optional<int> ReadCommandLine(int argc, const char* const* argv, const ProgramInfo& program,
                                   CommandLine& line) {
    // Clears what the caller's object held before, also when help or version ends the call early.
    line = CommandLine{};
    if (Asks(argc, argv, {"--help", "-h"})) {
        ShowHelp(program);
        return 0;
    }
    if (Asks(argc, argv, {"--version"})) return ShowVersion(program.name);

    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) continue;
        const std::string_view argument = argv[i];
        // Only the first "--" is swallowed; a second one is an ordinary argument.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" counts as an argument. Anything longer with a dash in front, such as "-5", is
        // taken for an option unless it follows "--".
        const bool looksLikeOption = argument.size() > 1 && argument[0] == '-';
        if (!optionsEnded) {
            // Asked before the window kit's table, so a program's own option wins over one of the
            // same name there. It does not depend on a leading dash, which is how spellings like
            // "/u" are found.
            if (const Option* option = FindOption(program, argument)) {
                std::string value;
                if (!option->value.empty()) {
                    const std::size_t equals = argument.find('=');
                    if (equals != std::string_view::npos) {
                        // Cuts at the first "=", so "--name=a=b" gives "a=b" and "--name=" gives
                        // an empty value without an error.
                        value = argument.substr(equals + 1);
                    } else if (i + 1 < argc && argv[i + 1] != nullptr) {
                        // Takes the next argument whatever it looks like, even with a dash in
                        // front, and steps over it so that it is not read again.
                        value = argv[++i];
                    } else {
                        return RefuseCommandLine(program, "option '" + std::string(argument) +
                                                              "' needs a value (" +
                                                              std::string(option->value) + ")");
                    }
                }
                line.options.emplace_back(FirstSpelling(option->names), std::move(value));
                continue;
            }
            if (program.windowKitOptions) {
                if (const int length = WindowKitOptionLength(argc, argv, i); length > 0) {
                    // The loop adds one itself, so a pair of two moves i by one here. The option
                    // is not recorded in line.
                    i += length - 1;
                    continue;
                }
            }
            if (looksLikeOption) {
                return RefuseCommandLine(program, "unknown option '" + std::string(argument) + "'");
            }
        }
        // Tested before adding, so line.arguments never grows beyond the maximum and the message
        // can quote the first argument too many.
        if (line.arguments.size() == program.maxArguments) {
            return RefuseCommandLine(
                program, program.maxArguments == 0
                             ? "it takes no arguments ('" + std::string(argument) + "' given)"
                             : "too many arguments ('" + std::string(argument) + "')");
        }
        line.arguments.emplace_back(argument);
    }
    // The number of arguments is known only after the whole line has been read.
    if (line.arguments.size() < program.minArguments) {
        return RefuseCommandLine(program, "missing arguments");
    }
    return std::nullopt;
}

// Gives the fallback for a null or empty path and for one that ends in a slash, as "/usr/bin/"
// leaves no name. The result is a view into path or fallback and lives no longer than they do.
std::string_view ProgramName(const char* path, std::string_view fallback) {
    if (path == nullptr || *path == '\0') return fallback;
    const std::string_view whole = path;
    const std::size_t slash = whole.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
    return name.empty() ? fallback : name;
}

}  // namespace palisar
