// The Reg* operations over the hive files: handle bookkeeping, rights, the platform's result
// codes, and the stores of a hive laid over one another. Readers take the process's shared
// copy of each store's file (re-read when the file changed); changes go through UpdateHive
// into the one store the process writes.
#include "platform/Registry.h"

#include "RegistryNames.h"
#include "RegistryStore.h"
#include "RegistryTree.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_set>
#include <vector>

using platform::registry::Hive;
using platform::registry::HiveFile;
using platform::registry::RegKey;
using platform::registry::RegValue;

struct RegistryKeyHandle {
    Hive hive;
    std::vector<std::string> path;  // steps from the hive root, as stored
    REGSAM access;
};

namespace {

RegistryKeyHandle classesRoot{Hive::ClassesRoot, {}, KEY_ALL_ACCESS};
RegistryKeyHandle currentUser{Hive::CurrentUser, {}, KEY_ALL_ACCESS};
RegistryKeyHandle localMachine{Hive::LocalMachine, {}, KEY_ALL_ACCESS};

bool IsPredefined(HKEY key) {
    return key == &classesRoot || key == &currentUser || key == &localMachine;
}

// Handles handed out and not yet closed, so a stale or foreign handle is refused.
class OpenHandles {
public:
    HKEY Add(RegistryKeyHandle handle) {
        auto* key = new (std::nothrow) RegistryKeyHandle(std::move(handle));
        if (key == nullptr) return nullptr;
        std::lock_guard<std::mutex> guard(mutex_);
        open_.insert(key);
        return key;
    }

    // Copies the handle's data so a concurrent close cannot pull it away mid-operation.
    bool Get(HKEY key, RegistryKeyHandle& copy) {
        if (IsPredefined(key)) {
            copy = *key;
            return true;
        }
        std::lock_guard<std::mutex> guard(mutex_);
        if (open_.count(key) == 0) return false;
        copy = *key;
        return true;
    }

    bool Remove(HKEY key) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (open_.erase(key) == 0) return false;
        }
        delete key;
        return true;
    }

private:
    std::mutex mutex_;
    std::unordered_set<HKEY> open_;
};

OpenHandles& Handles() {
    static OpenHandles* const handles = new OpenHandles();  // outlives static destructors
    return *handles;
}

bool Has(const RegistryKeyHandle& handle, REGSAM rights) {
    return (handle.access & rights) == rights;
}

// Finds the handle's own key in the tree; nullptr when it was deleted since it was opened.
RegKey* HandleKey(RegKey& root, const RegistryKeyHandle& handle) {
    return platform::registry::FindKey(root, handle.path);
}

// A hive as its readers see it: the trees of the stores a read consults, most important
// first (platform::registry::ReadOrder).
using Layers = platform::registry::PerStore<std::shared_ptr<const RegKey>>;
// The keys of one path in the stores that hold it, most important first.
using LayerKeys = platform::registry::PerStore<const RegKey*>;

// Loads the hive's stores; a store that fails (damaged, unreadable) fails the whole view.
// `except`, when given, leaves out that store (the one a writer reads afresh itself).
LSTATUS LoadLayers(Hive hive, Layers& layers, const HiveFile* except = nullptr) {
    layers = Layers();
    // The user's own hive has one store: the polls of its values take no detour.
    if (hive == Hive::CurrentUser) {
        if (except != nullptr) return ERROR_SUCCESS;
        std::shared_ptr<const RegKey> root;
        const LSTATUS status =
            platform::registry::LoadHive(platform::registry::WriteTarget(hive), root);
        if (status == ERROR_SUCCESS) layers.push_back(std::move(root));
        return status;
    }
    for (const HiveFile& file : platform::registry::ReadOrder(hive)) {
        if (except != nullptr && file.slot == except->slot) continue;
        std::shared_ptr<const RegKey> root;
        if (LSTATUS status = platform::registry::LoadHive(file, root); status != ERROR_SUCCESS)
            return status;
        layers.push_back(std::move(root));
    }
    return ERROR_SUCCESS;
}

// The key at `path` in each store that holds it, most important first; empty when none does.
LayerKeys KeysAt(const Layers& layers, const std::vector<std::string>& path) {
    LayerKeys keys;
    for (const auto& root : layers) {
        if (const RegKey* key = platform::registry::FindKey(*root, path)) keys.push_back(key);
    }
    return keys;
}

// The handle's key in the tree a writer changes, made there (with the names its handle has)
// when only the other stores hold it so far; nullptr when no store holds it. Sets changed
// when it made a key.
RegKey* WritableKey(RegKey& root, const RegistryKeyHandle& handle, const Layers& others,
                    bool& changed) {
    if (RegKey* key = HandleKey(root, handle)) return key;
    if (KeysAt(others, handle.path).empty()) return nullptr;
    RegKey* current = &root;
    for (const std::string& step : handle.path) {
        RegKey* next = current->FindSubkey(step);
        if (next == nullptr) {
            next = &current->AddSubkey(step);
            changed = true;
        }
        current = next;
    }
    return current;
}

std::string_view ValueName(const char* name) { return name == nullptr ? "" : name; }

struct Resolved {
    RegistryKeyHandle handle;
    std::vector<std::string> steps;
};

LSTATUS Resolve(HKEY key, const char* subKey, Resolved& out) {
    if (key == nullptr || !Handles().Get(key, out.handle)) return ERROR_INVALID_HANDLE;
    return platform::registry::SplitKeyPath(subKey, out.steps);
}

LSTATUS OpenedKey(const RegistryKeyHandle& parent, const std::vector<const RegKey*>& chain,
                  REGSAM access, HKEY* result) {
    RegistryKeyHandle handle{parent.hive, parent.path, access & KEY_ALL_ACCESS};
    for (const RegKey* key : chain) handle.path.push_back(key->Name());
    *result = Handles().Add(std::move(handle));
    return *result != nullptr ? ERROR_SUCCESS : ERROR_OUTOFMEMORY;
}

}  // namespace

HKEY const HKEY_CLASSES_ROOT = &classesRoot;
HKEY const HKEY_CURRENT_USER = &currentUser;
HKEY const HKEY_LOCAL_MACHINE = &localMachine;

LSTATUS RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result) {
    (void)options;
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Resolved target;
    LSTATUS status = Resolve(key, subKey, target);
    if (status != ERROR_SUCCESS) return status;
    Layers layers;
    status = LoadLayers(target.handle.hive, layers);
    if (status != ERROR_SUCCESS) return status;
    LayerKeys current = KeysAt(layers, target.handle.path);
    if (current.empty()) return ERROR_KEY_DELETED;
    // Each step is the key of every store that has it below the step before; its name is
    // the one the most important of them gave it.
    std::vector<const RegKey*> chain;
    for (const auto& step : target.steps) {
        LayerKeys next;
        for (const RegKey* key : current) {
            if (const RegKey* found = key->FindSubkey(step)) next.push_back(found);
        }
        if (next.empty()) return ERROR_FILE_NOT_FOUND;
        chain.push_back(next.front());
        current = next;
    }
    return OpenedKey(target.handle, chain, access, result);
}

LSTATUS RegCreateKeyExA(HKEY key, const char* subKey, REGSAM access, HKEY* result,
                        DWORD* disposition) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Resolved target;
    LSTATUS status = Resolve(key, subKey, target);
    if (status != ERROR_SUCCESS) return status;
    if (target.handle.path.size() + target.steps.size() > platform::registry::kMaxKeyDepth) {
        return ERROR_INVALID_PARAMETER;
    }
    const HiveFile written = platform::registry::WriteTarget(target.handle.hive);
    Layers others;
    status = LoadLayers(target.handle.hive, others, &written);
    if (status != ERROR_SUCCESS) return status;
    std::vector<std::string> names;
    bool created = false;
    status = platform::registry::UpdateHive(written, [&](RegKey& root, bool& changed) -> LSTATUS {
        names.clear();
        created = false;
        RegKey* current = WritableKey(root, target.handle, others, changed);
        if (current == nullptr) return ERROR_KEY_DELETED;
        LayerKeys elsewhere = KeysAt(others, target.handle.path);
        for (const auto& step : target.steps) {
            LayerKeys below;
            for (const RegKey* key : elsewhere) {
                if (const RegKey* found = key->FindSubkey(step)) below.push_back(found);
            }
            RegKey* next = current->FindSubkey(step);
            if (next == nullptr) {
                // A key another store already has is opened, not created: it takes that
                // store's name and needs no right to create it.
                if (below.empty() && !Has(target.handle, KEY_CREATE_SUB_KEY))
                    return ERROR_ACCESS_DENIED;
                next = &current->AddSubkey(below.empty() ? step : below.front()->Name());
                changed = true;
                if (below.empty()) created = true;
            }
            names.push_back(next->Name());
            current = next;
            elsewhere = below;
        }
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS) return status;
    RegistryKeyHandle handle{target.handle.hive, target.handle.path, access & KEY_ALL_ACCESS};
    handle.path.insert(handle.path.end(), names.begin(), names.end());
    *result = Handles().Add(std::move(handle));
    if (*result == nullptr) return ERROR_OUTOFMEMORY;
    if (disposition != nullptr)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
    if (key == nullptr) return ERROR_INVALID_HANDLE;
    if (IsPredefined(key)) return ERROR_SUCCESS;
    return Handles().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryValueExA(HKEY key, const char* valueName, DWORD* type, BYTE* data,
                         DWORD* dataSize) {
    if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
    Resolved target;
    LSTATUS status = Resolve(key, nullptr, target);
    if (status != ERROR_SUCCESS) return status;
    if (!Has(target.handle, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    Layers layers;
    status = LoadLayers(target.handle.hive, layers);
    if (status != ERROR_SUCCESS) return status;
    const LayerKeys keys = KeysAt(layers, target.handle.path);
    if (keys.empty()) return ERROR_KEY_DELETED;
    const RegValue* value = nullptr;
    for (const RegKey* key : keys) {
        value = key->FindValue(ValueName(valueName));
        if (value != nullptr) break;
    }
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;

    std::string bytes;
    if (value->type == REG_DWORD) {
        bytes.resize(sizeof(DWORD));
        std::memcpy(bytes.data(), &value->number, sizeof(DWORD));
    } else {
        bytes = value->text;
        bytes += '\0';
    }
    if (type != nullptr) *type = value->type;
    if (dataSize == nullptr) return ERROR_SUCCESS;
    DWORD needed = static_cast<DWORD>(bytes.size());
    bool fits = *dataSize >= needed;
    *dataSize = needed;
    if (data == nullptr) return ERROR_SUCCESS;
    if (!fits) return ERROR_MORE_DATA;
    // A text value's bytes already end with its NUL.
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
    std::memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY key, const char* valueName, DWORD type, const BYTE* data,
                       DWORD dataSize) {
    Resolved target;
    LSTATUS status = Resolve(key, nullptr, target);
    if (status != ERROR_SUCCESS) return status;
    if (!Has(target.handle, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    if (data == nullptr && dataSize != 0) return ERROR_INVALID_PARAMETER;
    RegValue value;
    value.name = ValueName(valueName);
    value.type = type;
    if (type == REG_DWORD) {
        if (dataSize != sizeof(DWORD)) return ERROR_INVALID_PARAMETER;
        std::memcpy(&value.number, data, sizeof(DWORD));
    } else if (type == REG_SZ) {
        const char* text = reinterpret_cast<const char*>(data);
        std::string_view bytes(text == nullptr ? "" : text, dataSize);
        value.text = bytes.substr(0, bytes.find('\0'));
    } else {
        return ERROR_INVALID_PARAMETER;
    }
    const HiveFile written = platform::registry::WriteTarget(target.handle.hive);
    Layers others;
    status = LoadLayers(target.handle.hive, others, &written);
    if (status != ERROR_SUCCESS) return status;
    return platform::registry::UpdateHive(written, [&](RegKey& root, bool& changed) -> LSTATUS {
        RegKey* current = WritableKey(root, target.handle, others, changed);
        if (current == nullptr) return ERROR_KEY_DELETED;
        const RegValue* old = current->FindValue(value.name);
        if (old == nullptr || old->type != value.type || old->text != value.text ||
            old->number != value.number) {
            current->SetValue(value);
            changed = true;
        }
        return ERROR_SUCCESS;
    });
}

namespace {

// For the changes that only take away: the handle's key in the written tree, or why there
// is none: ERROR_FILE_NOT_FOUND when only another store holds it (nothing of this store's to
// take), ERROR_KEY_DELETED when none does.
LSTATUS OwnKey(RegKey& root, const RegistryKeyHandle& handle, const Layers& others, RegKey*& key) {
    key = HandleKey(root, handle);
    if (key != nullptr) return ERROR_SUCCESS;
    return KeysAt(others, handle.path).empty() ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND;
}

}  // namespace

LSTATUS RegDeleteValueA(HKEY key, const char* valueName) {
    Resolved target;
    LSTATUS status = Resolve(key, nullptr, target);
    if (status != ERROR_SUCCESS) return status;
    if (!Has(target.handle, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    const HiveFile written = platform::registry::WriteTarget(target.handle.hive);
    Layers others;
    status = LoadLayers(target.handle.hive, others, &written);
    if (status != ERROR_SUCCESS) return status;
    return platform::registry::UpdateHive(written, [&](RegKey& root, bool& changed) -> LSTATUS {
        RegKey* current = nullptr;
        if (LSTATUS own = OwnKey(root, target.handle, others, current); own != ERROR_SUCCESS)
            return own;
        changed = current->RemoveValue(ValueName(valueName));
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

namespace {

enum class DeleteMode { KeyWithoutSubkeys, Tree };

// Removes the key at steps below the handle's key. The key itself (no steps) cannot be a
// hive root.
LSTATUS DeleteKeyAt(const Resolved& target, DeleteMode mode) {
    const HiveFile written = platform::registry::WriteTarget(target.handle.hive);
    Layers others;
    if (LSTATUS status = LoadLayers(target.handle.hive, others, &written); status != ERROR_SUCCESS)
        return status;
    return platform::registry::UpdateHive(written, [&](RegKey& root, bool& changed) -> LSTATUS {
        RegKey* base = nullptr;
        if (LSTATUS own = OwnKey(root, target.handle, others, base); own != ERROR_SUCCESS)
            return own;
        std::vector<std::string> full = target.handle.path;
        full.insert(full.end(), target.steps.begin(), target.steps.end());
        if (full.empty()) return ERROR_ACCESS_DENIED;
        RegKey* victim = platform::registry::FindKey(*base, target.steps);
        if (victim == nullptr) return ERROR_FILE_NOT_FOUND;
        if (mode == DeleteMode::KeyWithoutSubkeys && !victim->Subkeys().empty()) {
            return ERROR_ACCESS_DENIED;
        }
        std::vector<std::string> parentPath(full.begin(), full.end() - 1);
        RegKey* parent = platform::registry::FindKey(root, parentPath);
        changed = parent != nullptr && parent->RemoveSubkey(full.back());
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

}  // namespace

LSTATUS RegDeleteKeyA(HKEY key, const char* subKey) {
    if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
    Resolved target;
    LSTATUS status = Resolve(key, subKey, target);
    if (status != ERROR_SUCCESS) return status;
    if (target.steps.empty() && !Has(target.handle, KEY_DELETE)) return ERROR_ACCESS_DENIED;
    return DeleteKeyAt(target, DeleteMode::KeyWithoutSubkeys);
}

LSTATUS RegDeleteTreeA(HKEY key, const char* subKey) {
    Resolved target;
    LSTATUS status = Resolve(key, subKey, target);
    if (status != ERROR_SUCCESS) return status;
    if (!target.steps.empty()) return DeleteKeyAt(target, DeleteMode::Tree);
    if (!Has(target.handle, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_SET_VALUE)) {
        return ERROR_ACCESS_DENIED;
    }
    const HiveFile written = platform::registry::WriteTarget(target.handle.hive);
    Layers others;
    status = LoadLayers(target.handle.hive, others, &written);
    if (status != ERROR_SUCCESS) return status;
    return platform::registry::UpdateHive(written, [&](RegKey& root, bool& changed) -> LSTATUS {
        RegKey* current = nullptr;
        const LSTATUS own = OwnKey(root, target.handle, others, current);
        // A key only other stores hold has no contents of this store's: nothing to clear.
        if (own == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
        if (own != ERROR_SUCCESS) return own;
        changed = !current->Values().empty() || !current->Subkeys().empty();
        current->Clear();
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize) {
    if (name == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER;
    Resolved target;
    LSTATUS status = Resolve(key, nullptr, target);
    if (status != ERROR_SUCCESS) return status;
    if (!Has(target.handle, KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    Layers layers;
    status = LoadLayers(target.handle.hive, layers);
    if (status != ERROR_SUCCESS) return status;
    const LayerKeys keys = KeysAt(layers, target.handle.path);
    if (keys.empty()) return ERROR_KEY_DELETED;
    // The first store's subkeys, then each later store's that no store before it has.
    const std::string* listed = nullptr;
    std::size_t remaining = index;
    if (remaining < keys.front()->Subkeys().size()) {
        listed = &keys.front()->Subkeys()[remaining]->Name();
    } else {
        remaining -= keys.front()->Subkeys().size();
    }
    for (std::size_t i = 1; i < keys.size() && listed == nullptr; ++i) {
        for (const auto& subkey : keys[i]->Subkeys()) {
            bool shadowed = false;
            for (std::size_t j = 0; j < i && !shadowed; ++j) {
                shadowed = keys[j]->FindSubkey(subkey->Name()) != nullptr;
            }
            if (shadowed) continue;
            if (remaining == 0) {
                listed = &subkey->Name();
                break;
            }
            --remaining;
        }
    }
    if (listed == nullptr) return ERROR_NO_MORE_ITEMS;
    const std::string& found = *listed;
    if (*nameSize <= found.size()) {
        *nameSize = static_cast<DWORD>(found.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(name, found.c_str(), found.size() + 1);
    *nameSize = static_cast<DWORD>(found.size());
    return ERROR_SUCCESS;
}

namespace platform {

std::optional<RegistryDamage> FindRegistryDamage(HKEY key) {
    RegistryKeyHandle handle;
    if (key == nullptr || !Handles().Get(key, handle)) return std::nullopt;
    for (const HiveFile& file : platform::registry::ReadOrder(handle.hive)) {
        platform::registry::HiveDamage damage;
        if (platform::registry::FindHiveDamage(file, damage))
            return RegistryDamage{std::move(damage.file), damage.line};
    }
    return std::nullopt;
}

std::string DescribeRegistryDamage(const RegistryDamage& damage) {
    return "the registry file " + damage.file + " is damaged (line " + std::to_string(damage.line) +
           ")";
}

}  // namespace platform
