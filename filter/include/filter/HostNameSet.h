// One of the filter's two site lists as its decisions read it: whether a host is in the
// list, with the one case-insensitive comparison (CompareNoCase), exactly as a binary search
// of the sorted names finds it.
//
// Nearly every name is ASCII once upper-cased, and those live in a packed hash table of
// their capitals behind a membership filter (PackedNameTable.h): a host that is not listed
// is answered by one cache line of the filter, a listed one by its bucket's few names. The
// few others (names that stay non-ASCII, or too long for the table) keep the
// sorted list (SiteList.h). Both halves together answer exactly as the sorted list of all
// names would: CompareNoCase compares texts unit by unit by their keys (TextCase.h), and the
// key of every unit of an ASCII name is its capital, so a host equals an ASCII name exactly
// when each unit of the host has an ASCII key and those keys spell the name's capitals (a
// plain ASCII host is its own capitals; dotless i or long s have ASCII keys too). That is
// what the table is asked; any non-ASCII name is found, as before, by the sorted list,
// which is consulted only when the list holds such names.
//
// Built once per load (Builder) and never changed afterwards: any number of threads may
// read it at once.
#pragma once

#include "filter/PackedNameTable.h"
#include "filter/SiteList.h"
#include "filter/UrlHost.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace filter {

class HostNameSet {
public:
    HostNameSet() = default;
    HostNameSet(HostNameSet&&) noexcept = default;
    HostNameSet& operator=(HostNameSet&&) noexcept = default;

    // Any text, in any letter case.
    bool Contains(std::string_view host) const;
    // A host with facts from the URL scan: upper-cased, its hash HashHost of its bytes.
    bool Contains(const HostBuffer& host) const {
        if (!host.facts.ascii) return Contains(host.View());
        // The buffer holds far more than the table reads past a key.
        static_assert(sizeof(host.text) >= PackedNameTable::kKeyReadable);
        if (table_.Find(host.text, host.length, host.facts.hash)) return true;
        return !others_.Empty() && others_.Contains(host.View(), true, host.facts.hash);
    }
    // The same for a host held elsewhere (`hash` is HashHost of the host, which is
    // upper-cased when it is ASCII).
    bool Contains(std::string_view host, bool ascii, std::uint64_t hash) const;

    // The names read, duplicates included.
    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    std::size_t HeapBytes() const { return table_.HeapBytes() + others_.HeapBytes(); }
    // Where the table of ASCII names lies (PackedNameTable::Prefetch).
    PackedNameTable::Place TablePlace() const { return table_.Where(); }
    // The table's memory goes to `spare` for the next set; this one is empty afterwards.
    void GiveMemoryTo(SpareMemory& spare);

    class Builder {
    public:
        // Memory comes from `spare` where it holds some (PackedNameTable::Builder).
        explicit Builder(SpareMemory* spare = nullptr) : table_(spare) {}
        // A name as the settings document spells it; it is upper-cased here.
        void Add(std::string_view name);
        HostNameSet Build();

    private:
        PackedNameTable::Builder table_;
        SiteList others_;
        std::size_t count_ = 0;
    };

private:
    bool TableContainsKeysOf(std::string_view host) const;

    PackedNameTable table_;
    SiteList others_;  // the names the table does not take, sorted
    std::size_t size_ = 0;
};

}  // namespace filter
