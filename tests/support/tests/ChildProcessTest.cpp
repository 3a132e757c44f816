// Helper processes: output, exit codes, signals and the time bound, through the shell.
#include "testsupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

namespace {

using testsupport::ChildProcess;
using testsupport::RunChild;

TEST(RunChild, CollectsTheOutputAndTheExitCode) {
    const auto result = RunChild("/bin/sh", {"-c", "echo one; echo two; exit 3"});
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.output, "one\ntwo\n");
}

// RunChild closes the child's input, so `read` fails and the fallback prints. The variable arrives
// because the child is spawned with the test's own environment.
TEST(RunChild, SeesTheTestsEnvironmentAndAClosedInput) {
    setenv("PALISAR_SUPPORT_PROBE", "seen", 1);
    const auto result =
        RunChild("/bin/sh", {"-c", "read line || echo no-input; echo $PALISAR_SUPPORT_PROBE"});
    EXPECT_EQ(result.output, "no-input\nseen\n");
}

TEST(RunChild, AChildThatOutlivesTheBoundIsKilledAndNotCountedAsExited) {
    const auto start = std::chrono::steady_clock::now();
    // `exec` turns the shell into the sleep, so the kill hits the process that holds the output
    // pipe. Reading uses up the 300 ms, the wait then finds the child still running, and the
    // destructor kills it.
    const auto result = RunChild("/bin/sh", {"-c", "exec sleep 30"}, 300);
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.exited);
    // Well below the 30 seconds of the sleep, so a child that was waited out instead of killed
    // fails here, while a slow machine still passes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(RunChild, AMissingProgramDoesNotStart) {
    const auto result = RunChild("/nonexistent/palisar-helper", {});
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.exited);
}

TEST(ChildProcess, LineByLineThenExit) {
    ChildProcess child({"/bin/sh", "-c", "echo ready; read line; echo got:$line; exit 5"});
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.ReadLine(5000), "ready");
    // The shell is blocked in `read` until this ends its input; `line` stays empty, hence the bare
    // "got:".
    child.CloseInput();
    EXPECT_EQ(child.ReadLine(5000), "got:");
    EXPECT_EQ(child.WaitForExit(5000), 5);
    EXPECT_TRUE(child.ExitedNormally());
}

TEST(ChildProcess, ASignalledChildReportsTheSignal) {
    ChildProcess child({"/bin/sh", "-c", "echo ready; exec sleep 30"});
    ASSERT_TRUE(child.Started());
    // Waiting for the line makes sure the shell is running before the signal is sent.
    EXPECT_EQ(child.ReadLine(5000), "ready");
    child.Signal(SIGTERM);
    // SIGTERM is 15 on Linux, so the expected code is 143, as a shell would report it.
    EXPECT_EQ(child.WaitForExit(5000), 128 + SIGTERM);
    EXPECT_FALSE(child.ExitedNormally());
}

}  // namespace
