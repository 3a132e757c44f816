/*
 * Writes and removes the registry entries that let COM create the filter's class and the browser
 * load it as a helper object. Registration goes through a Writer, which keeps the first failure
 * and turns later writes into no-ops, so a run of calls is checked once at its end. The order is
 * class keys, then the browser helper key, then the type library and its interfaces; each stage
 * starts only if the one before succeeded. Removal stops at the first real failure but counts a
 * missing key as removed. Both directions build their paths with the same helpers, so a path
 * changed there stays matched.
 */
#include "filter/Registration.h"

#include "filter/ClassIds.h"
#include "filter/TypeLib.h"
#include "platform/Guid.h"
#include "platform/Registry.h"

#include <string_view>

namespace filter {
namespace {

constexpr char kClassName[] = "Palisar Class";
constexpr char kBrowserHelperObjects[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
// The platform's proxy for dual interfaces, which is what marshals IMain.
constexpr char kDispatchProxy[] = "{00020424-0000-0000-C000-000000000046}";

// Success becomes S_OK and any other status a failure HRESULT, so FAILED() works on it:
// ERROR_ACCESS_DENIED (5) becomes 0x80070005.
HRESULT FromStatus(LSTATUS status) {
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<std::uint32_t>(status));
}

// A key written by registration: its default value and named values.
class Writer {
public:
    explicit Writer(HKEY root) : root_(root) {}

    // Creates `path` and sets its default value (skipped for null).
    HRESULT Key(const std::string& path, const char* defaultValue) {
        // After a failure nothing more is written, and the first error stays the one reported.
        if (FAILED(hr_)) return hr_;
        UniqueHKey key;
        // Opens the key if it already exists, leaving its other values and subkeys as they are;
        // Replace is the call that clears them.
        hr_ = FromStatus(RegCreateKeyExA(root_, path.c_str(), KEY_ALL_ACCESS, key.put()));
        if (SUCCEEDED(hr_) && defaultValue) hr_ = SetValue(key.get(), nullptr, defaultValue);
        return hr_;
    }
    HRESULT Value(const std::string& path, const char* name, const std::string& value) {
        if (FAILED(hr_)) return hr_;
        UniqueHKey key;
        hr_ = FromStatus(RegCreateKeyExA(root_, path.c_str(), KEY_ALL_ACCESS, key.put()));
        if (SUCCEEDED(hr_)) hr_ = SetValue(key.get(), name, value.c_str());
        return hr_;
    }
    // Deletes the key with its subkeys first, so it is written anew whole.
    HRESULT Replace(const std::string& path, const char* defaultValue) {
        if (FAILED(hr_)) return hr_;
        const LSTATUS status = RegDeleteTreeA(root_, path.c_str());
        // A key that was not there is the normal case on a first registration. Any other error is
        // stored in hr_, which makes the Key call below return it without writing.
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) hr_ = FromStatus(status);
        return Key(path, defaultValue);
    }
    HRESULT Result() const { return hr_; }

private:
    static HRESULT SetValue(HKEY key, const char* name, const char* text) {
        const std::string_view value(text);
        // A null name sets the key's default value. REG_SZ data counts its terminating null, hence
        // size + 1: "0" is stored as 2 bytes.
        return FromStatus(RegSetValueExA(key, name, REG_SZ,
                                         reinterpret_cast<const BYTE*>(value.data()),
                                         static_cast<DWORD>(value.size() + 1)));
    }

    HKEY root_;
    HRESULT hr_ = S_OK;
};

// Removes a key with everything under it; a key that is not there is no failure.
HRESULT RemoveTree(HKEY root, const std::string& path) {
    const LSTATUS status = RegDeleteTreeA(root, path.c_str());
    if (status == ERROR_FILE_NOT_FOUND) return S_OK;
    return FromStatus(status);
}

// Removes a key only when nothing else is left in it (a shared parent).
void RemoveIfEmpty(HKEY root, const std::string& path) {
    RegDeleteKeyA(root, path.c_str());  // refuses a key that still has subkeys
}

std::string Braced(const GUID& guid) { return platform::GuidToString(guid); }

std::string Directory(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Forms the version subkey, so major 1 and minor 0 give "1.0". Registering and unregistering must
// both use it, or removal would look for a different key.
std::string VersionText(const TypeLibrary& library) {
    return std::to_string(library.majorVersion) + "." + std::to_string(library.minorVersion);
}

}  // namespace

std::string ClassKeyPath() { return "CLSID\\" + Braced(CLSID_Main); }

std::string BrowserHelperKeyPath() {
    return std::string(kBrowserHelperObjects) + "\\" + Braced(CLSID_Main);
}

std::string TypeLibKeyPath() { return "TypeLib\\" + Braced(LIBID_PALISARLib); }

std::string InterfaceKeyPath() { return "Interface\\" + Braced(IID_IMain); }

HRESULT RegisterServer(const std::string& modulePath) {
    const std::string classId = Braced(CLSID_Main);
    const std::string typeLibId = Braced(LIBID_PALISARLib);
    const std::string classKey = ClassKeyPath();

    Writer classes(HKEY_CLASSES_ROOT);
    classes.Key(kProgId, kClassName);
    classes.Key(std::string(kProgId) + "\\CLSID", classId.c_str());
    classes.Key(kVersionIndependentProgId, kClassName);
    classes.Key(std::string(kVersionIndependentProgId) + "\\CLSID", classId.c_str());
    classes.Key(std::string(kVersionIndependentProgId) + "\\CurVer", kProgId);
    // Deletes the whole class tree, so it has to come before the subkeys below are written.
    classes.Replace(classKey, kClassName);
    classes.Key(classKey + "\\ProgID", kProgId);
    classes.Key(classKey + "\\VersionIndependentProgID", kVersionIndependentProgId);
    // The null default value leaves this key without data; its presence alone is the mark.
    classes.Replace(classKey + "\\Programmable", nullptr);
    classes.Key(classKey + "\\InprocServer32", modulePath.c_str());
    classes.Value(classKey + "\\InprocServer32", "ThreadingModel", "Apartment");
    classes.Key(classKey + "\\TypeLib", typeLibId.c_str());
    if (FAILED(classes.Result())) return classes.Result();

    // A Writer is bound to one root, so the machine-wide key needs its own, with its own error
    // state.
    Writer machine(HKEY_LOCAL_MACHINE);
    machine.Replace(BrowserHelperKeyPath(), "Palisar");
    if (FAILED(machine.Result())) return machine.Result();

    return RegisterTypeLibrary(modulePath);
}

// Can be run after a partial registration, since absent keys do not stop it.
HRESULT UnregisterServer() {
    HRESULT hr = RemoveTree(HKEY_CLASSES_ROOT, kProgId);
    if (SUCCEEDED(hr)) hr = RemoveTree(HKEY_CLASSES_ROOT, kVersionIndependentProgId);
    if (SUCCEEDED(hr)) hr = RemoveTree(HKEY_CLASSES_ROOT, ClassKeyPath());
    if (SUCCEEDED(hr)) hr = RemoveTree(HKEY_LOCAL_MACHINE, BrowserHelperKeyPath());
    if (FAILED(hr)) return hr;
    return UnregisterTypeLibrary();
}

HRESULT RegisterTypeLibrary(const std::string& modulePath) {
    const TypeLibrary& library = PalisarTypeLibrary();
    const std::string versionKey = TypeLibKeyPath() + "\\" + VersionText(library);
    const std::string documentation(library.documentation);
    // Interface entries point to the library by this id, while the library's own key is built from
    // LIBID_PALISARLib, so the two ids must be equal.
    const std::string libraryId = Braced(library.guid);

    Writer classes(HKEY_CLASSES_ROOT);
    classes.Key(versionKey, documentation.c_str());
    // Locale 0; the platform names the file entry by its word size.
    classes.Key(versionKey + "\\0\\win32", modulePath.c_str());
    classes.Key(versionKey + "\\FLAGS", "0");
    classes.Key(versionKey + "\\HELPDIR", Directory(modulePath).c_str());
    for (const TypeDescription& type : library.types) {
        // Only dispatch interfaces get Interface keys, as the proxy written below serves just
        // those. UnregisterTypeLibrary applies the same test and so removes the same set.
        if (type.kind != TypeKind::Dispatch) continue;
        const std::string interfaceKey = "Interface\\" + Braced(type.guid);
        const std::string name(type.name);
        classes.Key(interfaceKey, name.c_str());
        classes.Key(interfaceKey + "\\ProxyStubClsid", kDispatchProxy);
        classes.Key(interfaceKey + "\\ProxyStubClsid32", kDispatchProxy);
        classes.Key(interfaceKey + "\\TypeLib", libraryId.c_str());
        // Adds a named value to the key written just above, whose default value stays.
        classes.Value(interfaceKey + "\\TypeLib", "Version", VersionText(library));
    }
    return classes.Result();
}

HRESULT UnregisterTypeLibrary() {
    const TypeLibrary& library = PalisarTypeLibrary();
    // Removes this version only; other versions registered under the same library id are kept.
    HRESULT hr = RemoveTree(HKEY_CLASSES_ROOT, TypeLibKeyPath() + "\\" + VersionText(library));
    if (FAILED(hr)) return hr;
    // Must follow the removal of the version key, which would otherwise still count as a subkey.
    // The result is ignored because a parent kept for another version is a valid outcome.
    RemoveIfEmpty(HKEY_CLASSES_ROOT, TypeLibKeyPath());
    for (const TypeDescription& type : library.types) {
        if (type.kind != TypeKind::Dispatch) continue;
        hr = RemoveTree(HKEY_CLASSES_ROOT, "Interface\\" + Braced(type.guid));
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

}  // namespace filter
