// The site lists' hash table of ASCII names, laid out so that a lookup reads one cache line:
// the names themselves sit in the table. It is an array of 64-byte buckets. A bucket holds
// up to six entries: a 16-byte header (the number of entries, an "overflowed" mark, which
// entries sit out of line, each entry's tag, eight bits of its hash, and where its name
// ends) and then the names back to back. A name goes into the bucket its hash picks, or,
// when that one has no room left, into the next one with room, and every bucket it passed
// is marked overflowed. So a lookup compares its tag with all tags of its bucket at once,
// compares the name of the one entry whose tag agrees (as a rule there is one or none),
// and goes on to the next bucket only where the mark says an entry may have moved on.
// Names longer than kInlineLength sit in a side arena, their entry an offset and a length.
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

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace filter {

class PackedNameTable {
public:
    static constexpr std::size_t kBucketBytes = 64;
    // Longer names go to the side arena.
    static constexpr std::size_t kInlineLength = 32;
    // Longer names are not taken at all (the side arena keeps lengths in 16 bits).
    static constexpr std::size_t kMaxLength = 0xFFFF;

    PackedNameTable() = default;
    PackedNameTable(PackedNameTable&&) noexcept = default;
    PackedNameTable& operator=(PackedNameTable&&) noexcept = default;

    // Whether the capitals `key` (length bytes, hash their HashHost) are in the table. When
    // length is at most kInlineLength, kInlineLength bytes from `key` on must be readable.
    bool Find(const char* key, std::size_t length, std::uint64_t hash) const {
        if (bucketCount_ == 0 || length == 0 || length > kMaxLength) return false;
        const std::uint64_t tags = std::uint64_t{TagOf(hash)} * kEachByte;
        const std::size_t at = BucketOf(hash);
        // The bucket and the next one at once (the next one only where the first has
        // overflowed): an entry that moved on sits there as a rule, and looking at both
        // without a branch between them costs less than guessing which one it is.
        const unsigned char* first = BucketAt(at);
        const unsigned char* second = BucketAt(Next(at));
        const bool onward = first[kMarks] & kOverflowed;
        std::uint64_t candidates =
            (Candidates(first, tags) >> 7) |
            ((Candidates(second, tags) >> 6) & (std::uint64_t{0} - std::uint64_t{onward}));
        for (; candidates != 0; candidates &= candidates - 1) {
            const auto bit = static_cast<unsigned>(std::countr_zero(candidates));
            if (EntryIs(bit & 1 ? second : first, bit / 8, key, length)) return true;
        }
        if (!onward || !(second[kMarks] & kOverflowed)) return false;
        // A longer run of full buckets: rare.
        std::size_t next = Next(Next(at));
        for (std::size_t visited = 2; visited < bucketCount_; ++visited) {
            const unsigned char* bucket = BucketAt(next);
            for (std::uint64_t c = Candidates(bucket, tags); c != 0; c &= c - 1) {
                if (EntryIs(bucket, static_cast<unsigned>(std::countr_zero(c)) / 8, key, length))
                    return true;
            }
            if (!(bucket[kMarks] & kOverflowed)) return false;
            next = Next(next);
        }
        return false;
    }
    bool Empty() const { return bucketCount_ == 0; }
    // Where a table lies, as numbers: enough to fetch ahead of a lookup, and safe to keep
    // after the table is gone (a fetch never faults).
    struct Place {
        const char* buckets = nullptr;
        std::size_t count = 0;
    };
    Place Where() const { return {buckets_.Data(), bucketCount_}; }
    // Fetches the two buckets a lookup of `hash` reads as a rule.
    static void Prefetch(Place place, std::uint64_t hash) {
        if (place.count == 0) return;
        const std::size_t at = BucketOf(hash, place.count);
        FetchLine(place.buckets + at * kBucketBytes);
        FetchLine(place.buckets + (at + 1 == place.count ? 0 : at + 1) * kBucketBytes);
    }
    // Where a lookup of `hash` starts.
    const void* BucketAddress(std::uint64_t hash) const {
        if (bucketCount_ == 0) return nullptr;
        return BucketAt(BucketOf(hash));
    }
    std::size_t HeapBytes() const;
    // The eight bits of a hash an entry keeps (the bucket comes from the top bits).
    static std::uint8_t TagOf(std::uint64_t hash) { return static_cast<std::uint8_t>(hash); }
    // The ASCII capitals of a name of 1 to kMaxLength bytes, written to `out` (room for
    // the name and eight bytes more), and their HashHost, in one pass of eight bytes at a
    // time; false, with `out` in any state, for any other name.
    static bool CapitalsOf(std::string_view name, char* out, std::uint64_t& hash);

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
        std::size_t dataBytes_ = 0;  // what the names of all staged entries take in buckets
    };

private:
    // The bucket: its header, then the names.
    static constexpr std::size_t kCount = 0;      // entries, at most kEntries
    static constexpr std::size_t kMarks = 1;      // kOverflowed
    static constexpr std::size_t kOutOfLine = 2;  // a bit for each entry kept out of line
    static constexpr std::size_t kTags = 4;       // kEntries tags (and two more bytes)
    static constexpr std::size_t kEnds = 10;      // where each entry's bytes end in the data
    static constexpr std::size_t kData = 16;
    static constexpr std::size_t kEntries = 6;
    static constexpr std::size_t kDataBytes = kBucketBytes - kData;
    static constexpr std::size_t kLongEntry = 6;  // 4-byte offset, 2-byte length
    static constexpr unsigned char kOverflowed = 1;
    static constexpr std::uint64_t kEachByte = 0x0101010101010101ull;

    static std::uint64_t Load8(const void* p) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        return word;
    }
    // 0x80 in each byte of `word` that is zero, exactly.
    static std::uint64_t ZeroBytes(std::uint64_t word) {
        constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
        return ~(((word & low7) + low7) | word | low7);
    }
    // Equality of n bytes, 1 <= n <= kInlineLength, where kInlineLength bytes from each
    // start are readable: both halves compared at once, the bytes past n left out.
    static bool SameInline(const unsigned char* a, const char* b, std::size_t n) {
#if defined(__SSE2__)
        const auto load = [](const void* p) {
            return _mm_loadu_si128(static_cast<const __m128i*>(p));
        };
        const auto equal = [](__m128i x, __m128i y) {
            return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
        };
        const std::uint32_t same =
            equal(load(a), load(b)) | (equal(load(a + 16), load(b + 16)) << 16);
        const auto wanted = static_cast<std::uint32_t>((std::uint64_t{1} << n) - 1);
        return (~same & wanted) == 0;
#else
        return std::memcmp(a, b, n) == 0;
#endif
    }
    bool EntryIs(const unsigned char* bucket, unsigned entry, const char* key,
                 std::size_t length) const {
        const std::size_t begin = entry == 0 ? 0 : bucket[kEnds + entry - 1];
        const std::size_t end = bucket[kEnds + entry];
        const unsigned char* data = bucket + kData + begin;
        if (!((bucket[kOutOfLine] >> entry) & 1))
            return end - begin == length && SameInline(data, key, length);
        std::uint32_t offset;
        std::uint16_t longLength;
        std::memcpy(&offset, data, 4);
        std::memcpy(&longLength, data + 4, 2);
        return longLength == length && std::memcmp(longNames_.data() + offset, key, length) == 0;
    }
    const unsigned char* BucketAt(std::size_t at) const {
        return reinterpret_cast<const unsigned char*>(buckets_.Data() + at * kBucketBytes);
    }
    std::size_t Next(std::size_t at) const { return at + 1 == bucketCount_ ? 0 : at + 1; }
    // 0x80 in the byte of each entry of the bucket whose tag is the one in every byte of
    // `tags`.
    static std::uint64_t Candidates(const unsigned char* bucket, std::uint64_t tags) {
        return ZeroBytes(Load8(bucket + kTags) ^ tags) &
               ((std::uint64_t{1} << (8 * bucket[kCount])) - 1);
    }
    // The hash's top 32 bits scaled to the bucket count (far below 2^32), so any count
    // works; the tag takes the low bits.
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
    static std::size_t BucketOf(std::uint64_t hash, std::size_t count) {
        return static_cast<std::size_t>(((hash >> 32) * count) >> 32);
    }
    std::size_t BucketOf(std::uint64_t hash) const { return BucketOf(hash, bucketCount_); }
    // Places one name; false when no bucket of the table has room for it.
    bool Insert(const char* name, std::size_t length, std::uint64_t hash);

    MappedMemory buckets_;  // bucketCount_ buckets and one more of padding
    std::size_t bucketCount_ = 0;
    std::string longNames_;
};

}  // namespace filter
