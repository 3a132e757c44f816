// The hive files: where they live, reading one, and changing one under the writers' lock.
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

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform::registry {

enum class Hive { ClassesRoot, CurrentUser, LocalMachine };

const char* HiveName(Hive hive);

// The hive as it is stored now, shared and read-only: a missing file is an empty hive, a
// damaged one ERROR_BADDB, an unreadable one ERROR_CANTREAD.
LSTATUS LoadHive(Hive hive, std::shared_ptr<const RegKey>& root);

// What makes a hive damaged: its file and the first line that breaks the layout.
struct HiveDamage {
    std::string file;
    std::size_t line = 0;
};
// Fills damage and returns true when the hive's file is damaged now.
bool FindHiveDamage(Hive hive, HiveDamage& damage);

// Changes the hive under the writers' lock. The change sets changed when it altered the
// tree; only then is the file rewritten. A result other than ERROR_SUCCESS from the change
// leaves the file as it was and is returned. A file that cannot be written for want of
// space gives ERROR_DISK_FULL, and the old file stays as it was.
using HiveChange = std::function<LSTATUS(RegKey& root, bool& changed)>;
LSTATUS UpdateHive(Hive hive, const HiveChange& change);

}  // namespace platform::registry
