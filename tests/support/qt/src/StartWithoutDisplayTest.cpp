// A real program of ours, started in a child process on a machine without a usable window
// system, ends with its own exit status for a window that cannot be created instead of
// aborting inside Qt's start-up. Built once per program: PROGRAM_PATH names it and
// PROGRAM_STATUS is the status it must end with; PROGRAM_NAME names its rows.
#include <gtest/gtest.h>

#include "testsupport/ScratchFolder.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// How the fake display treats a connection it took.
enum class Refusal {
    kDrop,  // closes it at once
    // Shuts its reading side at once, so that a request the client writes after that meets
    // a closed pipe (EPIPE, and SIGPIPE unless it is ignored), and closes it a little later,
    // so that a client whose request went in first reads the end instead of waiting.
    kStopReading,
};

// A listening abstract Unix socket that takes connections and refuses to talk on them: an
// X display that answers the connect and then refuses to talk. It takes the first free
// display number from `first` on, so tests running at once do not need distinct ones.
class RefusingDisplay {
public:
    RefusingDisplay(int first, Refusal refusal) {
        for (int number = first; number < first + 100 && !listening_; ++number) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string name =
                std::string(1, '\0') + "/tmp/.X11-unix/X" + std::to_string(number);
            std::memcpy(address.sun_path, name.data(), name.size());
            const auto length =
                static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
            listening_ = fd_ >= 0 &&
                         ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                         ::listen(fd_, 8) == 0;
            if (listening_) number_ = number;
        }
        if (listening_) thread_ = std::thread([this, refusal] { Serve(refusal); });
    }
    ~RefusingDisplay() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool Listening() const { return listening_; }
    int Number() const { return number_; }

private:
    void Serve(Refusal refusal) {
        std::vector<std::pair<int, std::chrono::steady_clock::time_point>> kept;
        while (!stop_) {
            pollfd listener{fd_, POLLIN, 0};
            if (::poll(&listener, 1, 10) > 0) {
                const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0 && refusal == Refusal::kDrop) {
                    ::close(client);
                } else if (client >= 0) {
                    ::shutdown(client, SHUT_RD);
                    kept.emplace_back(client, std::chrono::steady_clock::now() + 200ms);
                }
            }
            const auto now = std::chrono::steady_clock::now();
            std::erase_if(kept, [now](const auto& entry) {
                if (entry.second > now) return false;
                ::close(entry.first);
                return true;
            });
        }
        for (const auto& entry : kept) ::close(entry.first);
    }

    int fd_ = -1;
    int number_ = -1;
    bool listening_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct StartCase {
    const char* name;
    std::map<std::string, std::string> environment;  // on top of a scratch HOME, no display
    std::optional<Refusal> refusingDisplay = {};     // DISPLAY names a RefusingDisplay
    // Which of the display's two moves comes first, its own or the client's first write, is
    // up to the scheduler: a few starts meet both orders.
    int starts = 1;
    friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
};

class StartWithoutDisplayTest : public ::testing::TestWithParam<StartCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.Ok());
        home_ = scratch_.Path();
    }

    // Runs the program with exactly these variables; its wait status, or -1 after a time-out.
    int Run(const std::map<std::string, std::string>& variables) {
        std::vector<std::string> entries;
        for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& entry : entries) envp.push_back(entry.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(PROGRAM_PATH), nullptr};
        pid_t pid = 0;
        if (::posix_spawn(&pid, PROGRAM_PATH, nullptr, nullptr, argv, envp.data()) != 0) return -2;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return status;
    }

    testsupport::ScratchFolder scratch_{"program-nodisplay"};
    fs::path home_;
};

TEST_P(StartWithoutDisplayTest, EndsWithItsStatusForAWindowThatCannotBeCreated) {
    const StartCase& c = GetParam();
    std::map<std::string, std::string> variables = {
        {"HOME", home_.string()},
        {"XDG_CONFIG_HOME", (home_ / "config").string()},
        {"XDG_CONFIG_DIRS", (home_ / "machine").string()},
        {"XDG_DATA_HOME", (home_ / "data").string()},
        {"XDG_RUNTIME_DIR", home_.string()},
        {"PATH", "/usr/bin:/bin"},
    };
    for (const auto& [name, value] : c.environment) variables[name] = value;
    std::unique_ptr<RefusingDisplay> display;
    if (c.refusingDisplay) {
        display = std::make_unique<RefusingDisplay>(4000 + static_cast<int>(::getpid() % 1000),
                                                    *c.refusingDisplay);
        ASSERT_TRUE(display->Listening());
        variables["DISPLAY"] = ":" + std::to_string(display->Number());
    }
    for (int start = 1; start <= c.starts; ++start) {
        const int status = Run(variables);
        ASSERT_TRUE(WIFEXITED(status)) << "start " << start << ": status " << status
                                       << (WIFSIGNALED(status) ? " (killed by a signal)" : "");
        ASSERT_EQ(WEXITSTATUS(status), PROGRAM_STATUS) << "start " << start;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PROGRAM_NAME, StartWithoutDisplayTest,
    ::testing::Values(StartCase{"NoDisplayAtAll", {}},
                      StartCase{"X11Asked", {{"QT_QPA_PLATFORM", "xcb"}}},
                      StartCase{"X11DisplayNobodyServes", {{"DISPLAY", ":4999"}}},
                      StartCase{
                          "WaylandWithoutCompositor",
                          {{"WAYLAND_DISPLAY", "wayland-nowhere"}, {"QT_QPA_PLATFORM", "wayland"}}},
                      StartCase{"X11DisplayThatRefusesToTalk", {}, Refusal::kDrop},
                      StartCase{"X11DisplayThatStopsReading", {}, Refusal::kStopReading, 10}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
