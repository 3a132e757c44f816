// Counts the calling thread's allocations. A program that links the counter's object
// library replaces every ordinary form of operator new and delete over malloc and free;
// only the calling thread is counted, since the filter's own threads (the reload thread,
// the scripted host) allocate at moments of their own.
#pragma once

#include <cstdint>

namespace testsupport {

std::uint64_t ThreadAllocations();

}  // namespace testsupport
