// Helper programs started by tests: one with pipes to its standard input and output for a
// test that talks to it line by line, and a bounded "run it and collect what it printed".
// Both start the program with posix_spawn (safe in a multi-threaded test process) and the
// test's own environment, so the child sees the test's scratch user environment.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// arguments[0] is the program's path (no search of PATH). Killed and reaped on destruction
// if it still runs.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // Next line of output without its line feed; "" on end of output or timeout.
    std::string ReadLine(int timeoutMs);
    // Everything the child writes until it closes its output or the time is up.
    std::string ReadAll(int timeoutMs);
    void CloseInput();
    void Signal(int signal) const;
    // Exit code, 128 + signal when killed, -1 on timeout.
    int WaitForExit(int timeoutMs);
    // After WaitForExit: whether the child ended by exiting (not by a signal).
    bool ExitedNormally() const { return exitedNormally_; }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
    bool reaped_ = false;
    bool exitedNormally_ = false;
};

struct ChildResult {
    bool started = false;
    bool exited = false;  // normally, within the time limit
    int exitCode = -1;
    std::string output;  // standard output
};

// Runs `program` with `arguments` (its standard input closed at once), collects its output
// and waits for it to exit, all within timeoutMs; a child still running then is killed.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     int timeoutMs = 20000);

// True once the thread (task) tid of process pid is asleep in the kernel, seen three times
// in a row; false after the timeout. A waiter that has announced itself is then inside its
// wait.
bool WaitUntilAsleep(int pid, int tid, int timeoutMs);

}  // namespace testsupport
