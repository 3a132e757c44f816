#include "filter/Mutex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace filter {
namespace {

// The futex works on the atomic's own int.
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

// The critical sections are short: a little spinning usually finds the lock given back
// without a trip through the kernel.
constexpr int kSpins = 100;

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

}  // namespace

void Mutex::LockContended() {
    for (int spin = 0; spin < kSpins; ++spin) {
        int expected = kFree;
        if (state_.load(std::memory_order_relaxed) == kFree &&
            state_.compare_exchange_weak(expected, kTaken, std::memory_order_acquire,
                                         std::memory_order_relaxed))
            return;
        Relax();
    }
    // From here on the lock is marked as waited for, so whoever gives it back wakes one
    // waiter; a waiter that is woken marks it again when it takes it.
    while (state_.exchange(kWaited, std::memory_order_acquire) != kFree)
        syscall(SYS_futex, reinterpret_cast<int*>(&state_), FUTEX_WAIT_PRIVATE, kWaited, nullptr,
                nullptr, 0);
}

void Mutex::WakeOne() {
    syscall(SYS_futex, reinterpret_cast<int*>(&state_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace filter
