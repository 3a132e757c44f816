// The routed calls through the scripted host: what the platform promises about each call,
// checked at the boundary the filter uses.
#include "platform/HostServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/InternetSession.h"
#include "platform/testsupport/ScriptedHostServices.h"

namespace {

using testsupport::ScriptedHostServices;

// The member order matters: installed is destroyed first and puts the previous host back in the
// slot before host itself goes away.
class HostServicesTest : public ::testing::Test {
protected:
    ScriptedHostServices host;
    platform::ScopedHostServices installed{&host};
};

// Scopes nest like a stack. The value found at the start is compared at the end, rather than null,
// so the test does not depend on what was installed before it.
TEST(HostServicesInstall, ScopedInstallRestoresThePrevious) {
    ScriptedHostServices outer;
    ScriptedHostServices inner;
    platform::HostServices* before = platform::GetHostServices();
    {
        platform::ScopedHostServices a(&outer);
        EXPECT_EQ(platform::GetHostServices(), &outer);
        {
            platform::ScopedHostServices b(&inner);
            EXPECT_EQ(platform::GetHostServices(), &inner);
        }
        EXPECT_EQ(platform::GetHostServices(), &outer);
    }
    EXPECT_EQ(platform::GetHostServices(), before);
}

TEST_F(HostServicesTest, InternetSessionComesFromTheHost) {
    IInternetSession* session = nullptr;
    ASSERT_EQ(CoInternetGetSession(0, &session, 0), S_OK);
    EXPECT_EQ(session, static_cast<IInternetSession*>(host.Session()));
    // The call hands out a reference that the caller has to give back.
    session->Release();

    host.SetSessionAvailable(false);
    // Starts from a junk pointer to show that a failing call overwrites it with null.
    session = reinterpret_cast<IInternetSession*>(0x10);
    EXPECT_EQ(CoInternetGetSession(0, &session, 0), E_FAIL);
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(CoInternetGetSession(0, nullptr, 0), E_POINTER);
}

// Covers a queued answer, the default answer with an empty queue, and the defaults filled in
// before the host is reached. The records keep the order of the calls.
TEST_F(HostServicesTest, MessageBoxesAreRecordedAndAnsweredInOrder) {
    HWND owner = host.CreateWindow();
    host.QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxA(owner, "Save changes?", "Quillet", MB_YESNOCANCEL), IDNO);
    // Queue empty: the first button answers.
    EXPECT_EQ(
        MessageBoxA(nullptr, "Config file for Palisar is invalid or not found", "Errro", MB_OK),
        IDOK);
    // The null caption is recorded as "Error", and Retry answers because it is the first button of
    // this box.
    EXPECT_EQ(MessageBoxA(nullptr, "Retry?", nullptr, MB_RETRYCANCEL | MB_ICONERROR), IDRETRY);
    const auto boxes = host.MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].text, "Save changes?");
    EXPECT_EQ(boxes[0].answer, IDNO);
    EXPECT_EQ(boxes[1].caption, "Errro");
    EXPECT_EQ(boxes[1].owner, nullptr);
    EXPECT_EQ(boxes[2].caption, "Error");
    EXPECT_EQ(boxes[2].type & MB_ICONMASK, MB_ICONERROR);
}

// Destroying the window must also take it out of the foreground; otherwise GetForegroundWindow
// would go on returning a dead handle.
TEST_F(HostServicesTest, WindowLivenessFollowsTheTest) {
    HWND w = host.CreateWindow();
    EXPECT_TRUE(IsWindow(w));
    EXPECT_FALSE(IsWindow(nullptr));
    host.SetActiveWindowForTest(w);
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_TRUE(SetForegroundWindow(w));
    EXPECT_EQ(GetForegroundWindow(), w);
    host.DestroyWindow(w);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_FALSE(SetForegroundWindow(w));
}

// Timer callbacks see the identifier and the thread; globals because TIMERPROC has no
// context argument, as on the platform.
std::vector<UINT_PTR> firedIds;
std::thread::id firedOn;
// The second timer that KillSelfAndOthers removes; the test sets it once SetTimer has returned the
// id.
UINT_PTR selfKilling = 0;

void RecordTimer(HWND, UINT msg, UINT_PTR id, DWORD) {
    EXPECT_EQ(msg, WM_TIMER);
    firedIds.push_back(id);
    firedOn = std::this_thread::get_id();
}

// Removes the timer that is firing and one that is still waiting its turn, so the host's timer
// list changes under the loop that walks it.
void KillSelfAndOthers(HWND, UINT, UINT_PTR id, DWORD) {
    firedIds.push_back(id);
    KillTimer(nullptr, id);
    KillTimer(nullptr, selfKilling);
}

// Nothing here waits for the 30 seconds to pass: the test fires the timers by hand through the
// host.
TEST_F(HostServicesTest, ThreadTimersGetFreshIdsAndFireUntilKilled) {
    firedIds.clear();
    const UINT_PTR a = SetTimer(nullptr, 77, 30000, RecordTimer);
    const UINT_PTR b = SetTimer(nullptr, 77, 30000, RecordTimer);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b) << "with no window the requested id is ignored";
    const auto timers = host.Timers();
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_EQ(timers[0].elapseMs, 30000u);
    EXPECT_EQ(timers[0].thread, std::this_thread::get_id());

    EXPECT_TRUE(host.FireTimer(a));
    EXPECT_EQ(firedOn, std::this_thread::get_id());
    EXPECT_TRUE(KillTimer(nullptr, a));
    // A second kill of the same id fails, which shows that the first one really removed the timer.
    EXPECT_FALSE(KillTimer(nullptr, a));
    EXPECT_FALSE(host.FireTimer(a));
    // Only b is left, so one callback runs. With the earlier FireTimer of a, the recorded ids are
    // a, then b.
    EXPECT_EQ(host.FireAllTimers(), 1);
    EXPECT_EQ(firedIds, (std::vector<UINT_PTR>{a, b}));
    EXPECT_EQ(SetTimer(nullptr, 0, 10, nullptr), 0u);
}

// A window timer is found by the pair of window and id. The second SetTimer therefore changes the
// 100 ms timer to 200 ms instead of adding one.
TEST_F(HostServicesTest, WindowTimersAreNamedByWindowAndId) {
    firedIds.clear();
    HWND w = host.CreateWindow();
    EXPECT_NE(SetTimer(w, 5, 100, RecordTimer), 0u);
    EXPECT_NE(SetTimer(w, 5, 200, RecordTimer), 0u);  // replaces
    ASSERT_EQ(host.Timers().size(), 1u);
    EXPECT_EQ(host.Timers()[0].elapseMs, 200u);
    // The same id without a window names a different timer, so the one owned by w survives until
    // the next line.
    EXPECT_FALSE(KillTimer(nullptr, 5));
    EXPECT_TRUE(KillTimer(w, 5));
    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x4), 5, 100, RecordTimer), 0u) << "dead window";
}

TEST_F(HostServicesTest, CallbackMayKillTimersWhileAllAreFiring) {
    firedIds.clear();
    const UINT_PTR first = SetTimer(nullptr, 0, 10, KillSelfAndOthers);
    selfKilling = SetTimer(nullptr, 0, 10, RecordTimer);
    // The first callback kills the second timer before its turn, so the count is 1 and RecordTimer
    // is not called. A host firing from a list made beforehand has to check again that each timer
    // still exists.
    EXPECT_EQ(host.FireAllTimers(), 1);
    EXPECT_EQ(firedIds, std::vector<UINT_PTR>{first});
    EXPECT_TRUE(host.Timers().empty());
}

TEST_F(HostServicesTest, LocalTimeFollowsTheScriptedClockUntilCleared) {
    host.SetLocalTime(8, 59, 30);
    SYSTEMTIME t{};
    GetLocalTime(&t);
    EXPECT_EQ(t.wHour, 8);
    EXPECT_EQ(t.wMinute, 59);
    EXPECT_EQ(t.wSecond, 30);

    host.ClearLocalTime();
    // The minute may turn between the readings, so the result is held against one taken before and
    // one taken after. If the clock goes from 10:59 to 11:00, b is 659 and a is 660, and either is
    // accepted.
    const SYSTEMTIME before = platform::RealLocalTime();
    GetLocalTime(&t);
    const SYSTEMTIME after = platform::RealLocalTime();
    const int b = before.wHour * 60 + before.wMinute;
    const int a = after.wHour * 60 + after.wMinute;
    const int got = t.wHour * 60 + t.wMinute;
    EXPECT_TRUE(got == b || got == a) << "real clock again";
    EXPECT_GE(t.wYear, 2024);
}

}  // namespace
