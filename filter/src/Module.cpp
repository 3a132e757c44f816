/*
 * Decides whether the library may load into a process, hands out its class factory and answers
 * whether it can be unloaded. GetClassObject makes the factory on first demand and caches it under
 * gFactoryMutex; the factory in turn holds the one Main that its CreateInstance calls query.
 * References and LockServer calls feed gLockCount, and CanUnloadNow agrees only at zero.
 * ProcessDetach gives the cached factory back.
 */
#include "filter/Module.h"

#include "filter/ClassIds.h"
#include "filter/Main.h"
#include "platform/ComObject.h"
#include "platform/Module.h"
#include "platform/OleInterfaces.h"
#include "platform/TextCase.h"

#include <atomic>
#include <mutex>

namespace filter::module {
namespace {

std::atomic<long> gLockCount{0};

// The single-instance factory: it makes the one filter object when it is made and hands
// that object out on every CreateInstance, so all windows of the process share it.
// References beyond the module's cached one count as module locks.
class ClassFactory final : public platform::ComObject<IClassFactory> {
public:
    ClassFactory() : filter_(Main::Create()), constructed_(filter_ ? S_OK : E_OUTOFMEMORY) {}

    ULONG AddRef() override {
        Lock();
        return ComObject::AddRef();
    }
    ULONG Release() override {
        const ULONG left = ComObject::Release();
        // The last release has no lock to undo, because the factory's first reference never took
        // one. Unlock touches no member, so it may follow a release.
        if (left != 0) Unlock();
        return left;
    }

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        // A factory whose Main could not be made stays cached and keeps answering with this stored
        // error.
        if (FAILED(constructed_)) return constructed_;
        return filter_->QueryInterface(riid, result);
    }
    HRESULT LockServer(BOOL lock) override {
        if (lock)
            Lock();
        else
            Unlock();
        return S_OK;
    }

private:
    ~ClassFactory() override = default;

    // Declared before constructed_, whose initializer reads it.
    platform::ComPtr<Main> filter_;
    HRESULT constructed_;
};

std::mutex gFactoryMutex;
// The cached factory's own reference; given back at process detach.
ClassFactory* gFactory = nullptr;
HINSTANCE gInstance = nullptr;

}  // namespace

void Lock() { gLockCount.fetch_add(1, std::memory_order_acq_rel); }

void Unlock() { gLockCount.fetch_sub(1, std::memory_order_acq_rel); }

long LockCount() { return gLockCount.load(std::memory_order_acquire); }

// Compares only the part after the last slash, without regard to case, so "/apps/Explorer.EXE" is
// refused; a path without a slash is compared whole.
bool MayLoadInto(std::string_view executablePath) {
    const std::size_t slash = executablePath.find_last_of('/');
    const std::string_view name =
        slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
    return !platform::EqualNoCase(name, "explorer.exe");
}

BOOL ProcessAttach(HINSTANCE instance) {
    char path[4096];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A length that fills the buffer means the path may be cut short, and the name check needs its
    // end.
    if (length == 0 || length >= sizeof path) return FALSE;
    if (!MayLoadInto(std::string_view(path, length))) return FALSE;
    gInstance = instance;
    DisableThreadLibraryCalls(instance);
    return TRUE;
}

void ProcessDetach() {
    ClassFactory* factory = nullptr;
    {
        std::lock_guard<std::mutex> lock(gFactoryMutex);
        // Taken out under the mutex but released after it, so the factory's teardown does not run
        // with the mutex held.
        factory = std::exchange(gFactory, nullptr);
    }
    // The cached reference is not a module lock; give it back without unlocking.
    if (factory) factory->ComObject<IClassFactory>::Release();
    gInstance = nullptr;
}

HRESULT CanUnloadNow() { return LockCount() == 0 ? S_OK : S_FALSE; }

HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (clsid != CLSID_Main) return CLASS_E_CLASSNOTAVAILABLE;
    ClassFactory* factory = nullptr;
    {
        std::lock_guard<std::mutex> lock(gFactoryMutex);
        if (!gFactory) gFactory = new (std::nothrow) ClassFactory();
        if (!gFactory) return E_OUTOFMEMORY;
        factory = gFactory;
        // Taken under the mutex, this reference keeps the factory alive through QueryInterface
        // even if ProcessDetach gives up the cached one meanwhile.
        factory->AddRef();
    }
    const HRESULT hr = factory->QueryInterface(riid, result);
    factory->Release();
    return hr;
}

std::string ModulePath() {
    return platform::ModulePathOf(reinterpret_cast<const void*>(&ModulePath));
}

}  // namespace filter::module
