// The page hosts of every open window, as the request filter reads them: one flat table,
// rebuilt by its writer whenever a window records a page host or goes, and published whole
// through one atomic pointer. Each entry is a host with its facts (HostFacts: length, first
// '.', hash) and the hash of its rest after that '.' (the form the rule compares when the
// host begins with 'W'), so the same-site rule over all windows costs a few compares per
// entry, and the texts are compared only where a hash agrees. The answers are exactly those of
// IsSameSiteText on every host of the table.
//
// Readers take no lock. A reader announces the table it reads in a hazard slot (one
// compare-and-swap on a slot that, as a rule, no other thread uses at that moment) and
// checks that the table is still the published one; the writer reuses a retired table
// only once no slot names it. So a table never changes while it is read, every reader sees
// one whole table (each host before or after an update, never halfway, and all windows at
// one moment), and a writer recycles its few tables without allocating once they are large
// enough.
//
// The writer side (Draft, Publish) is for one thread at a time: the filter object calls it
// under its filter lock.
#pragma once

#include "filter/UrlHost.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace filter {

class PageHostTable {
public:
    PageHostTable();
    ~PageHostTable();
    PageHostTable(const PageHostTable&) = delete;
    PageHostTable& operator=(const PageHostTable&) = delete;

    // Any thread, no lock.
    bool AnySameSite(const HostBuffer& requestHost) const;

    // The writer: Draft gives an empty table to fill with Add, Publish makes it the one
    // readers see.
    void Draft();
    void Add(const PageHost& host);
    void Publish();

    // For tests: the hosts of the published table.
    std::size_t PublishedSize() const;

private:
    struct Entry {
        HostFacts facts;
        std::uint64_t restHash;  // HashHost of the text after facts.dot, when there is one
        std::uint32_t offset;    // into the table's text; the host is followed by a NUL
        std::uint32_t length;
        bool simple;  // ASCII without NUL: equality is byte equality
        bool startsWithW;
    };
    struct Table {
        std::vector<Entry> entries;
        std::string text;
        std::string_view HostAt(const Entry& e) const { return {text.data() + e.offset, e.length}; }
    };
    // One cache line each, so readers on different slots never share a line.
    struct alignas(64) HazardSlot {
        std::atomic<const Table*> held{nullptr};
    };
    static constexpr std::size_t kSlots = 32;

    const Table* Acquire(HazardSlot*& slot) const;
    bool Held(const Table* table) const;
    static bool Matches(const Table& table, const HostBuffer& requestHost);

    std::atomic<Table*> published_{nullptr};
    mutable std::array<HazardSlot, kSlots> slots_;

    // Writer only.
    std::vector<std::unique_ptr<Table>> owned_;
    std::vector<Table*> free_;
    std::vector<Table*> retired_;
    Table* draft_ = nullptr;
};

}  // namespace filter
