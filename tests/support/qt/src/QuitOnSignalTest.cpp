// A real program of ours, started in a child process (Qt's offscreen platform, a scratch
// user), ends cleanly on SIGTERM and on SIGINT: it goes through its own shutdown and exits
// with 128 plus the signal's number instead of being killed on the spot, and leaves no
// socket file behind. Built once per program: PROGRAM_PATH names it, PROGRAM_NAME names
// its rows, PROGRAM_SERVES_AUTOMATION (0 or 1) starts it with an automation socket to
// serve, whose file must be gone afterwards.
#include <gtest/gtest.h>

#include "platform/RuntimeFolder.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ScratchUserFixture.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kStartMs = 60000;
constexpr int kEndMs = 30000;

// The signals the process catches, from /proc (SigCgt, a hexadecimal mask).
unsigned long long CaughtSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    }
    return 0;
}

bool Catches(pid_t pid, int signal) { return (CaughtSignals(pid) >> (signal - 1) & 1u) != 0; }

struct SignalCase {
    const char* name;
    int signal;
    friend void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }
};

class QuitOnSignalTest : public testsupport::ScratchUserFixture,
                         public ::testing::WithParamInterface<SignalCase> {};

TEST_P(QuitOnSignalTest, EndsThroughItsOwnShutdown) {
    const int signal = GetParam().signal;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<std::string> arguments{PROGRAM_PATH};
    std::string socket;
    if (PROGRAM_SERVES_AUTOMATION) {
        const platform::Result<std::string> folder =
            platform::PrivateRuntimeFolder("palisar-automation");
        ASSERT_TRUE(folder);
        socket = *folder + "/signal-test";
        arguments.insert(arguments.end(), {"--automation", socket});
    }
    testsupport::ChildProcess program(arguments);
    ASSERT_TRUE(program.Started());

    // Up: its handlers are in place and its event loop waits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
    while (!(Catches(program.Pid(), SIGTERM) && Catches(program.Pid(), SIGINT)) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(Catches(program.Pid(), SIGTERM) && Catches(program.Pid(), SIGINT))
        << "SIGTERM and SIGINT would kill it on the spot";
    while (!socket.empty() && !fs::exists(socket) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    if (!socket.empty()) {
        ASSERT_TRUE(fs::exists(socket)) << "never served " << socket;
    }
    ASSERT_TRUE(testsupport::WaitUntilAsleep(program.Pid(), program.Pid(), kStartMs));

    program.Signal(signal);
    const int status = program.WaitForExit(kEndMs);
    EXPECT_TRUE(program.ExitedNormally()) << "killed by the signal, status " << status;
    EXPECT_EQ(status, 128 + signal);
    if (!socket.empty()) {
        EXPECT_FALSE(fs::exists(socket)) << "the socket file stayed behind";
        EXPECT_TRUE(fs::is_empty(fs::path(socket).parent_path()));
    }
}

INSTANTIATE_TEST_SUITE_P(PROGRAM_NAME, QuitOnSignalTest,
                         ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Int", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
