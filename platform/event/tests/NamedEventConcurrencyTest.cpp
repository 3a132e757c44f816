// Named events across threads and processes: one Set wakes every waiter of that moment,
// liveness follows the holders, and a killed waiter leaves the event usable.
#include "platform/NamedEvent.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ScratchUserFixture.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using platform::NamedEvent;
using Result = NamedEvent::WaitResult;
using NamedEventConcurrencyTest = testsupport::ScratchUserFixture;

// The tests pass this name to the helper processes as well as to their own calls, so every side
// opens the same event.
constexpr const char* kName = "REREAD_PALISAR_CONFIG";
constexpr int kLong = 20000;  // ms; a bound for anything that should happen at once

// Starts a helper that waits for up to kLong and returns once it is seen asleep. "ready" alone is
// not enough, because the helper prints it before it calls WaitFor; a Set made in that gap would
// not test the waking of a sleeping waiter.
std::unique_ptr<testsupport::ChildProcess> StartWaiter(bool reset) {
    std::vector<std::string> arguments{EVENT_HELPER_PATH, "wait", kName, std::to_string(kLong)};
    if (reset) arguments.emplace_back("reset");
    auto child = std::make_unique<testsupport::ChildProcess>(arguments);
    EXPECT_TRUE(child->Started());
    EXPECT_EQ(child->ReadLine(kLong), "ready");
    // The main thread's id equals the process id on Linux, so the pid serves as both the process
    // and the thread to look at.
    EXPECT_TRUE(testsupport::WaitUntilAsleep(child->Pid(), child->Pid(), kLong))
        << "waiter never slept";
    return child;
}

TEST_F(NamedEventConcurrencyTest, HolderInAnotherProcessKeepsTheEventOpenForSetting) {
    // With no holder yet there is nothing to open, so the success further down must come from the
    // helper's hold.
    EXPECT_EQ(NamedEvent::OpenForSetting(kName), nullptr);
    testsupport::ChildProcess holder({EVENT_HELPER_PATH, "hold", kName});
    ASSERT_EQ(holder.ReadLine(kLong), "ready");

    auto setter = NamedEvent::OpenForSetting(kName);
    ASSERT_NE(setter, nullptr);
    ASSERT_TRUE(setter->Set());
    // Closed before the event is opened again, so only the helper's handle can have carried the
    // set state across.
    setter.reset();
    auto opened = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->WaitFor(0ms), Result::Signalled) << "opened, not created afresh";
    // This handle would itself keep the event alive and spoil the last check, so it has to go
    // before the helper ends.
    opened.reset();

    // End of input makes the helper's read return 0, which ends its loop and lets it exit with 0.
    holder.CloseInput();
    EXPECT_EQ(holder.WaitForExit(kLong), 0);
    EXPECT_EQ(NamedEvent::OpenForSetting(kName), nullptr) << "its only holder has ended";
}

TEST_F(NamedEventConcurrencyTest, OneSetWakesWaitersInTwoProcessesEvenWhenOneResetsFirst) {
    auto resetter = StartWaiter(true);
    auto late = StartWaiter(false);
    // The late waiter cannot run until the resetter has woken and reset the event.
    late->Signal(SIGSTOP);
    {
        auto setter = NamedEvent::OpenForSetting(kName);
        ASSERT_NE(setter, nullptr);
        ASSERT_TRUE(setter->Set());
    }
    // The helper resets before it prints this word, so once the line is read the reset has been
    // done.
    EXPECT_EQ(resetter->ReadLine(kLong), "signalled");
    EXPECT_EQ(resetter->WaitForExit(kLong), 0);
    {
        auto probe = NamedEvent::CreateOrOpen(kName);
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->WaitFor(0ms), Result::TimedOut) << "the event was reset";
    }
    // The state is non-signalled by now, so the late waiter must notice that a Set came during its
    // wait. One that looked only at the current state would sleep on and print "timeout".
    late->Signal(SIGCONT);
    EXPECT_EQ(late->ReadLine(kLong), "signalled");
    EXPECT_EQ(late->WaitForExit(kLong), 0);
}

TEST_F(NamedEventConcurrencyTest, OneSetWakesEveryWaitingThread) {
    auto event = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(event, nullptr);
    constexpr int kThreads = 3;
    std::atomic<int> woken{0};
    // Zero means that the thread has not stored its id yet.
    std::atomic<int> tids[kThreads] = {};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Each thread has its own handle but the first, which shares the test's.
            std::unique_ptr<NamedEvent> own = i == 0 ? nullptr : NamedEvent::CreateOrOpen(kName);
            NamedEvent* handle = own ? own.get() : event.get();
            tids[i] = static_cast<int>(syscall(SYS_gettid));
            // The longest timeout must mean "forever", not overflow into "already passed".
            auto timeout =
                i == 1 ? std::chrono::milliseconds::max() : std::chrono::milliseconds(kLong);
            if (handle->WaitFor(timeout) == Result::Signalled) {
                ++woken;
                // Whoever wakes first may clear the state before the others have looked, so a
                // count of 3 needs each waiter to notice the Set itself.
                handle->Reset();  // as the reload thread does, racing the others
            }
        });
    }
    // One deadline covers the start of all the threads, so a thread that never stores its id
    // cannot hang the loops below.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLong);
    for (auto& tid : tids) {
        while (tid.load() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(testsupport::WaitUntilAsleep(getpid(), tid.load(), kLong));
    }
    ASSERT_TRUE(event->Set());
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(woken.load(), kThreads);
}

TEST_F(NamedEventConcurrencyTest, KilledWaiterLeavesTheEventUsable) {
    auto event = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(event, nullptr);
    auto victim = StartWaiter(false);
    victim->Signal(SIGKILL);
    // Death by a signal is reported as 128 plus its number: 128 + 9 = 137 for SIGKILL.
    EXPECT_EQ(victim->WaitForExit(kLong), 128 + SIGKILL);

    ASSERT_TRUE(event->Set());
    EXPECT_EQ(event->WaitFor(0ms), Result::Signalled);
    // Back to non-signalled, since the next waiter must be seen sleeping and would return at once
    // from a set event.
    ASSERT_TRUE(event->Reset());
    EXPECT_EQ(event->WaitFor(0ms), Result::TimedOut);

    auto survivor = StartWaiter(false);
    auto setter = NamedEvent::OpenForSetting(kName);
    ASSERT_NE(setter, nullptr);
    ASSERT_TRUE(setter->Set());
    EXPECT_EQ(survivor->ReadLine(kLong), "signalled");
    EXPECT_EQ(survivor->WaitForExit(kLong), 0);
}

TEST_F(NamedEventConcurrencyTest, KilledLastHolderTakesTheEventWithIt) {
    testsupport::ChildProcess holder({EVENT_HELPER_PATH, "hold", kName});
    ASSERT_EQ(holder.ReadLine(kLong), "ready");
    {
        auto setter = NamedEvent::OpenForSetting(kName);
        ASSERT_NE(setter, nullptr);
        // Left set on purpose: if the old state outlived its holder, the last check would see
        // Signalled instead of TimedOut.
        ASSERT_TRUE(setter->Set());
    }
    // SIGKILL gives the helper no chance to close its handle, so the end of its hold must show
    // without its help.
    holder.Signal(SIGKILL);
    EXPECT_EQ(holder.WaitForExit(kLong), 128 + SIGKILL);
    EXPECT_EQ(NamedEvent::OpenForSetting(kName), nullptr);
    auto fresh = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->WaitFor(0ms), Result::TimedOut) << "made afresh, non-signalled";
}

}  // namespace
