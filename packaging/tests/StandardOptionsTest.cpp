/*
 * Runs ReadCommandLine inside the test process on made-up argument lists and compares its exit
 * status, its captured output and the options and arguments it read. Two constant program
 * descriptions serve as input, one for a windowed program and one for a tool with options and an
 * argument. Read captures the output of each call, and a table of rows drives most of the checks.
 * Separate tests cover the help listing, repeated options and the lookup of the program name.
 */
#include "palisar/StandardOptions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace palisar {
namespace {

// Each entry holds the spellings separated by blanks, the name of the value (empty for a switch)
// and the help text. An option is reported under its first spelling, so "-u" is read back as "/u".
constexpr Option kOptions[] = {
    {"/u -u", "", "unregister"},
    {"--machine", "", "for the machine"},
    {"--location", "LOCATION", "where it is"},
};

// A program with a window and no arguments, and one with options and one argument.
constexpr ProgramInfo kWindowed{
    .name = "quillet", .usage = "", .text = "The settings editor.\n", .windowKitOptions = true};
// With minimum and maximum both 1, no argument gives "missing arguments" and a second one is named
// in "too many arguments". windowKitOptions is not set, so "-platform" is an unknown option here.
constexpr ProgramInfo kTool{.name = "regsvr",
                            .usage = "[--machine] [/u] LIBRARY",
                            .text = "Registers a library.",
                            .options = kOptions,
                            .minArguments = 1,
                            .maxArguments = 1};

// An empty status means the program goes on and line holds what was read; a number is the exit
// status it should end with.
struct Outcome {
    std::optional<int> status;
    std::string out;
    std::string err;
    CommandLine line;
};

// Calls ReadCommandLine as main would, with the program's name put in front as argv[0]. The name
// comes from a string literal, so its data() ends with a null character.
Outcome Read(const ProgramInfo& program, const std::vector<const char*>& arguments) {
    std::vector<const char*> argv = {program.name.data()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Outcome outcome;
    // Capturing redirects the file descriptors, so text still buffered from earlier has to leave
    // first or it would turn up in this call's output.
    std::fflush(stdout);
    std::fflush(stderr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    outcome.status =
        ReadCommandLine(static_cast<int>(argv.size()), argv.data(), program, outcome.line);
    // What the call printed may still sit in the stdio buffers and must reach the capture before
    // it is read back.
    std::fflush(stdout);
    std::fflush(stderr);
    outcome.out = testing::internal::GetCapturedStdout();
    outcome.err = testing::internal::GetCapturedStderr();
    return outcome;
}

// outStart and errStart are compared as prefixes, so a row may give just the first line of a long
// text. An empty one is stricter: that stream must then have no output at all.
struct CommandLineRow {
    const char* name;
    const ProgramInfo* program;
    std::vector<const char*> arguments;
    std::optional<int> status;
    const char* outStart;  // "" for nothing on standard output
    const char* errStart;  // "" for nothing on standard error
    // What was read when the program goes on: "option=value" for each option, then each
    // argument.
    std::vector<std::string> read;
};
// Names the row in failure messages, where GoogleTest would otherwise print its members as bytes.
void PrintTo(const CommandLineRow& row, std::ostream* os) { *os << row.name; }

class CommandLineTest : public ::testing::TestWithParam<CommandLineRow> {};

TEST_P(CommandLineTest, AnswersRefusesOrReads) {
    const CommandLineRow& row = GetParam();
    const Outcome outcome = Read(*row.program, row.arguments);
    EXPECT_EQ(outcome.status, row.status);
    // Cuts the output to the length of the expected start. Output shorter than that stays whole
    // and fails the comparison, without any out-of-range access.
    EXPECT_EQ(outcome.out.substr(0, std::string(row.outStart).size()), row.outStart) << outcome.out;
    EXPECT_EQ(outcome.err.substr(0, std::string(row.errStart).size()), row.errStart) << outcome.err;
    // An empty start matches any output, so silence needs a check of its own.
    if (*row.outStart == '\0') {
        EXPECT_EQ(outcome.out, "");
    }
    if (*row.errStart == '\0') {
        EXPECT_EQ(outcome.err, "");
    }
    // With a status the program ends there, so what was read up to that point is not compared.
    if (row.status) return;
    std::vector<std::string> read;
    // A switch has an empty value and appears as "--machine=". Options come before arguments in
    // this list, wherever they stood on the command line.
    for (const auto& [name, value] : outcome.line.options)
        read.push_back(std::string(name) + "=" + value);
    read.insert(read.end(), outcome.line.arguments.begin(), outcome.line.arguments.end());
    EXPECT_EQ(read, row.read);
}

// Some rows depend on the order or form of their words. In "value_missing" the option stands last,
// since a word after it would be taken as its value. In "value_after_equals" only the first "="
// separates, so the value keeps its own "a=b". In "window_kit_options" the word "offscreen" must
// go with "-platform", or it would be refused as an argument. In "after_double_dash_an_argument"
// the "--" itself is dropped and "--help" becomes a plain argument.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        CommandLineRow{"none", &kWindowed, {}, std::nullopt, "", "", {}},
        CommandLineRow{"help",
                       &kWindowed,
                       {"--help"},
                       0,
                       "Usage: quillet\n\nThe settings editor.\n\n  -h, --help",
                       "",
                       {}},
        CommandLineRow{"short_help", &kWindowed, {"-h"}, 0, "Usage: quillet\n", "", {}},
        CommandLineRow{"version", &kWindowed, {"--version"}, 0, "quillet (Palisar) 2.0\n", "", {}},
        CommandLineRow{"help_wins_over_version",
                       &kWindowed,
                       {"--version", "--help"},
                       0,
                       "Usage: quillet",
                       "",
                       {}},
        // Help is answered before an unknown option is looked at.
        CommandLineRow{"help_after_an_unknown_option",
                       &kWindowed,
                       {"--bogus", "--help"},
                       0,
                       "Usage: quillet",
                       "",
                       {}},
        CommandLineRow{"unknown_option",
                       &kWindowed,
                       {"--bogus"},
                       2,
                       "",
                       "quillet: unknown option '--bogus'\nUsage: quillet\n"
                       "Try 'quillet --help' for more.\n",
                       {}},
        CommandLineRow{"no_arguments_taken",
                       &kWindowed,
                       {"x.xml"},
                       2,
                       "",
                       "quillet: it takes no arguments ('x.xml' given)\nUsage: quillet\n",
                       {}},
        // Qt's own options stay for QApplication, with their values.
        CommandLineRow{"window_kit_options",
                       &kWindowed,
                       {"-platform", "offscreen", "--style=fusion", "-reverse"},
                       std::nullopt,
                       "",
                       "",
                       {}},
        CommandLineRow{"window_kit_options_only_for_windows",
                       &kTool,
                       {"-platform", "offscreen", "lib.so"},
                       2,
                       "",
                       "regsvr: unknown option '-platform'\n",
                       {}},
        CommandLineRow{"after_double_dash_an_argument",
                       &kTool,
                       {"--", "--help"},
                       std::nullopt,
                       "",
                       "",
                       {"--help"}},
        CommandLineRow{"prefix_is_not_the_option",
                       &kWindowed,
                       {"--versions"},
                       2,
                       "",
                       "quillet: unknown option '--versions'\n",
                       {}},
        CommandLineRow{"options_and_an_argument",
                       &kTool,
                       {"--machine", "/u", "/usr/lib/x.so"},
                       std::nullopt,
                       "",
                       "",
                       {"--machine=", "/u=", "/usr/lib/x.so"}},
        CommandLineRow{
            "second_spelling", &kTool, {"-u", "x.so"}, std::nullopt, "", "", {"/u=", "x.so"}},
        CommandLineRow{"value_after_a_blank",
                       &kTool,
                       {"--location", "/srv/p.xml", "x.so"},
                       std::nullopt,
                       "",
                       "",
                       {"--location=/srv/p.xml", "x.so"}},
        CommandLineRow{"value_after_equals",
                       &kTool,
                       {"--location=http://h/a=b", "x.so"},
                       std::nullopt,
                       "",
                       "",
                       {"--location=http://h/a=b", "x.so"}},
        CommandLineRow{"value_missing",
                       &kTool,
                       {"x.so", "--location"},
                       2,
                       "",
                       "regsvr: option '--location' needs a value (LOCATION)\n"
                       "Usage: regsvr [--machine] [/u] LIBRARY\n",
                       {}},
        CommandLineRow{"switch_with_a_value",
                       &kTool,
                       {"--machine=1", "x.so"},
                       2,
                       "",
                       "regsvr: unknown option '--machine=1'\n",
                       {}},
        CommandLineRow{"too_many_arguments",
                       &kTool,
                       {"a.so", "b.so"},
                       2,
                       "",
                       "regsvr: too many arguments ('b.so')\n",
                       {}},
        CommandLineRow{"too_few_arguments",
                       &kTool,
                       {"--machine"},
                       2,
                       "",
                       "regsvr: missing arguments\nUsage: regsvr [--machine] [/u] LIBRARY\n",
                       {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The text of kTool has no line end of its own, yet one is expected after it; the text of
// kWindowed brings its own and gets no second one.
TEST(CommandLineHelpTest, ListsEveryOptionWithItsSpellingsAndValue) {
    const Outcome outcome = Read(kTool, {"--help"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(
        outcome.out.rfind("Usage: regsvr [--machine] [/u] LIBRARY\n\nRegisters a library.\n", 0),
        0u)
        << outcome.out;
    // The descriptions line up at column 24: "  --location LOCATION" takes 21 characters and three
    // blanks fill the rest. Each line is looked for by itself, so their order is not checked.
    for (const char* line :
         {"  /u, -u                unregister\n", "  --location LOCATION   where it is\n",
          "      --version         show the version and end\n"}) {
        EXPECT_NE(outcome.out.find(line), std::string::npos) << line << outcome.out;
    }
}

// Mixes both ways of giving a value, to show that the later one replaces the earlier whichever
// form it has.
TEST(CommandLineHelpTest, TheLastValueOfAnOptionGivenTwiceCounts) {
    const Outcome outcome = Read(kTool, {"--location", "a", "--location=b", "x.so"});
    // Fatal, because the lookups below mean something only when the program goes on.
    ASSERT_EQ(outcome.status, std::nullopt);
    EXPECT_EQ(outcome.line.Value("--location"), "b");
    EXPECT_TRUE(outcome.line.Has("--location"));
    EXPECT_FALSE(outcome.line.Has("/u"));
    // An option that was not given has no value at all, unlike a given switch, whose value is the
    // empty string.
    EXPECT_EQ(outcome.line.Value("/u"), std::nullopt);
}

// The name is what follows the last slash. The second argument is the fallback for a null path or
// for one that ends in a slash and so leaves nothing.
TEST(CommandLineHelpTest, ProgramNameIsTheFileName) {
    EXPECT_EQ(ProgramName("/usr/bin/palisar-regsvr", "regsvr"), "palisar-regsvr");
    EXPECT_EQ(ProgramName("regsvr", "x"), "regsvr");
    EXPECT_EQ(ProgramName(nullptr, "regsvr"), "regsvr");
    EXPECT_EQ(ProgramName("/usr/bin/", "regsvr"), "regsvr");
    EXPECT_EQ(ProductVersion(), "2.0");
}

}  // namespace
}  // namespace palisar
