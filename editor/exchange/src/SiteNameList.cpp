/*
 * Keeps the names, their hashes and the same-name links in parallel vectors, with a hash table
 * that stores item indexes. A lookup hashes the text, probes for its slot and follows the links
 * from there. Adding at the end links one item; a change that moves items or alters a name updates
 * names_ and hashes_ first and then calls Rebuild, which derives the links and the table from
 * those two.
 */
#include "exchange/SiteNameList.h"

#include "NoCaseHash.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace quillet::exchange {

SiteNameList::SiteNameList(std::vector<std::string> names) { Assign(std::move(names)); }

void SiteNameList::Assign(std::vector<std::string> names) {
    names_ = std::move(names);
    hashes_.resize(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i) hashes_[i] = NoCaseHash(names_[i]);
    Rebuild();
}

void SiteNameList::Clear() {
    names_.clear();
    hashes_.clear();
    next_.clear();
    slots_.clear();
    groups_ = 0;
}

// Linear probing from the hash's low bits; the mask works because the table size is a power of
// two. With 16 slots, hash 0x2F starts at slot 15 and goes on at slot 0. The table must exist and
// have an empty slot, or the loop would not end for an absent name. Comparing the head is enough,
// since all items of a slot share its name.
std::size_t SiteNameList::Probe(std::string_view text, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint32_t head = slots_[i].head;
        if (head == kNone) return i;
        if (hashes_[head] == hash && platform::EqualNoCase(names_[head], text)) return i;
    }
}

std::size_t SiteNameList::Find(std::string_view text) const {
    // Before the first item there may be no table at all, and Probe's mask would wrap round.
    if (groups_ == 0) return npos;
    const std::uint32_t head = slots_[Probe(text, NoCaseHash(text))].head;
    return head == kNone ? npos : head;
}

// Links run in ascending item order, so the first one past `after` is the nearest match.
std::size_t SiteNameList::FindAfter(std::string_view text, std::size_t after) const {
    std::size_t item = Find(text);
    while (item != npos && item <= after) item = next_[item] == kNone ? npos : next_[item];
    return item;
}

// With "a.com", "b.com", "A.com", searching "a.com" for item 0 gives 2, and for item 2 gives 0.
std::size_t SiteNameList::FindOther(std::string_view text, std::size_t item) const {
    const std::size_t first = Find(text);
    return first == item ? FindAfter(text, item) : first;
}

std::string SiteNameList::FreeName(std::string_view name) const {
    std::string candidate(name);
    // Each number that is taken is taken by another item, so this ends by Size() + 1.
    for (std::size_t number = 1; Contains(candidate); ++number) {
        // Starts again from the plain name, so digits do not pile up: with "site" and "site1"
        // taken, the result is "site2", not "site12".
        candidate.assign(name);
        candidate.append(std::to_string(number));
    }
    return candidate;
}

// Needs the item's name, hash and link entry in place. Items must be linked in ascending order,
// because each goes behind the tail; that keeps head the first match in view order.
void SiteNameList::Link(std::uint32_t item) {
    const std::size_t at = Probe(names_[item], hashes_[item]);
    Slot& slot = slots_[at];
    next_[item] = kNone;
    if (slot.head == kNone) {
        slot.head = slot.tail = item;
        ++groups_;
    } else {
        next_[slot.tail] = item;
        slot.tail = item;
    }
}

void SiteNameList::Rebuild() {
    next_.assign(names_.size(), kNone);
    // At least twice as many slots as items, so half stay empty even if all names differ: 8 items
    // get 16 slots, 9 get 32.
    const std::size_t size = std::bit_ceil(std::max<std::size_t>(16, names_.size() * 2));
    slots_.assign(size, Slot{kNone, kNone});
    groups_ = 0;
    for (std::uint32_t item = 0; item < names_.size(); ++item) Link(item);
}

std::size_t SiteNameList::Append(std::string name) {
    const auto item = static_cast<std::uint32_t>(names_.size());
    const std::uint32_t hash = NoCaseHash(name);
    names_.push_back(std::move(name));
    hashes_.push_back(hash);
    next_.push_back(kNone);
    // Tested as if the name were new, before Probe can tell. A list without a table has 0 slots
    // and so gets its first one here; with 16 slots, the ninth distinct name triggers the growth.
    if ((groups_ + 1) * 2 > slots_.size())
        Rebuild();  // doubles the table; the new item is linked with the others
    else
        Link(item);
    return item;
}

template <typename Range>
std::size_t SiteNameList::AppendAbsentOf(const Range& names) {
    std::size_t added = 0;
    for (const auto& name : names) {
        const std::string_view text(name);
        const std::uint32_t hash = NoCaseHash(text);
        // One hash serves both this lookup and the stored entry. Accepted names are linked before
        // the next turn, so a later repeat in the batch is found here too.
        if (groups_ > 0 && slots_[Probe(text, hash)].head != kNone) continue;
        const auto item = static_cast<std::uint32_t>(names_.size());
        names_.emplace_back(text);
        hashes_.push_back(hash);
        next_.push_back(kNone);
        if ((groups_ + 1) * 2 > slots_.size())
            Rebuild();
        else
            Link(item);
        ++added;
    }
    return added;
}

template <typename Range>
std::vector<std::string_view> SiteNameList::AbsentOf(const Range& names) const {
    // The batch's own repeats are found in a list of its own, so the view stays as it is.
    SiteNameList seen;
    std::vector<std::string_view> absent;
    for (const auto& name : names) {
        const std::string_view text(name);
        if (Contains(text)) continue;
        const std::string_view one[] = {text};
        // The views returned point at the caller's characters, not at the copies in seen, so they
        // stay usable after seen is gone.
        if (seen.AppendAbsent(one) == 1) absent.push_back(text);
    }
    return absent;
}

std::vector<std::string_view> SiteNameList::Absent(std::span<const std::string_view> names) const {
    return AbsentOf(names);
}
std::vector<std::string_view> SiteNameList::Absent(std::span<const std::string> names) const {
    return AbsentOf(names);
}

std::size_t SiteNameList::AppendAbsent(std::span<const std::string_view> names) {
    return AppendAbsentOf(names);
}
std::size_t SiteNameList::AppendAbsent(std::span<const std::string> names) {
    return AppendAbsentOf(names);
}

void SiteNameList::Insert(std::size_t at, std::string name) {
    at = std::min(at, names_.size());
    // Appending avoids the rebuild that a shift of the later items makes necessary.
    if (at == names_.size()) {
        Append(std::move(name));
        return;
    }
    const std::uint32_t hash = NoCaseHash(name);
    names_.insert(names_.begin() + static_cast<std::ptrdiff_t>(at), std::move(name));
    hashes_.insert(hashes_.begin() + static_cast<std::ptrdiff_t>(at), hash);
    Rebuild();
}

// Merges old and new items by final position: A, B, C with X, Y at 1, 3 becomes A, X, B, Y, C.
// Once the old items run out, the remaining new names follow whatever their positions say.
void SiteNameList::InsertAt(std::span<const std::size_t> at, std::vector<std::string> names) {
    if (names.empty()) return;
    const std::size_t total = names_.size() + names.size();
    std::vector<std::string> merged;
    std::vector<std::uint32_t> hashes;
    merged.reserve(total);
    hashes.reserve(total);
    std::size_t next = 0;  // the next new name
    std::size_t old = 0;   // the next item of the list as it is
    for (std::size_t i = 0; i < total; ++i) {
        const bool takeNew = next < names.size() && (at[next] <= i || old == names_.size());
        if (takeNew) {
            // Hash before the move on the next line empties the name.
            hashes.push_back(NoCaseHash(names[next]));
            merged.push_back(std::move(names[next++]));
        } else {
            hashes.push_back(hashes_[old]);
            merged.push_back(std::move(names_[old++]));
        }
    }
    names_ = std::move(merged);
    hashes_ = std::move(hashes);
    Rebuild();
}

void SiteNameList::Rename(std::size_t item, std::string name) {
    if (item >= names_.size()) return;
    hashes_[item] = NoCaseHash(name);
    names_[item] = std::move(name);
    // Taking one item out of its chain could empty a slot that other names' probes pass through,
    // so the whole index is made anew.
    Rebuild();
}

std::size_t SiteNameList::Erase(std::span<const std::size_t> items) {
    // Marking first makes order and repeats harmless: erasing 3, 1, 1 from A, B, C, D leaves A, C
    // and returns 2.
    std::vector<bool> doomed(names_.size(), false);
    for (std::size_t item : items)
        if (item < names_.size()) doomed[item] = true;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (doomed[i]) continue;
        // Avoids moving a string onto itself, which could lose its text.
        if (kept != i) {
            names_[kept] = std::move(names_[i]);
            hashes_[kept] = hashes_[i];
        }
        ++kept;
    }
    const std::size_t erased = names_.size() - kept;
    if (erased == 0) return 0;
    names_.resize(kept);
    hashes_.resize(kept);
    Rebuild();
    return erased;
}

void SiteNameList::Erase(std::size_t item) {
    const std::size_t items[] = {item};
    Erase(items);
}

std::vector<std::uint32_t> SiteNameList::Sort(SortOrder order) {
    std::vector<std::uint32_t> permutation(names_.size());
    std::iota(permutation.begin(), permutation.end(), 0u);
    const bool ascending = order == SortOrder::Ascending;
    // Sorts indexes only, as the comparison still reads names_. Descending flips the test instead
    // of reversing the result, which would also reverse equal names.
    std::stable_sort(permutation.begin(), permutation.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int c = platform::CompareNoCase(names_[a], names_[b]);
        return ascending ? c < 0 : c > 0;
    });
    std::vector<std::string> names(names_.size());
    std::vector<std::uint32_t> hashes(names_.size());
    for (std::size_t i = 0; i < permutation.size(); ++i) {
        names[i] = std::move(names_[permutation[i]]);
        hashes[i] = hashes_[permutation[i]];
    }
    names_ = std::move(names);
    hashes_ = std::move(hashes);
    Rebuild();
    return permutation;
}

void SiteNameList::Permute(std::span<const std::uint32_t> from) {
    // Only the length is checked. Each index must occur once, since a repeated one would read a
    // string already moved away.
    if (from.size() != names_.size()) return;
    std::vector<std::string> names(names_.size());
    std::vector<std::uint32_t> hashes(names_.size());
    for (std::size_t i = 0; i < from.size(); ++i) {
        names[i] = std::move(names_[from[i]]);
        hashes[i] = hashes_[from[i]];
    }
    names_ = std::move(names);
    hashes_ = std::move(hashes);
    Rebuild();
}

bool ImportNameList::Add(std::string_view name) {
    const std::string_view names[] = {name};
    return names_.AppendAbsent(names) == 1;
}

}  // namespace quillet::exchange
