#include "ChildIndex.h"

#include <libxml/tree.h>

#include <algorithm>

namespace platform::xml_detail {
namespace {

std::string_view NameOf(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

}  // namespace

ChildIndex::ChildIndex(xmlNode* parent) {
    std::size_t count = 0;
    for (xmlNode* c = parent->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) ++count;
    }
    byName_.reserve(count);
    for (xmlNode* c = parent->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) Insert({nextOrdinal_++, c});
    }
}

xmlNode* ChildIndex::Find(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.first.node;
}

void ChildIndex::Append(xmlNode* child) { Insert({nextOrdinal_++, child}); }

bool ChildIndex::Remove(xmlNode* child) {
    std::uint64_t ordinal = 0;
    return Take(child, ordinal);
}

bool ChildIndex::Replace(xmlNode* oldChild, xmlNode* newChild) {
    std::uint64_t ordinal = 0;
    if (!Take(oldChild, ordinal)) return false;
    Insert({ordinal, newChild});
    return true;
}

void ChildIndex::Insert(Entry entry) {
    const std::string_view name = NameOf(entry.node);
    auto it = byName_.find(name);
    if (it == byName_.end()) {
        byName_.emplace(std::string(name), Bucket{entry, {}});
        return;
    }
    Bucket& bucket = it->second;
    if (entry.ordinal < bucket.first.ordinal) {
        bucket.more.insert(bucket.more.begin(), bucket.first);
        bucket.first = entry;
        return;
    }
    const auto pos =
        std::upper_bound(bucket.more.begin(), bucket.more.end(), entry.ordinal,
                         [](std::uint64_t ordinal, const Entry& e) { return ordinal < e.ordinal; });
    bucket.more.insert(pos, entry);
}

bool ChildIndex::Take(xmlNode* node, std::uint64_t& ordinal) {
    const auto it = byName_.find(NameOf(node));
    if (it == byName_.end()) return false;
    Bucket& bucket = it->second;
    if (bucket.first.node == node) {
        ordinal = bucket.first.ordinal;
        if (bucket.more.empty()) {
            byName_.erase(it);
        } else {
            bucket.first = bucket.more.front();
            bucket.more.erase(bucket.more.begin());
        }
        return true;
    }
    const auto pos = std::find_if(bucket.more.begin(), bucket.more.end(),
                                  [node](const Entry& e) { return e.node == node; });
    if (pos == bucket.more.end()) return false;
    ordinal = pos->ordinal;
    bucket.more.erase(pos);
    return true;
}

ChildIndexes::~ChildIndexes() { Clear(); }

ChildIndex* ChildIndexes::Of(const xmlNode* parent) {
    return static_cast<ChildIndex*>(parent->_private);
}

ChildIndex* ChildIndexes::Build(xmlNode* parent) {
    auto index = std::make_unique<ChildIndex>(parent);
    ChildIndex* raw = index.get();
    owned_[parent] = std::move(index);
    parent->_private = raw;
    return raw;
}

void ChildIndexes::Drop(xmlNode* parent) {
    if (parent->_private == nullptr) return;
    parent->_private = nullptr;
    owned_.erase(parent);
}

void ChildIndexes::ForgetSubtree(xmlNode* root) {
    if (owned_.empty()) return;
    xmlNode* node = root;
    while (node != nullptr) {
        Drop(node);
        // Only elements carry indexes; other nodes' children (if any) are not descended.
        if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
            node = node->children;
            continue;
        }
        while (node != root && node->next == nullptr) node = node->parent;
        if (node == root) break;
        node = node->next;
    }
}

void ChildIndexes::Clear() {
    for (auto& [node, index] : owned_) node->_private = nullptr;
    owned_.clear();
}

}  // namespace platform::xml_detail
