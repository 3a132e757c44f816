// Zeroed memory straight from the system, for the site lists' large arrays that are built
// once per load: a fresh mapping is zero already (so a table needs no clearing pass of its
// own), it grows without copying (mremap moves the pages), and freeing it gives the pages
// back to the system at once instead of leaving them in the heap until a trim. From 2 MiB up
// the mapping starts on a 2 MiB boundary and asks for large pages, so a lookup in a list of
// a million names does not also pay a page-table walk per touched line, and building one
// takes a fault per 2 MiB instead of one per 4 KiB.
#pragma once

#include <cstddef>

namespace filter {

class MappedMemory {
public:
    MappedMemory() = default;
    // At least `bytes` zeroed bytes; throws std::bad_alloc when the system has none.
    explicit MappedMemory(std::size_t bytes);
    ~MappedMemory();
    MappedMemory(MappedMemory&& other) noexcept;
    MappedMemory& operator=(MappedMemory&& other) noexcept;
    MappedMemory(const MappedMemory&) = delete;
    MappedMemory& operator=(const MappedMemory&) = delete;

    // Keeps the content; the new bytes are zero. Throws std::bad_alloc like the constructor.
    void Grow(std::size_t bytes);
    // Gives the pages past `bytes` (rounded up to a page) back to the system; keeps the rest
    // as it is.
    void Shrink(std::size_t bytes);
    // Makes every page resident and writable now, in one call: memory that is read before
    // it is written (a table's insert looks before it writes) would otherwise fault twice
    // per page, once for the shared zero page and once for its own copy. Where the system
    // cannot, the pages come on first touch as usual.
    void Prefault();

    char* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    void Release() noexcept;

    char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace filter
