/*
 * Gives each test its own runtime folder through XDG_RUNTIME_DIR, and polls /proc so a test can
 * wait for another thread to block.
 */
#include "ScratchRuntime.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

void ScratchRuntime::SetUp() {
    char pattern[] = "/tmp/palisar-event-test-XXXXXX";
    // mkdtemp rewrites the X's in place, so pattern must be a writable array and holds the real
    // path afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    runtime_ = pattern;
    ASSERT_EQ(setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1), 0);
}

void ScratchRuntime::TearDown() {
    std::error_code ignored;
    // The error_code overload doesn't throw on a filesystem error, so a failed removal leaves the
    // test result alone.
    std::filesystem::remove_all(runtime_, ignored);
}

bool WaitUntilAsleep(int pid, int tid, int timeoutMs) {
    std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/stat";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int asleep = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(path);
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The state follows the command name, which is in parentheses.
        auto close = stat.rfind(')');
        bool sleeping =
            close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
        asleep = sleeping ? asleep + 1 : 0;
        if (asleep == 3) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
