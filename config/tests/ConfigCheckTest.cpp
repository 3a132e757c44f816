// palisar-configcheck, run as the main job runs it: its texts on standard output stay as
// they are, and why a document does not load goes to standard error.
#include "testsupport/SettingsFixture.h"

#include "config/DefaultDocument.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

extern char** environ;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class ConfigCheckTest : public testsupport::SettingsFixture {
protected:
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
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char* argv[] = {const_cast<char*>(CONFIGCHECK_PATH), nullptr};
        pid_t pid = 0;
        Outcome outcome;
        if (posix_spawn(&pid, CONFIGCHECK_PATH, &actions, nullptr, argv, environ) == 0) {
            int status = 0;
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
    text.replace(text.find("<Banned/>"), 9, "");
    const std::string path = WriteFile("doc.xml", text);
    StoreLocation(path);
    const Outcome outcome = Run();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err,
              "palisar-configcheck: " + path + ": missing element Palisar/sites/Banned\n");
}

TEST_F(ConfigCheckTest, NoConfiguredDocumentKeepsItsText) {
    const Outcome outcome = Run();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out,
              "No settings document is configured (HKEY_CURRENT_USER\\Software\\Korvane\\Palisar\\"
              "2.0, value \"config\").\n");
}

}  // namespace
