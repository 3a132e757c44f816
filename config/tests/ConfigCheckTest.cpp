// palisar-configcheck, run as the main job runs it: its texts on standard output stay as
// they are, and why a document does not load goes to standard error.
#include "testsupport/SettingsFixture.h"

#include "config/DefaultDocument.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>

// POSIX leaves this declaration to the program. Run passes the test's own environment on to the
// child, so what is set here holds there too.
extern char** environ;

namespace {

// What one run left behind. The status stays -1 unless the program exits by itself, so a failed
// start or a death by signal cannot pass for an exit code, which is 0 to 255.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class ConfigCheckTest : public testsupport::SettingsFixture {
protected:
    // A file that cannot be opened reads as an empty string, so a run that never started gives
    // empty texts, not an exception.
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs the program in this test's scratch environment.
    Outcome Run() const {
        const std::string out = File("out.txt").string();
        const std::string err = File("err.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child opens both files in place of its standard streams; O_TRUNC clears what an
        // earlier run in the same folder left.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // posix_spawn wants an array of non-const pointers, closed by a null pointer.
        char* argv[] = {const_cast<char*>(CONFIGCHECK_PATH), nullptr};
        pid_t pid = 0;
        Outcome outcome;
        if (posix_spawn(&pid, CONFIGCHECK_PATH, &actions, nullptr, argv, environ) == 0) {
            int status = 0;
            // The wait must come before the files are read: both texts are complete only once the
            // program has ended.
            if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
                outcome.status = WEXITSTATUS(status);
            }
        }
        posix_spawn_file_actions_destroy(&actions);
        outcome.out = Read("out.txt");
        outcome.err = Read("err.txt");
        return outcome;
    }
};

TEST_F(ConfigCheckTest, AValidDocumentIsReportedOnStandardOutputOnly) {
    const std::string path = WriteFile("doc.xml", std::string(config::DefaultDocumentText()));
    StoreLocation(path);
    const Outcome outcome = Run();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out,
              "Settings document \"" + path + "\" is valid: mode 0, banners 1, popups 1.\n");
    EXPECT_EQ(outcome.err, "");
}

TEST_F(ConfigCheckTest, WhyADocumentDoesNotLoadGoesToStandardError) {
    std::string text(config::DefaultDocumentText());
    text.replace(text.find("</general>"), 10, "");
    const std::string path = WriteFile("doc.xml", text);
    StoreLocation(path);
    const Outcome outcome = Run();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out,
              "The configured settings document \"" + path + "\" is invalid or not found.\n");
    EXPECT_EQ(outcome.err,
              "palisar-configcheck: " + path + ": line 45, column 3: mismatched tag </Palisar>\n");
}

TEST_F(ConfigCheckTest, AMissingElementIsNamed) {
    std::string text(config::DefaultDocumentText());
    // The text is still well-formed, so parsing succeeds and it is the check for required elements
    // that fails.
    text.replace(text.find("<Banned/>"), 9, "");
    const std::string path = WriteFile("doc.xml", text);
    StoreLocation(path);
    const Outcome outcome = Run();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err,
              "palisar-configcheck: " + path + ": missing element Palisar/sites/Banned\n");
}

// Nothing calls StoreLocation here, so the program finds no location to load from.
TEST_F(ConfigCheckTest, NoConfiguredDocumentKeepsItsText) {
    const Outcome outcome = Run();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out,
              "No settings document is configured (HKEY_CURRENT_USER\\Software\\Korvane\\Palisar\\"
              "2.0, value \"config\").\n");
}

// A damaged registry file was reported as "No settings document is configured": now the
// file and the line are named, on both channels.
struct DamageRow {
    // Becomes part of the test's name, where googletest takes only letters, digits and
    // underscores.
    const char* name;
    std::string (*damage)(const std::string& whole);
    // The line the damage is on, counted in the whole file.
    std::size_t (*line)(const std::string& whole);
};

// googletest finds this by the argument's type and prints the name in place of the row's raw
// bytes.
void PrintTo(const DamageRow& row, std::ostream* out) { *out << row.name; }

std::size_t LineOf(const std::string& whole, std::size_t offset) {
    return static_cast<std::size_t>(std::count(whole.data(), whole.data() + offset, '\n')) + 1;
}

class ConfigCheckDamageTest : public ConfigCheckTest,
                              public ::testing::WithParamInterface<DamageRow> {};

TEST_P(ConfigCheckDamageTest, ADamagedRegistryFileIsNamedWithItsLine) {
    StoreLocation(WriteFile("doc.xml", std::string(config::DefaultDocumentText())));
    const std::string hive = platform::RegistryFolder() + "/HKEY_CURRENT_USER.reg";
    std::string whole;
    {
        // Binary mode brings the bytes back unchanged, and the block closes the stream before the
        // file is rewritten.
        std::ifstream in(hive, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The Truncated row searches for this key without checking the result, so its presence is
    // settled first.
    ASSERT_NE(whole.find("\"config\"="), std::string::npos);
    // The temporary stream closes at the end of this statement, so the damaged text is written out
    // before the program starts.
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << GetParam().damage(whole);
    const Outcome outcome = Run();
    // The line is computed from the undamaged text. That works because no row changes the number
    // of line breaks ahead of its damage.
    const std::string cause = "the registry file " + hive + " is damaged (line " +
                              std::to_string(GetParam().line(whole)) + ")";
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "The configured settings document cannot be found: " + cause + ".\n");
    EXPECT_EQ(outcome.err, "palisar-configcheck: " + cause + "\n");
}

// The lambdas capture nothing, so they convert to the function pointers in DamageRow. The first
// line function spells out its return type, since a plain 1 would make it int and the conversion
// would fail.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ConfigCheckDamageTest,
    ::testing::Values(
        DamageRow{"ByteOrderMark", [](const std::string& whole) { return "\xEF\xBB\xBF" + whole; },
                  [](const std::string&) -> std::size_t { return 1; }},
        // Cut inside the quoted location.
        DamageRow{
            "Truncated",
            [](const std::string& whole) {
                // The key with its equals sign is 9 characters, so 12 keeps three of the value:
                // the opening quote and two more.
                return whole.substr(0, whole.find("\"config\"=") + 12);
            },
            [](const std::string& whole) { return LineOf(whole, whole.find("\"config\"=")); }},
        DamageRow{"TrailingGarbage",
                  [](const std::string& whole) { return whole + "\x01garbage\n"; },
                  [](const std::string& whole) { return LineOf(whole, whole.size()); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
