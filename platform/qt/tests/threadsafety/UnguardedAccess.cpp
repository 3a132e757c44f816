// Reaches guarded state without holding its mutex, each function one way; the
// thread-safety check must reject every one of them.
#include "platform/Mutex.h"

#include <map>

namespace platform::qt {

struct GuardedState {
    Mutex mutex;
    int clock GUARDED_BY(mutex) = 0;
    std::map<int, int> timers GUARDED_BY(mutex);
};

int ReadWithoutTheLock(GuardedState& state) { return state.clock; }

void WriteWithoutTheLock(GuardedState& state) { state.timers.clear(); }

void WriteAfterTheLockIsGone(GuardedState& state) {
    { MutexLock lock(state.mutex); }
    state.clock = 1;
}

}  // namespace platform::qt
