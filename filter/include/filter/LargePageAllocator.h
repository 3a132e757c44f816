// An allocator for the site lists' large arrays that asks the system for 2 MiB pages where
// an array is large enough to fill some: a lookup in a list of a million names touches a
// few cache lines spread over tens of megabytes, and with 4 KiB pages each of them would
// also cost a page-table walk. Smaller arrays come from the ordinary heap. Where the system
// gives no large pages the memory is the same, in small pages.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace filter {

inline constexpr std::size_t kLargePage = std::size_t{2} << 20;

template <class T>
struct LargePageAllocator {
    using value_type = T;

    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kLargePage) return static_cast<T*>(::operator new(bytes));
        const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        void* memory = std::aligned_alloc(kLargePage, rounded);
        if (!memory) throw std::bad_alloc();
        // Before the first touch, so the pages are large from the start.
        madvise(memory, rounded, MADV_HUGEPAGE);
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, std::size_t count) noexcept {
        if (count * sizeof(T) < kLargePage)
            ::operator delete(memory);
        else
            std::free(memory);
    }

    template <class U>
    bool operator==(const LargePageAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace filter
