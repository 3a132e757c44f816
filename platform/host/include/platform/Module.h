// Loadable modules (LoadLibraryA / GetProcAddress / FreeLibrary / GetModuleFileNameA /
// GetModuleHandleExA) over the dynamic loader.
//
// Kept:
// - LoadLibraryA(path) loads with RTLD_NOW | RTLD_LOCAL and counts loads per module. On a
//   module's first load it calls the module's exported `DllMain` (extern "C", DLLMAIN_PROC),
//   if it has one, with DLL_PROCESS_ATTACH; a FALSE answer unloads it again and the load
//   fails (null), which is how a library refuses a process. The last FreeLibrary calls
//   DllMain with DLL_PROCESS_DETACH before unloading. Modules reached only through
//   GetModuleHandleExA are not counted and never see DllMain from here.
// - GetProcAddress: dlsym in that module only; null when absent.
// - GetModuleFileNameA(null) is the executable's full path (/proc/self/exe resolved);
//   for a module it is the full real path of its file. Copies at most nSize-1 bytes plus
//   NUL and returns the bytes copied (nSize when cut short), 0 on failure.
// - GetModuleHandleExA with GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS (and
//   ..._UNCHANGED_REFCOUNT, which is always assumed): the module holding an address, so a
//   library can find its own file.
// - DisableThreadLibraryCalls: accepted; thread notifications never happen here.
//
// Not kept: thread attach/detach notifications, pinning, search paths beyond the loader's own,
// resources inside modules, GetLastError (LastModuleError gives the loader's text).
#pragma once

#include <string>

#include "platform/ComTypes.h"

using FARPROC = void (*)();
using DLLMAIN_PROC = BOOL (*)(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved);

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;

HMODULE LoadLibraryA(LPCSTR lpLibFileName);
BOOL FreeLibrary(HMODULE hLibModule);
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
BOOL GetModuleHandleExA(DWORD dwFlags, LPCSTR lpModuleName, HMODULE* phModule);
BOOL DisableThreadLibraryCalls(HMODULE hLibModule);

namespace platform {
// The loader's message for the last failure in this thread ("" when none).
std::string LastModuleError();
// Convenience: the full path of the module containing `address`, "" when unknown.
std::string ModulePathOf(const void* address);
// GetProcAddress cast to the function type the caller names.
template <typename Fn>
Fn GetProcAddressAs(HMODULE module, LPCSTR name) {
    return reinterpret_cast<Fn>(GetProcAddress(module, name));
}
}  // namespace platform
