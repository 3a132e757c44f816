// A sorted list of upper-cased host names, searched by binary search with the very
// comparison that sorted them (CompareNoCase, the platform's lstrcmpiW). A site list keeps
// in this form only the few names its packed table does not take (HostNameSet.h): names
// that stay non-ASCII once upper-cased, and names too long for the table.
//
// Layout, for the lookup that runs on every navigation: the names sit back to back in one
// character arena; beside them, in sorted order, one array of 8-byte keys and one array of
// (offset, length) pairs. CompareNoCase orders names unit by unit (a character upper-cased,
// or a byte that is no valid UTF-8); a name's key is its first eight units that upper-case to
// ASCII, packed big-endian; a name that ends before is padded with 0x00, and from the first
// unit that does not upper-case to ASCII on the key holds 0xFF. With that rule the keys never
// decrease along the sorted list, and two keys that differ order their names exactly as
// CompareNoCase does: up to the first differing byte of the keys both names agree unit by
// unit; a shorter name sorts first as its padding does; any other unit sorts after every
// ASCII one as 0xFF does. So the search runs branch-free over the
// dense key array alone and compares full names only among equal keys, usually one. The
// order, the duplicates and every answer are exactly those of a plain sorted array of
// names under CompareNoCase.
//
// Over the key array sits a small static index: each level holds every 16th key of the level
// below, up to a top level of at most 256 keys. A lookup searches the top level and then one
// block of 16 neighbouring keys per level, so it waits for a few cache lines instead of one
// per halving step of a plain binary search over a large array.
//
// Beside the sorted list sits the index that answers nearly every lookup in one probe: an
// open-addressing hash table of the ASCII names (HashHost of their ASCII capitals, load at
// most one half), each slot the name's place in the character arena and 16 bits of its hash,
// so a probe reads one slot and, where the bits agree, the name itself. A lookup of an
// ASCII host (hashed already by the URL scan) probes it and compares a whole name only where
// the tag agrees. Under CompareNoCase an ASCII host can equal an ASCII name only when their
// ASCII capitals are equal, so the table decides alone for lists of ASCII names; where a
// non-ASCII unit takes part (a non-ASCII host, or a list that holds non-ASCII names, some of
// which compare equal to ASCII hosts: dotless i, long s), the sorted list decides as before.
// Every answer stays the binary search's.
#pragma once

#include "filter/LargePageAllocator.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace filter {

class SiteList {
public:
    void Clear();
    void Swap(SiteList& other) noexcept;
    // Appends a name as it stands (the caller has upper-cased it); the list is unsorted
    // until Sort.
    void Append(std::string_view name);
    void Sort();
    // Exact match ignoring case, as a binary search with CompareNoCase finds it; an empty
    // list finds nothing.
    bool Contains(std::string_view host) const;
    // The same for a host whose facts the URL scan found (`hash` is HashHost of the host,
    // which is upper-cased when it is ASCII).
    bool Contains(std::string_view host, bool ascii, std::uint64_t hash) const;

    std::size_t Size() const { return keys_.size(); }
    bool Empty() const { return keys_.empty(); }
    // The name at a position of the sorted list.
    std::string_view At(std::size_t index) const;
    // Bytes the list holds on the heap (arena and array capacities).
    std::size_t HeapBytes() const;

    static std::uint64_t KeyOf(std::string_view name);

private:
    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };

    struct Slot {
        std::uint32_t offset;         // of the name in the arena
        std::uint16_t lengthPlusOne;  // 0 for an empty slot
        std::uint16_t tag;            // the hash's top bits
    };

    static constexpr std::size_t kFanOut = 16;

    std::string_view Name(Span span) const { return {arena_.data() + span.offset, span.length}; }
    void BuildIndex();
    void BuildHashIndex();
    // The first position whose key is not below `key` (Size() when none).
    std::size_t LowerBound(std::uint64_t key) const;
    bool SortedContains(std::string_view host) const;
    // Found by the hash table (an ASCII host, the caller's hash of its capitals).
    bool HashContains(std::string_view host, std::uint64_t hash) const;

    using Arena = std::basic_string<char, std::char_traits<char>, LargePageAllocator<char>>;
    template <class T>
    using LargeVector = std::vector<T, LargePageAllocator<T>>;

    Arena arena_;
    LargeVector<std::uint64_t> keys_;
    LargeVector<Span> spans_;
    std::vector<LargeVector<std::uint64_t>> index_;  // index_[0] samples keys_
    LargeVector<Slot> slots_;                        // a power of two, or empty
    bool hasNonAscii_ = false;  // some name is not ASCII, or too long for a slot
};

}  // namespace filter
