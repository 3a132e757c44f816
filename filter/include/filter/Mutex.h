// The filter's critical sections are the platform's annotated mutex (platform/Mutex.h);
// their one order is declared in LockOrder.h.
#pragma once

#include "platform/Mutex.h"

namespace filter {

using platform::Mutex;
using platform::MutexLock;

}  // namespace filter
