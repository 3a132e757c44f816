// Modules over dlopen. The loader counts references itself; we count LoadLibraryA loads
// per handle only to run DllMain on the first load and the last free, as the platform's
// loader does.
#include "platform/Module.h"

#include <dlfcn.h>
#include <link.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unistd.h>

namespace {

// One text per thread, so a failure on another thread does not overwrite the reason this thread is
// about to read.
thread_local std::string lastError;

// Recursive: a DllMain may itself load a library.
std::recursive_mutex& LoadMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}
// Keyed by dlopen handle and touched only under LoadMutex. An entry exists while LoadLibraryA
// loads are outstanding, which is how FreeLibrary recognises a handle.
std::map<void*, int>& LoadCounts() {
    static std::map<void*, int> counts;
    return counts;
}

void SetError(std::string text) { lastError = std::move(text); }

// dlerror hands out the pending message once and clears it, so it is read a single time here; the
// fallback serves when the loader left no message.
void SetDlError(const char* fallback) {
    const char* text = dlerror();
    SetError(text ? text : fallback);
}

DLLMAIN_PROC FindDllMain(void* handle) {
    void* symbol = dlsym(handle, "DllMain");
    return reinterpret_cast<DLLMAIN_PROC>(symbol);
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    // readlink writes no terminating NUL, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string RealPath(const char* path) {
    char* resolved = realpath(path, nullptr);
    if (!resolved) return path;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

}  // namespace

// dlopen gives the same handle for a library that is already loaded, so repeated loads meet in one
// count. The lock is held across DllMain, so another thread cannot receive the handle before the
// attach call has finished.
HMODULE LoadLibraryA(LPCSTR lpLibFileName) {
    if (!lpLibFileName || !*lpLibFileName) {
        SetError("no library name");
        return nullptr;
    }
    std::lock_guard lock(LoadMutex());
    void* handle = dlopen(lpLibFileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetDlError("cannot load library");
        return nullptr;
    }
    int& count = LoadCounts()[handle];
    // The count rises before DllMain runs: if DllMain loads its own library again, that nested
    // call sees 1 and does not attach a second time.
    if (count++ == 0) {
        if (DLLMAIN_PROC main = FindDllMain(handle)) {
            if (!main(reinterpret_cast<HINSTANCE>(handle), DLL_PROCESS_ATTACH, nullptr)) {
                // A refused attach undoes both the count and the dlopen, and no detach call
                // follows. The erase ends the life of the reference count, which must not be used
                // below.
                LoadCounts().erase(handle);
                dlclose(handle);
                SetError(std::string(lpLibFileName) + ": the library refused to load");
                return nullptr;
            }
        }
    }
    // Clears what an earlier call, or a load nested in DllMain, may have left behind.
    SetError({});
    return reinterpret_cast<HMODULE>(handle);
}

BOOL FreeLibrary(HMODULE hLibModule) {
    if (!hLibModule) return FALSE;
    void* handle = reinterpret_cast<void*>(hLibModule);
    std::lock_guard lock(LoadMutex());
    // Handles obtained elsewhere, or already freed for the last time, have no entry and are turned
    // away before dlclose sees them.
    auto it = LoadCounts().find(handle);
    if (it == LoadCounts().end()) {
        SetError("not a module loaded by LoadLibraryA");
        return FALSE;
    }
    if (--it->second == 0) {
        // The detach call must come before dlclose, while the library's code is still mapped.
        LoadCounts().erase(it);
        if (DLLMAIN_PROC main = FindDllMain(handle)) {
            main(hLibModule, DLL_PROCESS_DETACH, nullptr);
        }
    }
    // Runs on every successful lookup, not just the last: it pairs with the one dlopen made by the
    // matching LoadLibraryA.
    if (dlclose(handle) != 0) {
        SetDlError("cannot unload library");
        return FALSE;
    }
    return TRUE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    if (!hModule || !lpProcName) return nullptr;
    // Drops any older loader message, so that the text reported below belongs to this lookup.
    dlerror();
    void* symbol = dlsym(reinterpret_cast<void*>(hModule), lpProcName);
    if (!symbol) {
        SetDlError("no such export");
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

// Returns the length without the NUL, or nSize when the path was cut. With nSize 8 and a 20-byte
// path, 7 bytes and a NUL are written and 8 is returned.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    if (!lpFilename || nSize == 0) return 0;
    std::string path;
    if (!hModule) {
        path = ExecutablePath();
    } else {
        link_map* map = nullptr;
        if (dlinfo(reinterpret_cast<void*>(hModule), RTLD_DI_LINKMAP, &map) != 0 || !map) {
            SetDlError("not a module");
            lpFilename[0] = '\0';
            return 0;
        }
        // The loader gives the main program an empty l_name, so its path comes from /proc instead.
        path = (map->l_name && *map->l_name) ? RealPath(map->l_name) : ExecutablePath();
    }
    if (path.empty()) {
        lpFilename[0] = '\0';
        return 0;
    }
    if (path.size() >= nSize) {
        std::memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        return nSize;
    }
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

// The handle comes back without a reference of its own, whatever dwFlags asks for, so the caller
// must not pass it to FreeLibrary to balance this call.
BOOL GetModuleHandleExA(DWORD dwFlags, LPCSTR lpModuleName, HMODULE* phModule) {
    if (!phModule) return FALSE;
    *phModule = nullptr;
    void* handle = nullptr;
    if (!(dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)) {
        handle =
            lpModuleName ? dlopen(lpModuleName, RTLD_NOW | RTLD_NOLOAD) : dlopen(nullptr, RTLD_NOW);
    } else {
        Dl_info info{};
        if (!lpModuleName || dladdr(lpModuleName, &info) == 0 || !info.dli_fname) {
            SetError("address is in no module");
            return FALSE;
        }
        // RTLD_NOLOAD turns the path into the handle of the object already in memory and does not
        // load anything new.
        handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
        if (!handle) handle = dlopen(nullptr, RTLD_NOW);  // the executable itself
    }
    if (!handle) {
        SetDlError("no such module");
        return FALSE;
    }
    // Leave the loader's count as it was; the module stays loaded by whoever loaded it.
    dlclose(handle);
    *phModule = reinterpret_cast<HMODULE>(handle);
    return TRUE;
}

// Nothing to switch off: DllMain is called here for process attach and detach, not for threads.
BOOL DisableThreadLibraryCalls(HMODULE hLibModule) { return hLibModule ? TRUE : FALSE; }

namespace platform {

std::string LastModuleError() { return lastError; }

std::string ModulePathOf(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCSTR>(address), &module)) {
        return {};
    }
    char buffer[PATH_MAX];
    const DWORD n = GetModuleFileNameA(module, buffer, sizeof buffer);
    // A result equal to the buffer size means a truncated path, which is reported as empty rather
    // than returned in part.
    if (n == 0 || n >= sizeof buffer) return {};
    return std::string(buffer, n);
}

}  // namespace platform
