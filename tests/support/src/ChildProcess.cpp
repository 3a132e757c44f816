/*
 * Starts helper programs with their standard input and output on pipes, and bounds each wait for
 * them by a timeout. A ChildProcess spawns in its constructor, hands out output by line or as a
 * whole, and reaps the child in WaitForExit, which records whether it exited by itself. Bytes read
 * past a line wait in `pending_`, which both readers consume first. RunChild strings these steps
 * together under one deadline, and the destructor kills whatever is still running.
 */
#include "testsupport/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as "wait for ever".
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return;
    int in[2];
    int out[2];
    // Close-on-exec keeps the pipe ends out of the child and of other children started meanwhile.
    // The dup2 actions below make copies without that flag, so only standard input and output
    // survive the exec.
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    // posix_spawn finds the end of the arguments by this null pointer. The other entries point
    // into `arguments`, which outlives the call.
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop the child's ends: while it held the write end of the output pipe,
    // reading would never meet the end of the output.
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
}

ChildProcess::~ChildProcess() {
    // A reaped pid may already belong to another process, so it must not be signalled. After the
    // kill, the wait collects the child so that no zombie stays.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        WaitForExit(10000);
    }
    CloseInput();
    if (output_ >= 0) close(output_);
}

// Gives the next line without its newline. An empty result can mean an empty line, the timeout or
// the end of the output; an unfinished line stays in `pending_` for a later call.
std::string ChildProcess::ReadLine(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const auto cut = pending_.find('\n');
        if (cut != std::string::npos) {
            std::string line = pending_.substr(0, cut);
            pending_.erase(0, cut + 1);
            return line;
        }
        const int left = MillisecondsLeft(deadline);
        if (left <= 0 || output_ < 0) return {};
        pollfd entry{output_, POLLIN, 0};
        // Nothing to read yet: the loop works out the time left again and ends there once it is
        // used up.
        if (poll(&entry, 1, left) <= 0) continue;
        char buffer[256];
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got <= 0) return {};
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string ChildProcess::ReadAll(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string all = std::move(pending_);
    pending_.clear();
    char buffer[512];
    while (output_ >= 0) {
        const int left = MillisecondsLeft(deadline);
        if (left <= 0) break;
        pollfd entry{output_, POLLIN, 0};
        if (poll(&entry, 1, left) <= 0) break;
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got <= 0) break;  // the child closed its output
        all.append(buffer, static_cast<std::size_t>(got));
    }
    return all;
}

void ChildProcess::CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

void ChildProcess::Signal(int signal) const {
    if (pid_ > 0 && !reaped_) kill(pid_, signal);
}

// Gives the exit code, 128 plus the signal number for a killed child, or -1 when there is no
// child, the time is up or waitpid fails. The status can be collected once, so a second call after
// success gives -1.
int ChildProcess::WaitForExit(int timeoutMs) {
    if (pid_ <= 0) return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        int status = 0;
        // WNOHANG keeps the call from blocking past the deadline. It comes before the time check,
        // so even a timeout of 0 notices a child that has already ended.
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            exitedNormally_ = WIFEXITED(status);
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
        }
        if (done < 0 || Clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     int timeoutMs) {
    ChildResult result;
    std::vector<std::string> argv;
    argv.reserve(arguments.size() + 1);
    argv.push_back(program);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // One deadline covers both reading and waiting: with 300 ms in all, a read that takes 200
    // leaves about 100 for the exit.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    ChildProcess child(argv);
    if (!child.Started()) return result;
    result.started = true;
    // A child that reads its input meets the end of it at once instead of waiting.
    child.CloseInput();
    result.output = child.ReadAll(MillisecondsLeft(deadline));
    const int code = child.WaitForExit(MillisecondsLeft(deadline));
    // Still running after the time: the destructor kills and reaps it; not "exited".
    if (child.ExitedNormally()) {
        result.exited = true;
        result.exitCode = code;
    }
    return result;
}

// Tells whether a thread has settled into sleep, by polling its state in /proc. A thread that does
// not exist yields empty text, which counts as not asleep, so the call runs to its timeout.
bool WaitUntilAsleep(int pid, int tid, int timeoutMs) {
    const std::string path =
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/stat";
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int asleep = 0;
    while (Clock::now() < deadline) {
        std::ifstream in(path);
        const std::string stat((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        // The state follows the command name, which is in parentheses.
        const auto close = stat.rfind(')');
        const bool sleeping =
            close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
        // Three sleeping samples in a row, 10 ms apart, are needed; one other state starts the
        // count again, so a short pause is less likely to pass for a lasting wait.
        asleep = sleeping ? asleep + 1 : 0;
        if (asleep == 3) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace testsupport
