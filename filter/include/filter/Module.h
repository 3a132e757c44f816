// The library module: its lock count (the reasons to stay loaded), the cached single-
// instance class factory, the entry point's checks and the bodies of the exports.
//
// The lock count goes up and down with every reference to the filter object beyond the
// factory's own, every client reference to the factory beyond the cached one, LockServer,
// every live browser sink and page handler, every running quit thread, and the reload
// thread, which never ends: once it runs, the module never says it can unload. The library
// is linked to stay mapped once loaded, so even a host that unloads it regardless cannot
// pull the code from under these threads.
#pragma once

#include "platform/ComTypes.h"
#include "platform/Guid.h"

#include <string>

namespace filter::module {

void Lock();
void Unlock();
long LockCount();

// Holds one module lock for its lifetime.
class ScopedLock {
public:
    ScopedLock() { Lock(); }
    ~ScopedLock() { Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;
};

// Whether a process whose executable has this full path may load the filter: not the
// shell ("explorer.exe", any letter case).
bool MayLoadInto(std::string_view executablePath);

// Entry point bodies. ProcessAttach answers FALSE to refuse the process.
BOOL ProcessAttach(HINSTANCE instance);
void ProcessDetach();

HRESULT CanUnloadNow();
HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** result);

// The library's own file, found from an address inside it.
std::string ModulePath();

}  // namespace filter::module
