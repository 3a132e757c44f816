/*
 * Finds the first child element of a given name without scanning its siblings. An open-addressed
 * table holds one slot per distinct name, with the lowest-numbered child of that name; its other
 * bearers wait in more_, sorted by ordinal, so document order survives edits. Probe and Insert
 * read names from the nodes themselves, so an indexed node must be taken out before it is freed or
 * renamed. ChildIndexes keeps one such index per parent and drops those of a subtree that goes
 * away.
 */
#include "ChildIndex.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

namespace platform::xml_detail {
namespace {

// Append stops at this value: wrapping to 0 would rank a new last child before its older
// namesakes.
constexpr std::uint32_t kNoMoreOrdinals = 0xFFFFFFFFu;

pugi::xml_node Wrap(Node* node) { return pugi::xml_node(node); }

}  // namespace

// "x:item" gives "item". The view points into the node's own name and lives no longer than that
// does.
std::string_view MatchName(const Node* node) {
    const std::string_view name = pugi::xml_node(const_cast<Node*>(node)).name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::uint32_t ChildIndex::HashOf(std::string_view name) {
    const std::size_t h = std::hash<std::string_view>{}(name);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

ChildIndex::ChildIndex(Node* parent) {
    std::size_t count = 0;
    for (pugi::xml_node c = Wrap(parent).first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) ++count;
    }
    // A power of two, because probing masks with size - 1. 12 children fit 16 slots, 13 need 32
    // (52 > 48). Repeated names are counted too, so filling the table here never triggers Grow.
    std::size_t capacity = 16;
    while (capacity * 3 < count * 4) capacity *= 2;  // at most three quarters full
    slots_.resize(capacity);
    for (pugi::xml_node c = Wrap(parent).first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) Insert({nextOrdinal_++, c.internal_object()});
    }
}

// Returns the slot holding the name or the empty one where it belongs. The loop ends on a miss
// only because Insert keeps a quarter of the slots empty.
std::size_t ChildIndex::Probe(std::string_view name, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.node == nullptr || (slot.hash == hash && MatchName(slot.node) == name)) return at;
    }
}

// Names are distinct across slots, so rehashing needs the stored hashes but no name comparison.
void ChildIndex::Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.node == nullptr) continue;
        std::size_t at = slot.hash & mask;
        while (slots_[at].node != nullptr) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

// Linear probing without tombstones: later slots of the run move back into the gap.
void ChildIndex::EraseSlot(std::size_t at) {
    // Just clearing the slot would cut the run, and Probe would miss entries behind it.
    const std::size_t mask = slots_.size() - 1;
    std::size_t gap = at;
    for (std::size_t next = (gap + 1) & mask; slots_[next].node != nullptr;
         next = (next + 1) & mask) {
        const std::size_t home = slots_[next].hash & mask;
        // The entry may fill the gap when its home does not lie in (gap, next].
        const bool homeInRange =
            gap <= next ? (gap < home && home <= next) : (gap < home || home <= next);
        // With homes 3, 3, 5 in slots 3 to 5, erasing slot 3 moves the second entry there; the
        // third is at home and stays, and slot 4 is emptied.
        if (!homeInRange) {
            slots_[gap] = slots_[next];
            gap = next;
        }
    }
    slots_[gap] = Slot{};
    --used_;
}

Node* ChildIndex::Find(std::string_view name) const {
    return slots_[Probe(name, HashOf(name))].node;
}

bool ChildIndex::Append(Node* child) {
    if (nextOrdinal_ == kNoMoreOrdinals) return false;
    Insert({nextOrdinal_++, child});
    return true;
}

bool ChildIndex::Remove(Node* child) {
    std::uint32_t ordinal = 0;
    return Take(child, ordinal);
}

// The new child inherits the ordinal, so it ranks by its place in the document even under another
// name.
bool ChildIndex::Replace(Node* oldChild, Node* newChild) {
    std::uint32_t ordinal = 0;
    if (!Take(oldChild, ordinal)) return false;
    Insert({ordinal, newChild});
    return true;
}

void ChildIndex::Insert(Entry entry) {
    const std::string_view name = MatchName(entry.node);
    const std::uint32_t hash = HashOf(name);
    std::size_t at = Probe(name, hash);
    Slot& slot = slots_[at];
    if (slot.node == nullptr) {
        if ((used_ + 1) * 4 > slots_.size() * 3) {
            Grow();
            // Growing moved the entries, so the old position and the slot reference are stale.
            at = Probe(name, hash);
        }
        slots_[at] = Slot{entry.node, hash, entry.ordinal};
        ++used_;
        return;
    }
    // Looked up by the view first: a key is made only for a name's first repeat.
    auto found = more_.find(name);
    if (found == more_.end()) found = more_.emplace(std::string(name), std::vector<Entry>()).first;
    std::vector<Entry>& rest = found->second;
    // Reached through Replace, since appended ordinals keep rising.
    if (entry.ordinal < slot.ordinal) {
        rest.insert(rest.begin(), Entry{slot.ordinal, slot.node});
        slot.node = entry.node;
        slot.ordinal = entry.ordinal;
        return;
    }
    const auto pos =
        std::upper_bound(rest.begin(), rest.end(), entry.ordinal,
                         [](std::uint32_t ordinal, const Entry& e) { return ordinal < e.ordinal; });
    rest.insert(pos, entry);
}

bool ChildIndex::Take(Node* node, std::uint32_t& ordinal) {
    const std::string_view name = MatchName(node);
    const std::size_t at = Probe(name, HashOf(name));
    Slot& slot = slots_[at];
    if (slot.node == nullptr) return false;
    const auto it = more_.find(name);
    if (slot.node == node) {
        ordinal = slot.ordinal;
        if (it == more_.end()) {
            EraseSlot(at);
        } else {
            // Lists in more_ are erased once empty, so front() exists; the next namesake moves up
            // and the slot's hash still fits.
            slot.node = it->second.front().node;
            slot.ordinal = it->second.front().ordinal;
            it->second.erase(it->second.begin());
            if (it->second.empty()) more_.erase(it);
        }
        return true;
    }
    if (it == more_.end()) return false;
    std::vector<Entry>& rest = it->second;
    const auto pos =
        std::find_if(rest.begin(), rest.end(), [node](const Entry& e) { return e.node == node; });
    if (pos == rest.end()) return false;
    ordinal = pos->ordinal;
    rest.erase(pos);
    if (rest.empty()) more_.erase(it);
    return true;
}

ChildIndex* ChildIndexes::Of(const Node* parent) const {
    if (byParent_.empty()) return nullptr;
    const auto it = byParent_.find(parent);
    return it == byParent_.end() ? nullptr : it->second.get();
}

// An index already held for this parent is destroyed, and pointers to it with it.
ChildIndex* ChildIndexes::Build(Node* parent) {
    auto& slot = byParent_[parent];
    slot = std::make_unique<ChildIndex>(parent);
    return slot.get();
}

void ChildIndexes::Drop(const Node* parent) {
    if (!byParent_.empty()) byParent_.erase(parent);
}

void ChildIndexes::ForgetSubtree(const Node* root) {
    // Few parents carry an index: test each for lying below root instead of walking the
    // whole subtree, which may be a list of a million entries.
    for (auto it = byParent_.begin(); it != byParent_.end();) {
        bool below = false;
        // Starts at the parent itself, so root's own index goes too. The nodes must still be
        // linked for this climb.
        for (pugi::xml_node n = Wrap(const_cast<Node*>(it->first)); n; n = n.parent()) {
            if (n.internal_object() == root) {
                below = true;
                break;
            }
        }
        it = below ? byParent_.erase(it) : std::next(it);
    }
}

}  // namespace platform::xml_detail
