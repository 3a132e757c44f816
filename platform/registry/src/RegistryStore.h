// The hive files: where they live, reading one, and changing one under the writers' lock.
#pragma once

#include "RegistryTree.h"
#include "platform/WinTypes.h"

#include <functional>

namespace platform::registry {

enum class Hive { ClassesRoot, CurrentUser, LocalMachine };

const char* HiveName(Hive hive);

// Reads the hive as it is stored now (no lock: files are only ever replaced whole). A
// missing file is an empty hive; a damaged one is ERROR_BADDB.
LSTATUS LoadHive(Hive hive, RegKey& root);

// Changes the hive under the writers' lock. The change sets changed when it altered the
// tree; only then is the file rewritten. A result other than ERROR_SUCCESS from the change
// leaves the file as it was and is returned.
using HiveChange = std::function<LSTATUS(RegKey& root, bool& changed)>;
LSTATUS UpdateHive(Hive hive, const HiveChange& change);

}  // namespace platform::registry
