// A loadable test library carrying its own copy of platform_host, exported the way the
// filter library exports itself (a version script keeps everything else local). It reports
// through the host's message boxes, which proves that its copy reaches the host's services.
#include "platform/Module.h"
#include "platform/WinUser.h"

extern "C" {

BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        MessageBoxA(nullptr, "attach", "TestModule", MB_OK);
        return TESTMODULE_ACCEPT ? TRUE : FALSE;
    }
    if (reason == DLL_PROCESS_DETACH) MessageBoxA(nullptr, "detach", "TestModule", MB_OK);
    return TRUE;
}

int ModuleShowMessage(const char* text) { return MessageBoxA(nullptr, text, nullptr, MB_YESNO); }

// Its own file, found from an address inside it.
DWORD ModuleOwnPath(char* buffer, DWORD size) {
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&ModuleOwnPath), &self)) {
        return 0;
    }
    return GetModuleFileNameA(self, buffer, size);
}
}
