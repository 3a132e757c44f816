// One of the filter's two site lists: upper-cased host names, sorted once per load and
// searched by binary search with the very comparison that sorted them (CompareNoCase, the
// platform's lstrcmpiW).
//
// Layout, for the lookup that runs on every navigation: the names sit back to back in one
// character arena, and a contiguous array holds per name its offset, its length and an
// 8-byte key, the first eight bytes upper-cased and packed big-endian when they are ASCII.
// For two ASCII prefixes, ordering the keys as numbers gives the same answer as
// CompareNoCase whenever the keys differ (shorter names are padded with NUL, which sorts
// first as a prefix does), so most steps of the search compare two integers in the
// array and never touch the arena; equal keys, and names with non-ASCII bytes in front,
// fall back to CompareNoCase on the full names. The order, the duplicates and the answers
// are exactly those of a plain sorted array of strings under CompareNoCase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace filter {

class SiteList {
public:
    void Clear();
    // Appends a name as it stands (the caller has upper-cased it); the list is unsorted
    // until Sort.
    void Append(std::string_view name);
    void Sort();
    // Exact match ignoring case, by binary search; an empty list finds nothing.
    bool Contains(std::string_view host) const;

    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    std::string_view At(std::size_t index) const;
    // Bytes the list holds on the heap (arena and entry array capacities).
    std::size_t HeapBytes() const;

private:
    struct Entry {
        std::uint64_t key;
        std::uint32_t offset;
        std::uint32_t length;
    };

    std::string_view Name(const Entry& entry) const {
        return {arena_.data() + entry.offset, entry.length};
    }
    int Compare(const Entry& entry, std::uint64_t key, std::string_view name) const;

    std::string arena_;
    std::vector<Entry> entries_;
};

}  // namespace filter
