// Writers in several processes and threads at once: no update is lost and a reader never
// sees a half-written hive.
#include "RegistryFixture.h"

#include <atomic>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using RegistryConcurrencyTest = testsupport::RegistryFixture;

// Four processes with 60 values each make 240 updates of one hive file.
constexpr int kWriters = 4;
constexpr int kValuesEach = 60;

// Starts the writer program with its id and its number of values as text arguments; returns -1
// when it cannot be started.
pid_t SpawnWriter(int id) {
    std::string idText = std::to_string(id);
    std::string countText = std::to_string(kValuesEach);
    char* argv[] = {const_cast<char*>(REGISTRY_WRITER_PATH), idText.data(), countText.data(),
                    nullptr};
    pid_t pid = -1;
    // The call reports an error through its result, with 0 for success, and the argument strings
    // need to live only until it returns.
    if (posix_spawn(&pid, REGISTRY_WRITER_PATH, nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

// Name and data both follow from writer and number: writer 2's value 7 is "w2_7" with data 200007,
// so a value stored under another's name shows up too.
void ExpectEveryValue(HKEY key, int writers, int each) {
    for (int id = 0; id < writers; ++id) {
        for (int n = 0; n < each; ++n) {
            std::string name = "w" + std::to_string(id) + "_" + std::to_string(n);
            DWORD data = 0;
            DWORD size = sizeof data;
            ASSERT_EQ(
                RegQueryValueExA(key, name.c_str(), nullptr, reinterpret_cast<BYTE*>(&data), &size),
                ERROR_SUCCESS)
                << name << " was lost";
            EXPECT_EQ(data, static_cast<DWORD>(id * 100000 + n));
        }
    }
}

TEST_F(RegistryConcurrencyTest, WritersInSeveralProcessesLoseNoUpdate) {
    UniqueHKey key = CreateKey("Software\\Shared");
    // Written before any writer starts and not touched by this test again, so a read that misses
    // it saw an incomplete hive.
    SetString(key.get(), "sentinel", "present");

    std::vector<pid_t> children;
    for (int id = 0; id < kWriters; ++id) {
        pid_t pid = SpawnWriter(id);
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    // Read while they write: every read sees a whole hive.
    int reads = 0;
    int failures = 0;
    std::size_t running = children.size();
    while (running > 0) {
        DWORD size = 0;
        // Without a buffer the call gives only the size, here 8: seven letters and the NUL.
        if (RegQueryValueExA(key.get(), "sentinel", nullptr, nullptr, &size) != ERROR_SUCCESS ||
            size != sizeof("present")) {
            ++failures;
        }
        ++reads;
        // Counted anew in each round; the loop ends once a round finds no child still running.
        running = 0;
        for (pid_t& pid : children) {
            if (pid <= 0) continue;
            int status = 0;
            // WNOHANG returns 0 for a child that still runs, so the reads go on meanwhile.
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == 0) {
                ++running;
                continue;
            }
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            // A child that was waited for is gone; 0 marks it to be skipped in later rounds.
            pid = 0;
        }
    }
    EXPECT_EQ(failures, 0) << "of " << reads << " reads";
    ExpectEveryValue(key.get(), kWriters, kValuesEach);
}

TEST_F(RegistryConcurrencyTest, WritersInSeveralThreadsLoseNoUpdate) {
    UniqueHKey shared = CreateKey("Software\\Shared");
    constexpr int kThreads = 4;
    constexpr int kEach = 30;
    // The threads only count their failures; the test checks the sum after joining them.
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int id = 0; id < kThreads; ++id) {
        // The id is copied, since the loop changes it while threads run; the rest is shared by
        // reference.
        threads.emplace_back([&, id] {
            // Half the threads use their own handle, half the shared one.
            UniqueHKey own;
            // Threads 0 and 2 open a handle, with no more than the right to set values; 1 and 3
            // leave own empty and fall back to the shared one.
            if (id % 2 == 0 && RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0,
                                             KEY_SET_VALUE, own.put()) != ERROR_SUCCESS) {
                ++errors;
                return;
            }
            HKEY key = own ? own.get() : shared.get();
            for (int n = 0; n < kEach; ++n) {
                std::string name = "w" + std::to_string(id) + "_" + std::to_string(n);
                DWORD data = static_cast<DWORD>(id * 100000 + n);
                if (RegSetValueExA(key, name.c_str(), REG_DWORD,
                                   reinterpret_cast<const BYTE*>(&data),
                                   sizeof data) != ERROR_SUCCESS) {
                    ++errors;
                }
            }
        });
    }
    // Joined before the values are checked, so every write has finished.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(errors.load(), 0);
    ExpectEveryValue(shared.get(), kThreads, kEach);
}

}  // namespace
