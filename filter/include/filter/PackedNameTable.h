// The site lists' hash table of ASCII names, laid out so that a lookup reads one cache line:
// the names themselves sit in the table. It is an array of 64-byte buckets; each holds a
// two-byte header (bytes used, and an "overflowed" mark) and then its entries back to back,
// each a tag (eight bits of the name's hash), the name's length and the name's bytes. A name
// goes into the bucket its hash picks, or, when that one has no room left, into the next
// one with room, and every bucket it passed is marked overflowed; so a lookup reads its
// bucket, compares the few entries whose tag and length agree, and goes on to the next
// bucket only where the mark says an entry may have moved on. Names longer than an entry
// can hold sit in a side arena, their entry a tag, a zero length, an offset and a length.
//
// Names are stored as their ASCII capitals and hashed with HashHost (HostHash.h), the hash
// the URL scan computes while it upper-cases a host, so a navigation probes with what its
// scan found. The table answers exact byte equality of the capitals; which names may go in
// and what that means for the case rule is for its owner (HostNameSet.h) to say.
//
// The table is built once from staged names (Builder) and never changes afterwards, so any
// number of threads may read it at once.
#pragma once

#include "filter/MappedMemory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace filter {

class PackedNameTable {
public:
    static constexpr std::size_t kBucketBytes = 64;
    // Longer names go to the side arena.
    static constexpr std::size_t kInlineLength = 46;
    // Longer names are not taken at all (the entry keeps lengths in 16 bits).
    static constexpr std::size_t kMaxLength = 0xFFFF;

    PackedNameTable() = default;
    PackedNameTable(PackedNameTable&&) noexcept = default;
    PackedNameTable& operator=(PackedNameTable&&) noexcept = default;

    // Whether the capitals `key` (length bytes, hash their HashHost) are in the table. At
    // least eight bytes from `key` on must be readable, whatever its length.
    bool Find(const char* key, std::size_t length, std::uint64_t hash) const;
    bool Empty() const { return bucketCount_ == 0; }
    // Where a lookup of `hash` starts, to fetch ahead of the lookup.
    const void* BucketAddress(std::uint64_t hash) const;
    std::size_t HeapBytes() const;
    // The eight bits of a hash an entry keeps (the bucket comes from the top bits).
    static std::uint8_t TagOf(std::uint64_t hash) { return static_cast<std::uint8_t>(hash); }

    // Collects names, then builds the table in one pass over them.
    class Builder {
    public:
        // Stages the capitals of an ASCII name of 1 to kMaxLength bytes; false (nothing
        // staged) for any other name.
        bool AddAscii(std::string_view name);
        std::size_t Staged() const { return count_; }
        // The table of every staged name (each distinct name once); the staging is freed.
        PackedNameTable Build();

    private:
        // Staged names, each an 8-byte hash, a 2-byte length and the capitals.
        MappedMemory staging_;
        std::size_t used_ = 0;
        std::size_t count_ = 0;
        std::size_t entryBytes_ = 0;  // what the entries of all staged names take
    };

private:
    // The hash's top 32 bits scaled to the bucket count (far below 2^32), so any count
    // works; the tag takes the low bits.
    std::size_t BucketOf(std::uint64_t hash) const {
        return static_cast<std::size_t>(((hash >> 32) * bucketCount_) >> 32);
    }
    // Places one name; false when no bucket of the table has room for it.
    bool Insert(const char* name, std::size_t length, std::uint64_t hash);
    bool InBucket(const unsigned char* bucket, const char* key, std::size_t length,
                  std::uint8_t tag) const;

    MappedMemory buckets_;  // bucketCount_ buckets and one more of padding
    std::size_t bucketCount_ = 0;
    std::string longNames_;
};

}  // namespace filter
