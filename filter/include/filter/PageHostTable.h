// The page hosts of every open window, as the request filter reads them: one table of
// places, each a window's pending or current host (or nothing), published whole through one
// atomic pointer.
//
// Each place keeps, beside the host's text, the three keys the same-site rule compares, all
// taken from the hashes the URL scan found when the host was recorded (HostFacts): the
// host's hash; the same hash again where the rule may compare the host whole with a host
// whose leading W label it drops; and, for a host that begins with 'W', the hash of its rest
// after the first '.'. A request builds the same three keys, and a place can match only
// where one of its keys equals the request's counterpart (hash with hash, rest with whole,
// whole with rest), so the rule over all windows is a few compares of packed keys, and the
// texts are compared only where a key agrees. Hosts that are not plain ASCII (rare: the
// rule then compares texts under the case-insensitive comparison) are checked by the rule
// itself. The answers are exactly those of IsSameSiteText on every host of the table.
//
// Readers take no lock: they hold the table through a hazard slot (HazardSlots.h), and the
// writer changes a table only once no slot names it. So a table never changes while it is
// read, and every reader sees one whole table (each host before or after an update, never
// halfway, and all windows at one moment).
//
// A change costs what changed: the writer keeps its few tables in turn and brings the one
// it is about to publish up to date by copying only the places that changed since that
// table was last published (as a rule one or two), never every window's hosts; nothing is
// hashed again. It allocates only when the number of places grows past what a table holds.
//
// The writer side (AddPlace, RemovePlace, Set, Publish) is for one thread at a time: the
// filter object calls it under its filter lock.
#pragma once

#include "filter/HazardSlots.h"
#include "filter/UrlHost.h"

#include <atomic>
#include <cstddef>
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

    // The writer. A place starts empty; Set gives it a host (null: none); readers see the
    // changes at the next Publish, all at once.
    std::size_t AddPlace();
    void RemovePlace(std::size_t place);
    void Set(std::size_t place, const PageHost* host);
    void Publish();

    // For tests: the hosts of the published table.
    std::size_t PublishedSize() const;

private:
    // The request's or a place's keys (see above), the low 32 bits of each hash: four
    // places are compared at once, and every agreement is checked on the texts. A key that
    // does not apply holds a value that the counterpart's "does not apply" never equals.
    struct Keys {
        std::uint32_t whole;
        std::uint32_t comparedWhole;  // whole, where the W rule may compare it with a rest
        std::uint32_t rest;           // the rest after a leading W label
    };
    static Keys KeysOf(std::string_view host, const HostFacts& facts);

    struct Place {
        bool present = false;
        bool plain = false;  // ASCII without NUL: equal texts are equal bytes
        HostFacts facts;
        std::uint32_t length = 0;
        std::string text;  // followed by a NUL; room kept for any host
    };
    struct Table {
        std::uint64_t version = 0;  // of the writer's changes it holds
        std::size_t count = 0;      // places in use
        std::size_t hosts = 0;      // places with a host
        std::size_t unusual = 0;    // of them not plain: the rule itself decides
        // Keys by place, packed for the scan (a multiple of four, the rest never matching).
        std::vector<std::uint32_t> whole, comparedWhole, rest;
        std::vector<Place> places;
    };
    static bool Matches(const Table& table, const HostBuffer& requestHost);
    static bool RuleHolds(const Place& place, const HostBuffer& requestHost);
    void Copy(const Place& from, std::size_t at, Table& to) const;
    void Reserve(Table& table, std::size_t count) const;
    Table* FreeTable();

    std::atomic<Table*> published_{nullptr};
    HazardSlots<Table> readers_;

    // Writer only: what each place holds now, and the version in which it last changed.
    std::vector<Place> places_;
    std::vector<std::uint64_t> changedIn_;
    std::vector<std::size_t> unused_;  // removed places, to be given again
    std::size_t hosts_ = 0;
    std::size_t unusual_ = 0;
    std::uint64_t version_ = 0;  // of the table published last
    std::vector<std::unique_ptr<Table>> owned_;
    std::vector<Table*> free_;
    std::vector<Table*> retired_;
};

}  // namespace filter
