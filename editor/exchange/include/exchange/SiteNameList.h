// The names of one site list view in view order, with an index that finds "an item with
// this text, ignoring letter case" without scanning the list. The list model of a site
// list view keeps one beside it and makes every change of its rows through it, so the
// index can never disagree with the rows.
//
// Letter case: two names are the same item text when platform::EqualNoCase says so (the
// system's one case-insensitive comparison). The index hashes the upper-cased name
// (platform::UpperCase, the same case rule) and confirms every hit with EqualNoCase.
// The hash is keyed with a random key per process (SipHash), so names read from a hostile
// file cannot be chosen to collide.
//
// Index: an open-addressing table with one slot per distinct name (ignoring case); a slot
// holds the first and the last item of that name in view order, and each item links to
// the next item of the same name. So the first match in view order is one probe, and
// names that differ only in letter case (two entries of the document) share a slot
// instead of lengthening the probe chains.
//
// Costs (m items): lookups, Append and AppendAbsent per name O(1) expected, so pasting or
// importing n names costs O(n); Insert in the middle, InsertAt and Erase (of any number of
// items at once), Rename, Permute and Sort renumber the items and rebuild the table, O(m)
// (Sort O(m log m)). A rebuild reuses the stored hashes. Memory: 12 bytes per item beside
// the names and 8 per table slot (at most half the slots are used).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::exchange {

enum class SortOrder { Ascending, Descending };

class SiteNameList {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    SiteNameList() = default;
    explicit SiteNameList(std::vector<std::string> names);
    // Replaces every item by the names, in this order.
    void Assign(std::vector<std::string> names);
    void Clear();

    std::size_t Size() const { return names_.size(); }
    bool Empty() const { return names_.empty(); }
    const std::string& operator[](std::size_t item) const { return names_[item]; }
    const std::vector<std::string>& Names() const { return names_; }

    // The list view's string search from the start (LVM_FINDITEMA, LVFI_STRING): the first
    // item in view order whose text equals text ignoring letter case, or npos.
    std::size_t Find(std::string_view text) const;
    // The search started at an item: the first match after the item `after`, or npos.
    std::size_t FindAfter(std::string_view text, std::size_t after) const;
    bool Contains(std::string_view text) const { return Find(text) != npos; }
    // The rename rule: the first match, unless that is item itself, then the first match
    // after it. npos means no other item holds the text.
    std::size_t FindOther(std::string_view text, std::size_t item) const;

    // The name a new item gets: name itself when no item holds it, else name followed by
    // the first of 1, 2, 3 ... that no item holds (the name is copied as plain text).
    std::string FreeName(std::string_view name) const;

    // Adds an item at the end; returns its index.
    std::size_t Append(std::string name);
    // The names AppendAbsent would append, in order: those no item holds and that no
    // earlier name of the batch repeats. A list model learns from it how many rows it is
    // about to insert before it inserts them.
    std::vector<std::string_view> Absent(std::span<const std::string_view> names) const;
    std::vector<std::string_view> Absent(std::span<const std::string> names) const;
    // Appends, in order, every name that no item holds yet (counting those appended before
    // it in the same call): the paste and import rule. Returns how many were appended.
    std::size_t AppendAbsent(std::span<const std::string_view> names);
    std::size_t AppendAbsent(std::span<const std::string> names);
    // Adds an item before the item at index `at` (at == Size() appends).
    void Insert(std::size_t at, std::string name);
    // Adds items in one pass: names[i] becomes item at[i] of the list afterwards (`at`
    // ascending, as many as names; a position past the end appends).
    void InsertAt(std::span<const std::size_t> at, std::vector<std::string> names);
    void Rename(std::size_t item, std::string name);
    // Removes every listed item (any order; repeats and indexes past the end are ignored)
    // in one pass. Returns how many items went.
    std::size_t Erase(std::span<const std::size_t> items);
    void Erase(std::size_t item);
    // Orders the items by the case-insensitive comparison; items that compare equal keep
    // their order. Returns where each item came from: item i of the sorted list was item
    // result[i] before (what a list model needs to carry its per-row state along).
    std::vector<std::uint32_t> Sort(SortOrder order);
    // Puts the items in another order: item i becomes the item that was at from[i] (`from`
    // a permutation of the items, as Sort returns it).
    void Permute(std::span<const std::uint32_t> from);

private:
    struct Slot {
        std::uint32_t head;  // first item of this name in view order, or kNone
        std::uint32_t tail;  // last item of this name in view order
    };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // The slot holding text's items, or the empty slot where they would go.
    std::size_t Probe(std::string_view text, std::uint32_t hash) const;
    void Link(std::uint32_t item);
    void Rebuild();
    template <typename Range>
    std::size_t AppendAbsentOf(const Range& names);
    template <typename Range>
    std::vector<std::string_view> AbsentOf(const Range& names) const;

    std::vector<std::string> names_;
    std::vector<std::uint32_t> hashes_;  // per item
    std::vector<std::uint32_t> next_;    // per item: next item of the same name, or kNone
    std::vector<Slot> slots_;            // size 0 or a power of two
    std::size_t groups_ = 0;             // slots in use
};

// The names an import read from a file, in file order, each name once ignoring letter
// case (the letter case met first wins).
class ImportNameList {
public:
    // Adds name unless the list holds it already; true when it was added.
    bool Add(std::string_view name);
    std::size_t Size() const { return names_.Size(); }
    bool Empty() const { return names_.Empty(); }
    const std::vector<std::string>& Names() const { return names_.Names(); }

private:
    SiteNameList names_;
};

}  // namespace quillet::exchange
