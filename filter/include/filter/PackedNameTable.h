// The site lists' table of ASCII names, packed to little more than the names themselves,
// with a membership filter in front so that a name that is not listed is almost always
// answered without touching the names at all.
//
// One block of memory holds three parts:
//   - the filter: a split-block Bloom filter over the names' hashes, kFilterBitsPerName
//     bits for each name, in blocks of 32 bytes (eight 32-bit words; a name sets one bit in
//     each word). A lookup reads one block, one cache line; a listed name always passes,
//     another one in about a hundred. At a million names it takes 1.25 MB, about a twentieth
//     of the names, so it stays in the processor's caches while the names do not.
//   - the bucket index: where each bucket's names begin in the arena, four bytes per bucket
//     of about kNamesPerBucket names.
//   - the arena: every distinct name once, back to back, bucket after bucket, the last byte
//     of each with its top bit set (every name is ASCII), so no length or offset is kept
//     per name.
// So a list takes its names' bytes plus about 1.75 bytes per name.
//
// A lookup that passes the filter reads its bucket's start and end and compares its key with
// each name of the bucket, 32 bytes at once: the key's last byte is marked as a name's is,
// so equal bytes up to the key's length mean the very name, neither a longer one nor a
// shorter one.
//
// Names are stored as their ASCII capitals and hashed with HashHost (HostHash.h), the hash
// the URL scan computes while it upper-cases a host, so a navigation looks up with what its
// scan found. The table answers exact byte equality of the capitals; which names may go in
// and what that means for the case rule is for its owner (HostNameSet.h) to say.
//
// The table is built once from staged names (Builder) and never changes afterwards, so any
// number of threads may read it at once.
#pragma once

#include "filter/MappedMemory.h"
#include "filter/SpareMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace filter {

class PackedNameTable {
public:
    // Longer names are not taken (they go to the sorted list of their owner).
    static constexpr std::size_t kMaxLength = 0x7FFF;
    // A key is read in blocks of this many bytes: so many from its start must be readable
    // (more where the key is longer, up to its end rounded up to a block).
    static constexpr std::size_t kKeyReadable = 32;
    static constexpr std::size_t kNamesPerBucket = 8;
    static constexpr std::size_t kFilterBitsPerName = 10;

    PackedNameTable() = default;
    PackedNameTable(PackedNameTable&&) noexcept = default;
    PackedNameTable& operator=(PackedNameTable&&) noexcept = default;

    // Whether the capitals `key` (length bytes, hash their HashHost) are in the table.
    bool Find(const char* key, std::size_t length, std::uint64_t hash) const {
        if (buckets_ == 0 || length == 0 || length > kMaxLength) return false;
        if (!MayContain(hash)) return false;
        return FindPassed(key, length, hash);
    }
    // The names alone, without asking the filter first: the same answers (the filter never
    // hides a name it holds), for tests and measurements of the filter.
    bool FindWithoutFilter(const char* key, std::size_t length, std::uint64_t hash) const {
        if (buckets_ == 0 || length == 0 || length > kMaxLength) return false;
        return FindPassed(key, length, hash);
    }
    // The filter alone: false means the name is certainly not in the table.
    bool MayContain(std::uint64_t hash) const {
        return MayContainIn(reinterpret_cast<const std::uint32_t*>(memory_.Data()), filterBlocks_,
                            hash);
    }
    bool Empty() const { return buckets_ == 0; }
    // Where a table lies, as numbers: enough to fetch ahead of a lookup, and safe to keep
    // after the table is gone (a fetch never faults).
    struct Place {
        const char* memory = nullptr;
        std::size_t filterBlocks = 0;
        std::size_t buckets = 0;
    };
    Place Where() const { return {memory_.Data(), filterBlocks_, buckets_}; }
    // Fetches what a lookup of `hash` reads first: its filter block and its bucket's start.
    static void Prefetch(Place place, std::uint64_t hash) {
        if (place.buckets == 0) return;
        FetchLine(place.memory + FilterBlockOf(hash, place.filterBlocks) * kFilterBlockBytes);
        FetchLine(place.memory + place.filterBlocks * kFilterBlockBytes +
                  BucketOf(hash, place.buckets) * sizeof(std::uint32_t));
    }
    std::size_t HeapBytes() const { return memory_.Size(); }
    // Distinct names in the table.
    std::size_t Names() const { return names_; }
    // The ASCII capitals of a name of 1 to kMaxLength bytes, written to `out` (room for
    // the name and eight bytes more), and their HashHost, in one pass of eight bytes at a
    // time; false, with `out` in any state, for any other name.
    static bool CapitalsOf(std::string_view name, char* out, std::uint64_t& hash);
    // The block goes to `spare` for the next table; this one is empty afterwards.
    void GiveMemoryTo(SpareMemory& spare);

    // Collects names, then builds the table in a few passes over them. Names are staged
    // in partitions by their hash's top bits, which decide both the filter block and the
    // bucket, so each pass works through the filter, the bucket starts and the arena one
    // narrow window at a time instead of jumping across tables far larger than the caches.
    class Builder {
    public:
        // The staging and the table's block come from `spare` where it holds some, and the
        // staging goes back to it; without one, both are mapped afresh.
        explicit Builder(SpareMemory* spare = nullptr) : spare_(spare) {}
        ~Builder();
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;

        // Stages the capitals of an ASCII name of 1 to kMaxLength bytes; false (nothing
        // staged) for any other name.
        bool AddAscii(std::string_view name);
        std::size_t Staged() const { return count_; }
        // The table of every staged name (each distinct name once); the staging is freed.
        PackedNameTable Build();

    private:
        static constexpr unsigned kPartitionBits = 8;
        static constexpr std::size_t kPartitions = std::size_t{1} << kPartitionBits;
        void ReturnStaging();
        // Room for `bytes` more at the end of the partition's last chunk; its offset.
        std::size_t RoomIn(std::size_t partition, std::size_t bytes);
        // Writes the partition's last chunk's count of used bytes into its header.
        void CloseChunk(std::size_t partition);

        SpareMemory* spare_;
        // Staged names, each an 8-byte hash, a 2-byte length and the capitals, in chunks:
        // each chunk begins with the offset of its partition's next chunk and its used
        // bytes. Offsets, not pointers: the staging moves when it grows.
        MappedMemory staging_;
        std::size_t used_ = 0;
        std::size_t count_ = 0;
        std::size_t nameBytes_ = 0;
        std::uint32_t first_[kPartitions] = {};  // 0: none yet
        std::uint32_t last_[kPartitions] = {};
        // Where the partition's last chunk is filled to, and where it ends (its header's
        // count of used bytes is written once it is full, or at Build).
        std::uint32_t fill_[kPartitions] = {};
        std::uint32_t end_[kPartitions] = {};
    };

private:
    static constexpr std::size_t kFilterBlockBytes = 32;
    static constexpr std::size_t kFilterWords = 8;
    // Read past the last name, so a name is always read 32 bytes at once.
    static constexpr std::size_t kArenaPadding = 32;

    // The block from the hash's top half, as the bucket: both follow the same order.
    static std::size_t FilterBlockOf(std::uint64_t hash, std::size_t blocks) {
        return static_cast<std::size_t>(((hash >> 32) * blocks) >> 32);
    }
    // The bit a name sets in word `word` of its block, from the hash's bottom half.
    static unsigned FilterBitOf(std::uint64_t hash, std::size_t word) {
        static constexpr std::uint32_t kSalts[kFilterWords] = {
            0x47B6137Bu, 0x44974D91u, 0x8824AD5Bu, 0xA2B7289Du,
            0x705495C7u, 0x2DF1424Bu, 0x9EFC4947u, 0x5C6BFB31u};
        return (static_cast<std::uint32_t>(hash) * kSalts[word]) >> 27;
    }
    static bool MayContainIn(const std::uint32_t* words, std::size_t blocks, std::uint64_t hash) {
        const std::uint32_t* block = words + FilterBlockOf(hash, blocks) * kFilterWords;
        std::uint32_t all = 1;
        for (std::size_t w = 0; w < kFilterWords; ++w) all &= block[w] >> FilterBitOf(hash, w);
        return all & 1;
    }
    // The hash's top 32 bits scaled to the bucket count, so any count works.
    static std::size_t BucketOf(std::uint64_t hash, std::size_t count) {
        return static_cast<std::size_t>(((hash >> 32) * count) >> 32);
    }
    // A prefetch of one line. On x86 it is written out: GCC 12 drops a pair of
    // __builtin_prefetch whose second address is chosen by a condition, and with it the
    // whole fetch.
    static void FetchLine(const char* line) {
#if defined(__x86_64__) || defined(__i386__)
        asm volatile("prefetcht0 %0" : : "m"(*line));
#else
        __builtin_prefetch(line);
#endif
    }
    bool FindPassed(const char* key, std::size_t length, std::uint64_t hash) const;
    const std::uint32_t* Starts() const {
        return reinterpret_cast<const std::uint32_t*>(memory_.Data() +
                                                      filterBlocks_ * kFilterBlockBytes);
    }
    const char* Arena() const {
        return memory_.Data() + filterBlocks_ * kFilterBlockBytes +
               (buckets_ + 1) * sizeof(std::uint32_t);
    }

    // The filter, then buckets_ + 1 bucket starts, then the arena and its padding.
    MappedMemory memory_;
    std::size_t filterBlocks_ = 0;
    std::size_t buckets_ = 0;
    std::size_t names_ = 0;
};

}  // namespace filter
