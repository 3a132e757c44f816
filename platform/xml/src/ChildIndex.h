// A name index over the element children of one parent, so that finding a child by name
// among many siblings costs a hash lookup instead of a scan.
//
// The index answers "the first child in document order with this name". A table with
// open addressing holds, per name, the first child; the few names that several children
// share keep the others in a side list, ordered. Order comes from ordinals: children get
// ascending ordinals when the index is built and when they are appended, and a
// replacement takes the ordinal of the node it replaces, because it takes its position.
// Only appending, removing and replacing exist as edits, so ordinals always follow
// document order. A slot is 16 bytes, so a million children cost about 32 MB, built on
// the first lookup that needs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

namespace platform::xml_detail {

using Node = pugi::xml_node_struct;

// The name a lookup matches: the part after a namespace prefix, if any.
std::string_view MatchName(const Node* node);

class ChildIndex {
public:
    // A parent with more element children than this gets an index on its first lookup.
    static constexpr std::size_t kThreshold = 32;

    explicit ChildIndex(Node* parent);

    Node* Find(std::string_view name) const;
    // Each returns false when the index did not hold what the edit expected (or ran out
    // of ordinals); the caller then drops the index (it is rebuilt on the next lookup).
    bool Append(Node* child);
    bool Remove(Node* child);
    bool Replace(Node* oldChild, Node* newChild);

private:
    struct Entry {
        std::uint32_t ordinal;
        Node* node;
    };
    struct Slot {
        Node* node = nullptr;  // the first child of its name; nullptr for an empty slot
        std::uint32_t hash = 0;
        std::uint32_t ordinal = 0;
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };

    static std::uint32_t HashOf(std::string_view name);
    // The slot holding name, or the empty slot where it would go.
    std::size_t Probe(std::string_view name, std::uint32_t hash) const;
    void Grow();
    void EraseSlot(std::size_t at);
    void Insert(Entry entry);
    bool Take(Node* node, std::uint32_t& ordinal);

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    // Children after the first of their name, per name, in ascending ordinals.
    std::unordered_map<std::string, std::vector<Entry>, NameHash, std::equal_to<>> more_;
    std::uint32_t nextOrdinal_ = 0;
};

// The indexes of one document, by parent.
class ChildIndexes {
public:
    ChildIndex* Of(const Node* parent) const;
    ChildIndex* Build(Node* parent);
    void Drop(const Node* parent);
    // Drops the indexes of root and of its descendants; call before they are freed, or a
    // new node at a freed address could meet a stale index.
    void ForgetSubtree(const Node* root);
    void Clear() { byParent_.clear(); }

private:
    std::unordered_map<const Node*, std::unique_ptr<ChildIndex>> byParent_;
};

}  // namespace platform::xml_detail
