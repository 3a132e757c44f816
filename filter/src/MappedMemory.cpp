/*
 * Owns one private anonymous memory mapping that can grow, shrink and change hands. data_ and
 * size_ move together: both describe the live mapping, or they are null and zero. Sizes are kept
 * in whole small pages, while a block of at least kLargePage is first mapped on a large-page
 * boundary and offered to the kernel for huge pages. Failed mappings surface as std::bad_alloc;
 * failed advice is ignored.
 */
#include "filter/MappedMemory.h"

#include "filter/LargePageAllocator.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <utility>

namespace filter {
namespace {

std::size_t PageSize() {
    static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// Works for a non-zero unit that need not be a power of two: 5000 bytes in units of 4096 give 9095
// / 4096 * 4096 = 8192.
std::size_t RoundUp(std::size_t bytes, std::size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

// Large pages for the whole range where it holds some; the rest stays in small pages.
void AdviseLargePages(char* data, std::size_t size) {
    if (size >= kLargePage) madvise(data, size, MADV_HUGEPAGE);
}

}  // namespace

MappedMemory::MappedMemory(std::size_t bytes) {
    if (bytes == 0) return;
    if (bytes < kLargePage) {
        size_ = RoundUp(bytes, PageSize());
        void* memory =
            mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
        data_ = static_cast<char*>(memory);
        return;
    }
    // Mapped with room to spare, then trimmed to a range that starts on a large page. The
    // end is not rounded up: a last part shorter than a large page takes small pages, and
    // only what is used becomes resident.
    size_ = RoundUp(bytes, PageSize());
    // Aligning skips fewer than kLargePage bytes, so size_ bytes still fit behind the aligned
    // start.
    const std::size_t mapped = size_ + kLargePage;
    void* memory =
        mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    char* start = static_cast<char*>(memory);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    char* aligned = start + (RoundUp(address, kLargePage) - address);
    if (aligned != start) munmap(start, static_cast<std::size_t>(aligned - start));
    char* end = aligned + size_;
    const std::size_t tail = static_cast<std::size_t>(start + mapped - end);
    if (tail != 0) munmap(end, tail);
    data_ = aligned;
    AdviseLargePages(data_, size_);
}

MappedMemory::~MappedMemory() { Release(); }

MappedMemory::MappedMemory(MappedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedMemory& MappedMemory::operator=(MappedMemory&& other) noexcept {
    // Without this check a self-move would unmap the block and lose its contents.
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void MappedMemory::Grow(std::size_t bytes) {
    if (bytes <= size_) return;
    if (!data_) {
        *this = MappedMemory(bytes);
        return;
    }
    const std::size_t size = RoundUp(bytes, PageSize());
    // The kernel may move the block, so pointers into it do not survive a Grow; the contents do.
    // On failure data_ and size_ still describe the old mapping.
    void* memory = mremap(data_, size_, size, MREMAP_MAYMOVE);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<char*>(memory);
    size_ = size;
    AdviseLargePages(data_, size_);
}

void MappedMemory::Shrink(std::size_t bytes) {
    // Bytes that share the last kept page stay: with 4096-byte pages, 12288 cut to 5000 keeps
    // 8192.
    const std::size_t size = RoundUp(bytes, PageSize());
    if (size >= size_) return;
    if (size == 0) {
        Release();
        return;
    }
    munmap(data_ + size, size_ - size);
    size_ = size;
}

void MappedMemory::Prefault() {
#if defined(MADV_POPULATE_WRITE)
    if (data_) madvise(data_, size_, MADV_POPULATE_WRITE);
#endif
}

void MappedMemory::Release() noexcept {
    if (data_) munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace filter
