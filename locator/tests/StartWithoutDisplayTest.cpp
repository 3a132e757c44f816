// The real tandrel, started in a child process on a machine without a usable window
// system, ends with the exit status of a dialog that cannot be created (255) instead of
// aborting inside Qt's start-up.
#include <gtest/gtest.h>

#include "testsupport/ScratchFolder.h"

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
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A listening abstract Unix socket that takes connections and drops them at once: an X
// display that answers the connect and then refuses to talk.
class RefusingDisplay {
public:
    // A failure at any step leaves listening_ false and no thread running, which the caller must
    // check through Listening().
    explicit RefusingDisplay(int number) {
        // Close-on-exec keeps the spawned tandrel from inheriting the listening socket.
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // A leading NUL puts the name in Linux's abstract namespace, so no file appears under
        // /tmp. Every byte up to the given length belongs to such a name, so the length must stop
        // at the last digit: display 4345 gives 1 + 16 + 4 = 21 name bytes.
        const std::string name = std::string(1, '\0') + "/tmp/.X11-unix/X" + std::to_string(number);
        std::memcpy(address.sun_path, name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        listening_ = fd_ >= 0 &&
                     ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                     ::listen(fd_, 8) == 0;
        if (listening_) {
            thread_ = std::thread([this] {
                while (!stop_) {
                    const int client = ::accept(fd_, nullptr, nullptr);
                    if (client >= 0) ::close(client);
                }
            });
        }
    }
    // Order matters: stop_ is set first so the loop ends once shutdown wakes the blocked accept,
    // and fd_ is closed only after the join, so the thread never calls accept on a closed or
    // reused descriptor.
    ~RefusingDisplay() {
        stop_ = true;
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool Listening() const { return listening_; }

private:
    int fd_ = -1;
    bool listening_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct StartCase {
    const char* name;
    std::map<std::string, std::string> environment;  // on top of a scratch HOME, no display
    bool refusingDisplay = false;                    // DISPLAY names a RefusingDisplay
    friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
};

class StartWithoutDisplayTest : public ::testing::TestWithParam<StartCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.Ok());
        home_ = scratch_.Path();
    }

    // Runs tandrel with exactly these variables; its wait status, or -1 after a time-out.
    int Run(const std::map<std::string, std::string>& variables) {
        std::vector<std::string> entries;
        for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
        // The strings are all in place before any pointer is taken, since growing entries could
        // move them and leave envp dangling.
        std::vector<char*> envp;
        for (std::string& entry : entries) envp.push_back(entry.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(TANDREL_PATH), nullptr};
        pid_t pid = 0;
        // Neither -2 here nor -1 after a time-out reads as a normal exit, because on Linux
        // WIFEXITED needs the low seven bits to be zero; the test's assertion on it therefore
        // stops on both.
        if (::posix_spawn(&pid, TANDREL_PATH, nullptr, nullptr, argv, envp.data()) != 0) return -2;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        int status = 0;
        // WNOHANG returns 0 while the child still runs, so this polls every 10 ms for about 60 s;
        // past that the child is killed and reaped, leaving no zombie.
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

    testsupport::ScratchFolder scratch_{"tandrel-nodisplay"};
    fs::path home_;
};

TEST_P(StartWithoutDisplayTest, EndsWithTheStatusOfADialogThatCannotBeCreated) {
    const StartCase& c = GetParam();
    // The child gets this map alone, so a DISPLAY or WAYLAND_DISPLAY of the session running the
    // tests cannot reach it.
    std::map<std::string, std::string> variables = {
        {"HOME", home_.string()},
        {"XDG_CONFIG_HOME", (home_ / "config").string()},
        {"XDG_DATA_HOME", (home_ / "data").string()},
        {"XDG_RUNTIME_DIR", home_.string()},
        {"PATH", "/usr/bin:/bin"},
    };
    for (const auto& [name, value] : c.environment) variables[name] = value;
    // Declared outside the if so that the socket keeps answering until Run has returned.
    std::unique_ptr<RefusingDisplay> display;
    if (c.refusingDisplay) {
        // Deriving the number from the process id, 4000 to 4999, makes a clash between test
        // processes running at once less likely; process 12345 uses display 4345.
        const int number = 4000 + static_cast<int>(::getpid() % 1000);
        display = std::make_unique<RefusingDisplay>(number);
        ASSERT_TRUE(display->Listening());
        variables["DISPLAY"] = ":" + std::to_string(number);
    }
    const int status = Run(variables);
    // WEXITSTATUS is meaningful only after a normal exit, so death by a signal, such as an abort,
    // stops the test here.
    ASSERT_TRUE(WIFEXITED(status))
        << "status " << status << (WIFSIGNALED(status) ? " (killed by a signal)" : "");
    EXPECT_EQ(WEXITSTATUS(status), 255);
}

INSTANTIATE_TEST_SUITE_P(Machines, StartWithoutDisplayTest,
                         ::testing::Values(StartCase{"NoDisplayAtAll", {}},
                                           StartCase{"X11Asked", {{"QT_QPA_PLATFORM", "xcb"}}},
                                           StartCase{"X11DisplayNobodyServes",
                                                     {{"DISPLAY", ":4999"}}},
                                           StartCase{"WaylandWithoutCompositor",
                                                     {{"WAYLAND_DISPLAY", "wayland-nowhere"},
                                                      {"QT_QPA_PLATFORM", "wayland"}}},
                                           StartCase{"X11DisplayThatRefusesToTalk", {}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
