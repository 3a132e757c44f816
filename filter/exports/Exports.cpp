// The library's only visible symbols: the entry point the loader calls and the four exports
// of an in-process server. Everything else is hidden (exports/palisar.map).
#include "filter/Module.h"
#include "filter/Registration.h"
#include "platform/Module.h"

#define PALISAR_EXPORT extern "C" __attribute__((visibility("default")))

PALISAR_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) return filter::module::ProcessAttach(instance);
    if (reason == DLL_PROCESS_DETACH) filter::module::ProcessDetach();
    return TRUE;
}

PALISAR_EXPORT HRESULT DllCanUnloadNow() { return filter::module::CanUnloadNow(); }

PALISAR_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return filter::module::GetClassObject(rclsid, riid, ppv);
}

PALISAR_EXPORT HRESULT DllRegisterServer() {
    return filter::RegisterServer(filter::module::ModulePath());
}

PALISAR_EXPORT HRESULT DllUnregisterServer() { return filter::UnregisterServer(); }
