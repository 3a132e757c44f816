#include "RegistryTree.h"

#include "RegistryNames.h"

#include <algorithm>

namespace platform::registry {

RegKey* RegKey::FindSubkey(std::string_view name) const {
    for (const auto& key : subkeys_) {
        if (NamesEqual(key->name_, name)) return key.get();
    }
    return nullptr;
}

RegKey& RegKey::AddSubkey(std::string name) {
    subkeys_.push_back(std::make_unique<RegKey>(std::move(name)));
    return *subkeys_.back();
}

bool RegKey::RemoveSubkey(std::string_view name) {
    auto it = std::find_if(subkeys_.begin(), subkeys_.end(),
                           [&](const auto& key) { return NamesEqual(key->name_, name); });
    if (it == subkeys_.end()) return false;
    subkeys_.erase(it);
    return true;
}

const RegValue* RegKey::FindValue(std::string_view name) const {
    for (const auto& value : values_) {
        if (NamesEqual(value.name, name)) return &value;
    }
    return nullptr;
}

void RegKey::SetValue(RegValue value) {
    for (auto& existing : values_) {
        if (NamesEqual(existing.name, value.name)) {
            existing.type = value.type;
            existing.text = std::move(value.text);
            existing.number = value.number;
            return;
        }
    }
    values_.push_back(std::move(value));
}

bool RegKey::RemoveValue(std::string_view name) {
    auto it = std::find_if(values_.begin(), values_.end(),
                           [&](const RegValue& value) { return NamesEqual(value.name, name); });
    if (it == values_.end()) return false;
    values_.erase(it);
    return true;
}

void RegKey::Clear() {
    values_.clear();
    subkeys_.clear();
}

RegKey* FindKey(RegKey& from, const std::vector<std::string>& steps) {
    RegKey* key = &from;
    for (const auto& step : steps) {
        key = key->FindSubkey(step);
        if (key == nullptr) return nullptr;
    }
    return key;
}

}  // namespace platform::registry
