// A helper process started with posix_spawn (safe in a multi-threaded test process), with
// pipes to its standard input and output. Killed and reaped on destruction if still running.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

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
    void CloseInput();
    void Signal(int signal) const;
    // Exit code, 128 + signal when killed, -1 on timeout.
    int WaitForExit(int timeoutMs);

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
    bool reaped_ = false;
};
