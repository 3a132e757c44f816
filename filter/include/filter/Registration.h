// What registering the library writes: the class, its two ProgIDs, the in-process server
// entry with the library's real path, the Browser Helper Objects entry that makes browsers
// load it, and the type library's entries. Unregistering removes exactly these.
#pragma once

#include "platform/ComTypes.h"

#include <string>

namespace filter {

// `modulePath` is the library's full path. Both return the first failure (as an HRESULT made
// from the registry's result), or S_OK.
HRESULT RegisterServer(const std::string& modulePath);
HRESULT UnregisterServer();

// The type library alone (RegisterTypeLib / UnRegisterTypeLib).
HRESULT RegisterTypeLibrary(const std::string& modulePath);
HRESULT UnregisterTypeLibrary();

// Key paths, for tests and tools.
std::string ClassKeyPath();          // CLSID\{class} under HKEY_CLASSES_ROOT
std::string BrowserHelperKeyPath();  // under HKEY_LOCAL_MACHINE
std::string TypeLibKeyPath();        // TypeLib\{typelib} under HKEY_CLASSES_ROOT
std::string InterfaceKeyPath();      // Interface\{IMain} under HKEY_CLASSES_ROOT

}  // namespace filter
