#include "palisar/StandardOptions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace palisar {
namespace {

// Runs `call` with standard output caught; returns what it printed.
template <typename Call>
std::string Printed(Call call) {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    call();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

const ProgramInfo kProgram{"quillet", "", "The settings editor.\n"};

struct OptionCase {
    const char* name;
    std::vector<const char*> arguments;
    std::optional<int> status;
    const char* printedStart;  // "" for nothing
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class StandardOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(StandardOptionsTest, AnswersHelpAndVersionAndLeavesTheRest) {
    const OptionCase& c = GetParam();
    std::vector<const char*> argv = {"quillet"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    std::optional<int> status;
    const std::string out = Printed([&] {
        status = HandleStandardOptions(static_cast<int>(argv.size()), argv.data(), kProgram);
    });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(out.substr(0, std::string(c.printedStart).size()), c.printedStart);
    if (*c.printedStart == '\0') {
        EXPECT_EQ(out, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, StandardOptionsTest,
    ::testing::Values(
        OptionCase{"none", {}, std::nullopt, ""},
        OptionCase{"help", {"--help"}, 0, "Usage: quillet\n\nThe settings editor.\n"},
        OptionCase{"short_help", {"-h"}, 0, "Usage: quillet\n"},
        OptionCase{"version", {"--version"}, 0, "quillet (Palisar) 2.0\n"},
        OptionCase{"help_wins_over_version", {"--version", "--help"}, 0, "Usage: quillet"},
        // Qt's own options and anything else are the program's (and Qt's) matter.
        OptionCase{
            "other_arguments_left_alone", {"-platform", "offscreen", "x.xml"}, std::nullopt, ""},
        OptionCase{"after_double_dash_no_option", {"--", "--help"}, std::nullopt, ""},
        OptionCase{"prefix_is_not_the_option", {"--versions"}, std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StandardOptionsHelpTest, NamesTheUsageAndBothOptions) {
    const ProgramInfo regsvr{"regsvr", "[/u] LIBRARY", "Registers a helper-object library."};
    const char* argv[] = {"regsvr", "--help"};
    const std::string out = Printed([&] { EXPECT_EQ(HandleStandardOptions(2, argv, regsvr), 0); });
    EXPECT_EQ(out.rfind("Usage: regsvr [/u] LIBRARY\n\nRegisters a helper-object library.\n", 0),
              0u)
        << out;
    EXPECT_NE(out.find("--help"), std::string::npos);
    EXPECT_NE(out.find("--version"), std::string::npos);
}

TEST(StandardOptionsHelpTest, VersionOnlyLeavesHelpToTheProgram) {
    const char* help[] = {"palisar-browser", "--help"};
    EXPECT_EQ(
        Printed([&] { EXPECT_EQ(HandleVersionOption(2, help, "palisar-browser"), std::nullopt); }),
        "");
    const char* version[] = {"palisar-browser", "http://x/", "--version"};
    EXPECT_EQ(Printed([&] { EXPECT_EQ(HandleVersionOption(3, version, "palisar-browser"), 0); }),
              "palisar-browser (Palisar) 2.0\n");
    EXPECT_EQ(ProductVersion(), "2.0");
}

}  // namespace
}  // namespace palisar
