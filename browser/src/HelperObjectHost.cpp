/*
 * Finds COM helper classes listed in the registry, loads their in-process libraries and creates an
 * object of each class for a browser window. LoadRegistered fills classes_ with class identifiers
 * and library paths, and AttachTo walks that list, asking each library for its class factory. Both
 * load through EnsureLoaded, so a library that UnloadUnused has freed is loaded again when the
 * next window needs it. A class that fails at some step is skipped and the rest carry on.
 */
#include "browser/HelperObjectHost.h"

#include "platform/Registry.h"

#include <vector>

namespace browser {
namespace {

using DllGetClassObjectProc = HRESULT (*)(REFCLSID, REFIID, void**);
using DllCanUnloadNowProc = HRESULT (*)();

// Queries twice: first with no buffer to learn type and size, then for the data. A missing value,
// a type other than REG_SZ (REG_EXPAND_SZ included) or an empty string counts as failure.
bool ReadDefaultValue(HKEY root, const std::string& path, std::string& value) {
    UniqueHKey key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ || size == 0)
        return false;
    std::vector<BYTE> data(size);
    if (RegQueryValueExA(key.get(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return false;
    value.assign(reinterpret_cast<const char*>(data.data()));
    return !value.empty();
}

std::vector<std::string> RegisteredClassNames() {
    std::vector<std::string> names;
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kBrowserHelperObjectsKey, 0, KEY_ENUMERATE_SUB_KEYS,
                      key.put()) != ERROR_SUCCESS)
        return names;
    for (DWORD index = 0;; ++index) {
        char name[260];
        // RegEnumKeyExA takes the buffer's capacity in size and overwrites it with the name's
        // length, so it has to be set afresh on each pass.
        DWORD size = sizeof name;
        LSTATUS status = RegEnumKeyExA(key.get(), index, name, &size);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) continue;
        names.emplace_back(name, size);
    }
    return names;
}

}  // namespace

HelperObjectHost::~HelperObjectHost() { UnloadUnused(); }

// Returns how many libraries loaded, not how many classes were found: a class whose library fails
// to load still stays in classes_, marked as refused.
std::size_t HelperObjectHost::LoadRegistered() {
    std::size_t loaded = 0;
    for (const std::string& name : RegisteredClassNames()) {
        HelperClass helper;
        if (FAILED(CLSIDFromString(name.c_str(), &helper.clsid))) continue;
        if (!ReadDefaultValue(HKEY_CLASSES_ROOT, "CLSID\\" + name + "\\InprocServer32",
                              helper.library))
            continue;
        classes_.push_back(std::move(helper));
        if (EnsureLoaded(classes_.back())) ++loaded;
    }
    return loaded;
}

// A null module without the refused mark means not loaded yet or freed by UnloadUnused; in both
// cases loading is tried.
bool HelperObjectHost::EnsureLoaded(HelperClass& helper) {
    if (helper.module) return true;
    if (helper.refused) return false;
    helper.module = LoadLibraryA(helper.library.c_str());
    // A library that refuses the process (or cannot load) is not asked again.
    if (!helper.module) helper.refused = true;
    return helper.module != nullptr;
}

std::vector<platform::ComPtr<IObjectWithSite>> HelperObjectHost::AttachTo(IUnknown* browser) {
    std::vector<platform::ComPtr<IObjectWithSite>> objects;
    for (HelperClass& helper : classes_) {
        if (!EnsureLoaded(helper)) continue;
        auto getClassObject =
            platform::GetProcAddressAs<DllGetClassObjectProc>(helper.module, "DllGetClassObject");
        if (!getClassObject) continue;
        // As CoCreateInstance does: the class object only for this creation.
        platform::ComPtr<IClassFactory> factory;
        if (FAILED(getClassObject(helper.clsid, IID_IClassFactory, factory.PutVoid())) || !factory)
            continue;
        platform::ComPtr<IObjectWithSite> object;
        HRESULT hr = factory->CreateInstance(nullptr, IID_IObjectWithSite, object.PutVoid());
        factory.Reset();
        if (FAILED(hr) || !object) continue;
        // The caller gets every object that was offered the site, so that it can take the
        // site back from each when the window goes, whatever SetSite answered.
        objects.push_back(object);
        object->SetSite(browser);
    }
    return objects;
}

void HelperObjectHost::UnloadUnused() {
    for (HelperClass& helper : classes_) {
        if (!helper.module) continue;
        auto canUnloadNow =
            platform::GetProcAddressAs<DllCanUnloadNowProc>(helper.module, "DllCanUnloadNow");
        // A library without the export never says it may go, so it stays.
        if (!canUnloadNow || canUnloadNow() != S_OK) continue;
        // The library has just answered that nothing of it is in use. Clearing module afterwards
        // makes EnsureLoaded load it again rather than hand out a stale handle.
        FreeLibrary(helper.module);
        helper.module = nullptr;
    }
}

}  // namespace browser
