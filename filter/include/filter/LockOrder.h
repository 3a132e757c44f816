// The filter's locks in their one order, outermost first:
//   lifecycle lock -> filter lock -> registry lock -> one sink lock -> settings lock.
// A lock may be taken while only locks above it are held, never the other way round.
//
// Each level is a small struct holding one Mutex field, and every level names the next one
// with ACQUIRED_BEFORE through an exemplar pointer (declared, never defined: attributes do
// not evaluate it). The analysis orders locks by their field declarations, so every mutex
// of a level (each window's sink lock, for instance) takes part, and because each level
// points inward the whole order is known wherever a lock is taken, whatever the compiler
// has seen before.
#pragma once

#include "filter/Mutex.h"

namespace filter {

struct SettingsLockLevel {
    Mutex settingsLock;
};

struct SinkLockLevel {
    Mutex sinkLock ACQUIRED_BEFORE(inner->settingsLock);
    static SettingsLockLevel* inner;
};

struct RegistryLockLevel {
    Mutex registryLock ACQUIRED_BEFORE(inner->sinkLock);
    static SinkLockLevel* inner;
};

struct FilterLockLevel {
    Mutex filterLock ACQUIRED_BEFORE(inner->registryLock);
    static RegistryLockLevel* inner;
};

struct LifecycleLockLevel {
    Mutex lifecycleLock ACQUIRED_BEFORE(inner->filterLock);
    static FilterLockLevel* inner;
};

}  // namespace filter
