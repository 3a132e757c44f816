// A name index over the element children of one parent, so that finding a child by name
// among many siblings costs a hash lookup instead of a scan.
//
// The index answers "the first child in document order with this name". Children may
// share a name (loaded files can hold duplicates), so each name keeps its children ordered
// by an ordinal: children get ascending ordinals when the index is built and when they are
// appended, and a replacement takes the ordinal of the node it replaces, because it takes
// its position. Only appending, removing and replacing exist as edits, so ordinals always
// follow document order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct _xmlNode;

namespace platform::xml_detail {

class ChildIndex {
public:
    // A parent with more element children than this gets an index on its first lookup.
    static constexpr std::size_t kThreshold = 32;

    explicit ChildIndex(_xmlNode* parent);

    _xmlNode* Find(std::string_view name) const;
    // Each returns false when the index did not hold what the edit expected; the caller
    // then drops the index (it is rebuilt on the next lookup).
    void Append(_xmlNode* child);
    bool Remove(_xmlNode* child);
    bool Replace(_xmlNode* oldChild, _xmlNode* newChild);

private:
    struct Entry {
        std::uint64_t ordinal;
        _xmlNode* node;
    };
    // Nearly every name has one child; the rest are kept in ascending ordinal order.
    struct Bucket {
        Entry first;
        std::vector<Entry> more;
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };

    void Insert(Entry entry);
    bool Take(_xmlNode* node, std::uint64_t& ordinal);

    std::unordered_map<std::string, Bucket, NameHash, std::equal_to<>> byName_;
    std::uint64_t nextOrdinal_ = 0;
};

// The indexes of one document. A node's index is reached through the node's _private
// field (set only by this class), so a lookup on an unindexed parent costs nothing.
class ChildIndexes {
public:
    ChildIndexes() = default;
    ~ChildIndexes();
    ChildIndexes(const ChildIndexes&) = delete;
    ChildIndexes& operator=(const ChildIndexes&) = delete;

    static ChildIndex* Of(const _xmlNode* parent);
    ChildIndex* Build(_xmlNode* parent);
    void Drop(_xmlNode* parent);
    // Drops every index of root and its descendants; call before they are freed, or a new
    // node at a freed address could meet a stale index.
    void ForgetSubtree(_xmlNode* root);
    // Drops every index; the nodes must still be alive.
    void Clear();

private:
    std::unordered_map<_xmlNode*, std::unique_ptr<ChildIndex>> owned_;
};

}  // namespace platform::xml_detail
