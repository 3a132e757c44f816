// Every program answers --help and --version and refuses an option it does not take, on a
// machine without a display: no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM, so a
// program that reached for the window system first would abort or end otherwise.
#include "testsupport/ScratchUser.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

// No POSIX header has to declare environ, so it is declared here; RunProgram relies on the null
// pointer that ends the array.
extern char** environ;

namespace {

// A status of -1 means the program was not started or not waited for, which no exit status (0 to
// 255) or signal result can equal. A program that aborts (SIGABRT, 6) gives 134.
struct Outcome {
    int status = -1;  // exit status; 128 + signal when killed
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, so empty text alone does not prove that a
// program ran; the status has to be checked with it.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the program with the test's environment less every way to a display.
Outcome RunProgram(const testsupport::ScratchUser& user, const std::string& program,
                   const std::vector<std::string>& arguments) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM") continue;
        environment.push_back(variable);
    }
    // The pointers are taken only once environment is complete: a later push_back could move the
    // strings and leave these pointers dangling. Both lists need the closing null pointer that
    // posix_spawn expects.
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // Output goes to files rather than pipes, so a program that writes a lot cannot block on a
    // full pipe while this process sits in waitpid.
    const std::string out = user.PathOf("out.txt");
    const std::string err = user.PathOf("err.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With /dev/null as standard input, a program that reads from it meets the end of file at once
    // instead of waiting on a terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // O_TRUNC matters because runs for one user share these two files: without it the tail of a
    // long help text would remain behind the shorter version line of the next run.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Outcome outcome;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid) {
            // Without WUNTRACED, waitpid reports only children that have ended, so one that did
            // not exit was killed by a signal.
            outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read only after the wait, when the program has written all it will.
    outcome.out = ReadWhole(out);
    outcome.err = ReadWhole(err);
    return outcome;
}

struct ProgramRow {
    const char* name;  // as the program names itself
    const char* path;
};
// GoogleTest finds this by argument-dependent lookup and shows the program's name for a failing
// row instead of the raw bytes of the struct.
void PrintTo(const ProgramRow& row, std::ostream* os) { *os << row.name; }

class ProgramOptionsTest : public ::testing::TestWithParam<ProgramRow> {
protected:
    // A fatal failure here keeps the test body from running without a usable scratch user.
    void SetUp() override { ASSERT_TRUE(user_.Ok()); }
    testsupport::ScratchUser user_{"program-options"};
};

TEST_P(ProgramOptionsTest, AnswersHelpAndVersionAndRefusesAnUnknownOptionWithoutADisplay) {
    const ProgramRow& row = GetParam();
    const std::string usage = std::string("Usage: ") + row.name;

    const Outcome help = RunProgram(user_, row.path, {"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with the usage line.
    EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    const Outcome version = RunProgram(user_, row.path, {"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, std::string(row.name) + " (Palisar) 2.0\n");
    EXPECT_EQ(version.err, "");

    const Outcome unknown = RunProgram(user_, row.path, {"--no-such-option"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    // Checked as a prefix: the error line comes first and the usage line straight after it, while
    // further text may follow.
    EXPECT_EQ(unknown.err.rfind(
                  std::string(row.name) + ": unknown option '--no-such-option'\n" + usage, 0),
              0u)
        << unknown.err;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramOptionsTest,
    ::testing::Values(ProgramRow{"palisar-browser", PALISAR_BROWSER_PATH},
                      ProgramRow{"quillet", QUILLET_PATH}, ProgramRow{"tandrel", TANDREL_PATH},
                      ProgramRow{"regsvr", REGSVR_PATH},
                      ProgramRow{"palisar-regsvr", PALISAR_REGSVR_PATH},
                      ProgramRow{"palisar-configcheck", CONFIGCHECK_PATH},
                      ProgramRow{"palisar-prepare-settings", PREPARE_SETTINGS_PATH},
                      ProgramRow{"palisar-setup-user", SETUP_USER_PATH},
                      ProgramRow{"palisar-setup-machine", SETUP_MACHINE_PATH},
                      ProgramRow{"palisar-native-host", NATIVE_HOST_PATH}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so
        // "palisar-native-host" becomes "palisar_native_host".
        std::string name = info.param.name;
        for (char& c : name) {
            if (c == '-') c = '_';
        }
        return name;
    });

// The programs that take no arguments say so rather than open a window on a stray one.
TEST(ProgramArgumentsTest, ProgramsThatTakeNoArgumentsRefuseOne) {
    const testsupport::ScratchUser user("program-options");
    ASSERT_TRUE(user.Ok());
    for (const char* path : {QUILLET_PATH, TANDREL_PATH, CONFIGCHECK_PATH, SETUP_USER_PATH}) {
        const Outcome outcome = RunProgram(user, path, {"settings.xml"});
        EXPECT_EQ(outcome.status, 2) << path;
        // Searched for anywhere in the text, since this loop has only paths and not the program
        // name that the message starts with.
        EXPECT_NE(outcome.err.find("it takes no arguments ('settings.xml' given)"),
                  std::string::npos)
            << path << ": " << outcome.err;
    }
}

}  // namespace
