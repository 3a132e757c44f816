// The filter's critical sections: a small lock the thread-safety analysis knows as a
// capability, with its scoped guard; their one order is declared in LockOrder.h.
//
// Why not std::mutex: a navigation takes the filter lock once, and the lock's own cost is
// a fair share of the whole decision. This one takes and gives back an untaken lock with
// one atomic operation each, inline; only a lock that is taken spins a little and then
// waits on a futex (the classic three-state lock: free, taken, taken with waiters). Not
// recursive: no lock of ours is ever taken twice by one thread.
#pragma once

#include "platform/Mutex.h"
#include "platform/ThreadAnnotations.h"

#include <atomic>

namespace filter {

class CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() ACQUIRE() {
        int expected = kFree;
        if (!state_.compare_exchange_strong(expected, kTaken, std::memory_order_acquire,
                                            std::memory_order_relaxed))
            LockContended();
    }
    void Unlock() RELEASE() {
        if (state_.exchange(kFree, std::memory_order_release) == kWaited) WakeOne();
    }

private:
    static constexpr int kFree = 0;
    static constexpr int kTaken = 1;
    static constexpr int kWaited = 2;  // taken, and someone may wait for it

    void LockContended();
    void WakeOne();

    std::atomic<int> state_{kFree};
};

using MutexLock = platform::ScopedLock<Mutex>;

}  // namespace filter
