// Clang's thread-safety attributes, so the compiler checks which lock guards which field
// and, where a fixed lock order is declared (the filter's, filter/LockOrder.h), that locks
// are taken in it. g++ knows none of them, so there they expand to nothing; the check runs
// in the tests that compile the annotated layers with clang -Wthread-safety
// -Wthread-safety-beta (cmake/ThreadSafetyCheck.cmake; the beta group is where clang checks
// ACQUIRED_BEFORE / ACQUIRED_AFTER).
#pragma once

#if defined(__clang__)
#define PALISAR_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define PALISAR_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) PALISAR_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY PALISAR_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) PALISAR_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) PALISAR_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) PALISAR_THREAD_ATTRIBUTE(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) PALISAR_THREAD_ATTRIBUTE(acquired_after(__VA_ARGS__))
#define REQUIRES(...) PALISAR_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) PALISAR_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) PALISAR_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define EXCLUDES(...) PALISAR_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define RETURN_CAPABILITY(x) PALISAR_THREAD_ATTRIBUTE(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS PALISAR_THREAD_ATTRIBUTE(no_thread_safety_analysis)
