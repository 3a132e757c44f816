// The page hosts of every open window, as the request filter reads them: one flat table,
// rebuilt by its writer whenever a window records a page host or goes, and published whole
// through one atomic pointer. Each entry is a host with its facts (HostFacts: length, first
// '.', hash) and the hash of its rest after that '.' (the form the rule compares when the
// host begins with 'W'), so the same-site rule over all windows costs a few compares per
// entry, and the texts are compared only where a hash agrees. The answers are exactly those of
// IsSameSiteText on every host of the table.
//
// Readers take no lock: they hold the table through a hazard slot (HazardSlots.h), and the
// writer reuses a retired table only once no slot names it. So a table never changes while
// it is read, every reader sees one whole table (each host before or after an update, never
// halfway, and all windows at one moment), and a writer recycles its few tables without
// allocating once they are large enough.
//
// The writer side (Draft, Publish) is for one thread at a time: the filter object calls it
// under its filter lock.
#pragma once

#include "filter/HazardSlots.h"
#include "filter/UrlHost.h"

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
    static bool Matches(const Table& table, const HostBuffer& requestHost);

    std::atomic<Table*> published_{nullptr};
    HazardSlots<Table> readers_;

    // Writer only.
    std::vector<std::unique_ptr<Table>> owned_;
    std::vector<Table*> free_;
    std::vector<Table*> retired_;
    Table* draft_ = nullptr;
};

}  // namespace filter
