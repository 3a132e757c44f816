// Timers set on a worker thread fire on that thread's event loop; KillTimer from the GUI
// thread stops them.
#include <QThread>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

#include "QtTestApp.h"
#include "platform/qt/QtHostServices.h"

namespace {

// Sets a timer from a worker thread and counts its ticks by the thread they arrive on, then kills
// it from the GUI thread. The counters are atomic because both threads use them.
std::atomic<int> onWorker{0};
std::atomic<int> elsewhere{0};
QThread* worker = nullptr;

void Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (QThread::currentThread() == worker) {
        ++onWorker;
    } else {
        ++elsewhere;
    }
}

TEST(QtTimerThreads, TimerRunsOnTheThreadThatSetIt) {
    testsupport::App();
    platform::qt::QtHostServices host;
    platform::ScopedHostServices installed(&host);
    QThread thread;
    worker = &thread;
    thread.start();
    std::atomic<UINT_PTR> id{0};
    QObject context;
    context.moveToThread(&thread);
    // The context object lives on the worker, so the call is queued to that thread's event loop
    // and SetTimer runs there.
    QMetaObject::invokeMethod(&context, [&id] { id = SetTimer(nullptr, 0, 5, Tick); });
    EXPECT_TRUE(QTest::qWaitFor([] { return onWorker >= 3; }, 5000));
    ASSERT_NE(id.load(), 0u);
    EXPECT_TRUE(KillTimer(nullptr, id));
    const int after = onWorker;
    QTest::qWait(40);
    EXPECT_LE(onWorker - after, 1) << "at most one tick already under way";
    EXPECT_EQ(elsewhere, 0);
    // A QThread must have finished before it is destroyed, so the loop is ended and waited for.
    thread.quit();
    thread.wait();
}

}  // namespace
