/*
 * Finds, adds, replaces and removes the keys and values of one hive's tree. Each lookup takes the
 * few entries that share the name's hash and then compares names, since different names can have
 * the same hash. The lists own the entries and keep their creation order; the indexes beside them
 * only point into the lists, so a change to a list and to its index belongs in the same call.
 */
#include "RegistryTree.h"

#include "RegistryNames.h"

#include <algorithm>

namespace platform::registry {
namespace {
// Callers nearly always spell a name as it was stored: the byte comparison settles those
// without decoding.
bool SameName(std::string_view stored, std::string_view name) {
    if (stored == name) {
        // This path returns before NamesEqual, so it counts its own comparison.
        CountNameComparison();
        return true;
    }
    return NamesEqual(stored, name);
}
}  // namespace

RegKey* RegKey::FindSubkey(std::string_view name) const {
    auto [first, last] = subkeyIndex_.equal_range(NameHash(name));
    for (auto it = first; it != last; ++it) {
        if (SameName(it->second->name_, name)) return it->second;
    }
    return nullptr;
}

RegKey& RegKey::AddSubkey(std::string name) {
    // Hashed first, because the name is moved into the new key on the next line.
    const std::size_t hash = NameHash(name);
    subkeys_.push_back(std::make_unique<RegKey>(std::move(name)));
    // The index may hold a plain pointer: when the list grows, only the unique_ptrs move and the
    // key stays where it is.
    subkeyIndex_.emplace(hash, subkeys_.back().get());
    return *subkeys_.back();
}

bool RegKey::RemoveSubkey(std::string_view name) {
    auto [first, last] = subkeyIndex_.equal_range(NameHash(name));
    auto entry = std::find_if(first, last,
                              [&](const auto& item) { return SameName(item.second->name_, name); });
    if (entry == last) return false;
    RegKey* victim = entry->second;
    subkeyIndex_.erase(entry);
    // This destroys the key with its whole subtree, so pointers into it end here.
    subkeys_.erase(std::find_if(subkeys_.begin(), subkeys_.end(),
                                [&](const auto& key) { return key.get() == victim; }));
    return true;
}

const RegValue* RegKey::FindValue(std::string_view name) const {
    auto [first, last] = valueIndex_.equal_range(NameHash(name));
    for (auto it = first; it != last; ++it) {
        if (SameName(values_[it->second].name, name)) return &values_[it->second];
    }
    return nullptr;
}

void RegKey::SetValue(RegValue value) {
    const std::size_t hash = NameHash(value.name);
    auto [first, last] = valueIndex_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        RegValue& existing = values_[it->second];
        if (SameName(existing.name, value.name)) {
            // The stored name stays as it is, so neither its hash nor its position in the index
            // changes.
            existing.type = value.type;
            existing.text = std::move(value.text);
            existing.number = value.number;
            return;
        }
    }
    values_.push_back(std::move(value));
    valueIndex_.emplace(hash, values_.size() - 1);
}

bool RegKey::RemoveValue(std::string_view name) {
    const RegValue* found = FindValue(name);
    if (found == nullptr) return false;
    values_.erase(values_.begin() + (found - values_.data()));
    // Later values move down by one: after removing position 1 of 4, positions 2 and 3 become 1
    // and 2, so the old index no longer fits.
    valueIndex_.clear();
    for (std::size_t i = 0; i < values_.size(); ++i)
        valueIndex_.emplace(NameHash(values_[i].name), i);
    return true;
}

void RegKey::Clear() {
    values_.clear();
    subkeys_.clear();
    valueIndex_.clear();
    subkeyIndex_.clear();
}

namespace {
template <typename Key>
Key* Follow(Key* key, const std::vector<std::string>& steps) {
    for (const auto& step : steps) {
        key = key->FindSubkey(step);
        if (key == nullptr) return nullptr;
    }
    // With no steps the result is the starting key itself.
    return key;
}
}  // namespace

RegKey* FindKey(RegKey& from, const std::vector<std::string>& steps) {
    return Follow(&from, steps);
}

const RegKey* FindKey(const RegKey& from, const std::vector<std::string>& steps) {
    return Follow(&from, steps);
}

}  // namespace platform::registry
