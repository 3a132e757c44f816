// A std::mutex that the thread-safety analysis knows as a capability, and its scoped guard,
// so fields can say GUARDED_BY(mutex) and the compiler checks every access. Not recursive:
// no lock of ours is ever taken twice by one thread.
#pragma once

#include "platform/ThreadAnnotations.h"

#include <mutex>

namespace platform {

class CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() ACQUIRE() { mutex_.lock(); }
    void Unlock() RELEASE() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

// Holds a lock for its scope: any capability with Lock() and Unlock(), so a layer with a
// lock of its own keeps the same guard.
template <class Lockable>
class SCOPED_CAPABILITY ScopedLock {
public:
    explicit ScopedLock(Lockable& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
    ~ScopedLock() RELEASE() { mutex_.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Lockable& mutex_;
};

using MutexLock = ScopedLock<Mutex>;

}  // namespace platform
