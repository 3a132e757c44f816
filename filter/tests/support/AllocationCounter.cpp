/*
 * Replaces the global new and delete with malloc and free and counts each request on the thread
 * that makes it. The count only grows, so a caller measures a stretch of code by subtracting two
 * ThreadAllocations readings taken on the same thread.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local std::uint64_t tAllocations = 0;

void* Allocate(std::size_t size) noexcept {
    ++tAllocations;
    // malloc(0) may return null, which operator new would take for exhausted memory and throw, so
    // an empty request asks for one byte.
    return std::malloc(size ? size : 1);
}
}  // namespace

std::uint64_t testsupport::ThreadAllocations() { return tAllocations; }

// Every ordinary form is replaced, so whatever allocates, the matching release is ours too.
void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
