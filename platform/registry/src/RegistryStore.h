// The hive files: where they live, reading one, and changing one under the writers' lock.
// A hive may be stored in several stores (the machine-wide ones and the user's); each
// store's file is read and cached on its own, and the registry's operations lay them over
// one another (Registry.cpp).
//
// Readers share one parsed copy of each hive per process and parse again only when the
// file changed. A stat of the file (device, inode, size, modification and change times)
// decides that; a file changed so recently that a second change could share its time stamps
// is read again and compared byte for byte with the copy, until its time stamps are older
// than any such change could be. So a program that polls a value reads no file at all
// while nothing changes, and never misses a change, also not one made by hand.
#pragma once

#include "RegistryTree.h"
#include "platform/WinTypes.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace platform::registry {

enum class Hive { ClassesRoot, CurrentUser, LocalMachine };

const char* HiveName(Hive hive);

// Machine-wide stores beyond this many (in XDG_CONFIG_DIRS) are not read.
constexpr std::size_t kMaxMachineStores = 8;

// One store's file of a hive: the user's store (slot 0) or the i-th machine-wide store
// (slot i, from 1, in the order of XDG_CONFIG_DIRS).
struct HiveFile {
    Hive hive = Hive::CurrentUser;
    std::string folder;  // empty when it cannot be named (neither XDG_CONFIG_HOME nor HOME)
    std::size_t slot = 0;
    bool Machine() const { return slot != 0; }
};

// One item per store a hive is read from, at most kMaxMachineStores + 1 of them, kept in
// place: a registry read makes no allocation for the list of its stores.
template <typename T>
class PerStore {
public:
    static constexpr std::size_t kCapacity = kMaxMachineStores + 1;

    void push_back(T item) {
        if (size_ < kCapacity) items_[size_++] = std::move(item);
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& front() const { return items_[0]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + size_; }

private:
    std::array<T, kCapacity> items_{};
    std::size_t size_ = 0;
};

// Whether this process changes the machine-wide store: PALISAR_REGISTRY_SCOPE is "machine".
bool MachineScope();

// The files a read of the hive consults, most important first: for HKEY_LOCAL_MACHINE and
// HKEY_CLASSES_ROOT every machine-wide store, then (outside the machine scope) the user's;
// for HKEY_CURRENT_USER the user's alone.
PerStore<HiveFile> ReadOrder(Hive hive);
// The file that changes of the hive go to: the user's, or in the machine scope the first
// machine-wide store for HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT.
HiveFile WriteTarget(Hive hive);

// The file as it is stored now, shared and read-only: a missing file is an empty hive, a
// damaged one ERROR_BADDB, an unreadable one ERROR_CANTREAD.
LSTATUS LoadHive(const HiveFile& file, std::shared_ptr<const RegKey>& root);

// What makes a hive damaged: its file and the first line that breaks the layout.
struct HiveDamage {
    std::string file;
    std::size_t line = 0;
};
// Fills damage and returns true when the file is damaged now.
bool FindHiveDamage(const HiveFile& file, HiveDamage& damage);

// Changes the file under the writers' lock. The change sets changed when it altered the
// tree; only then is the file rewritten. A result other than ERROR_SUCCESS from the change
// leaves the file as it was and is returned. A file that cannot be written for want of
// space gives ERROR_DISK_FULL, one the process may not write ERROR_ACCESS_DENIED; the old
// file stays as it was. A machine-wide store is written readable by everyone (folders
// 0755, files 0644), the user's store private to the user (0700, 0600).
using HiveChange = std::function<LSTATUS(RegKey& root, bool& changed)>;
LSTATUS UpdateHive(const HiveFile& file, const HiveChange& change);

}  // namespace platform::registry
