// The scripted host under the threads the filter uses: quit threads polling IsWindow,
// timers fired on the thread that owns them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/HostServices.h"
#include "platform/testsupport/ScriptedHostServices.h"

namespace {

using testsupport::ScriptedHostServices;

std::atomic<int> timerThreadMatches{0};
// A plain variable: the owner thread writes it before firing, and the test's thread reads it only
// after join.
std::thread::id expectedThread;

void CheckThread(HWND, UINT, UINT_PTR, DWORD) {
    if (std::this_thread::get_id() == expectedThread) ++timerThreadMatches;
}

// Destroys a window on one thread while another keeps asking about it. Run under a thread checker,
// it also exercises the host's locking.
TEST(HostThreads, IsWindowMayBePolledWhileTheWindowGoes) {
    ScriptedHostServices host;
    platform::ScopedHostServices installed(&host);
    HWND w = host.CreateWindow();
    std::atomic<bool> sawGone{false};
    std::thread poller([&] {
        // The deadline makes a host that goes on reporting the window alive fail the test instead
        // of hanging it in join.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!IsWindow(w)) {
                sawGone = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Gives the poller time for some polls while the window still exists; the result does not
    // depend on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    host.DestroyWindow(w);
    poller.join();
    EXPECT_TRUE(sawGone);
}

// The host records the thread that called SetTimer, but FireTimer runs the callback on whichever
// thread calls it.
TEST(HostThreads, TimerRecordsItsThreadAndFiresWhereTheTestSays) {
    ScriptedHostServices host;
    platform::ScopedHostServices installed(&host);
    UINT_PTR id = 0;
    std::thread owner([&] {
        expectedThread = std::this_thread::get_id();
        id = SetTimer(nullptr, 0, 30000, CheckThread);
        EXPECT_TRUE(host.FireTimer(id));
    });
    owner.join();
    ASSERT_EQ(host.Timers().size(), 1u);
    EXPECT_EQ(host.Timers()[0].thread, expectedThread);
    EXPECT_EQ(timerThreadMatches, 1);
    EXPECT_TRUE(host.FireTimer(id));  // from the test's thread now
    // The callback ran again, but on a thread other than expectedThread, so the count stays at 1.
    EXPECT_EQ(timerThreadMatches, 1);
}

}  // namespace
