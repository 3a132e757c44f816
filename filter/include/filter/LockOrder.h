// The filter's locks in their one order, outermost first (the one place it is written; the
// other comments point here):
//   load lock -> lifecycle lock -> filter lock -> window list lock -> settings lock.
// A lock may be taken while only locks above it are held, never the other way round.
//
//   load lock         one settings load at a time (FilterSettings); held for the whole
//                     load, taken with no other lock held
//   lifecycle lock    start and end of the filter's run (Main: gate state, session, timer)
//   filter lock       writes of the windows' page hosts and the page-host table (Main)
//   window list lock  the list of browser windows and their sinks (Main)
//   settings lock     the settings fields and site lists (FilterSettings), innermost
//
// The request filter takes none of them: it reads `active` and `banners` as atomic words and
// the page hosts from the published page-host table (PageHostTable.h). A page handler's
// lock (PageEventHandler.h) guards only its sink reference; nothing is taken while it is
// held and it is never taken while another is, so it stands outside the order.
//
// Each level is a small struct holding one Mutex field, and every level names the next one
// with ACQUIRED_BEFORE through an exemplar pointer (declared, never defined: attributes do
// not evaluate it). The analysis orders locks by their field declarations, so every mutex
// of a level takes part, and because each level points inward the whole order is known
// wherever a lock is taken, whatever the compiler has seen before.
#pragma once

#include "filter/Mutex.h"

namespace filter {

struct SettingsLockLevel {
    Mutex settingsLock;
};

struct WindowListLockLevel {
    Mutex windowListLock ACQUIRED_BEFORE(inner->settingsLock);
    static SettingsLockLevel* inner;
};

struct FilterLockLevel {
    Mutex filterLock ACQUIRED_BEFORE(inner->windowListLock);
    static WindowListLockLevel* inner;
};

struct LifecycleLockLevel {
    Mutex lifecycleLock ACQUIRED_BEFORE(inner->filterLock);
    static FilterLockLevel* inner;
};

struct LoadLockLevel {
    Mutex loadLock ACQUIRED_BEFORE(inner->lifecycleLock);
    static LifecycleLockLevel* inner;
};

}  // namespace filter
