// The in-memory form of one hive: keys with their values and subkeys, in creation order.
// A writer reads a hive from its file, changes it and writes it back; readers share one
// parsed copy per process until the file changes (RegistryStore).
//
// Every key keeps a hash index of its subkeys and one of its values beside the lists, by
// NameHash, so a lookup among thousands of siblings is one probe and reading a file with n
// siblings takes time linear in n. Removals are rare (a user deleting a key or value) and
// renumber the value index, which is linear in the key's own entries.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::registry {

struct RegValue {
    std::string name;  // "" is the key's default value
    DWORD type = 0;    // REG_SZ or REG_DWORD
    std::string text;  // REG_SZ, without its terminating NUL
    DWORD number = 0;  // REG_DWORD
};

class RegKey {
public:
    explicit RegKey(std::string name) : name_(std::move(name)) {}
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    const std::string& Name() const { return name_; }
    const std::vector<RegValue>& Values() const { return values_; }
    const std::vector<std::unique_ptr<RegKey>>& Subkeys() const { return subkeys_; }

    RegKey* FindSubkey(std::string_view name) const;
    // Appends a subkey; the caller has made sure no subkey of that name exists.
    RegKey& AddSubkey(std::string name);
    bool RemoveSubkey(std::string_view name);

    const RegValue* FindValue(std::string_view name) const;
    // Replaces the data of an existing value (keeping its name's case) or appends one.
    void SetValue(RegValue value);
    bool RemoveValue(std::string_view name);

    void Clear();

private:
    std::string name_;
    std::vector<RegValue> values_;
    std::vector<std::unique_ptr<RegKey>> subkeys_;
    std::unordered_multimap<std::size_t, RegKey*> subkeyIndex_;
    std::unordered_multimap<std::size_t, std::size_t> valueIndex_;  // position in values_
};

// Follows the steps from the key; nullptr when one is missing.
RegKey* FindKey(RegKey& from, const std::vector<std::string>& steps);
const RegKey* FindKey(const RegKey& from, const std::vector<std::string>& steps);

}  // namespace platform::registry
