// Browser helper objects, loaded the way the original browser loaded them: at process
// start the Browser Helper Objects entries under HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\Browser Helper Objects" name the
// classes; each class's HKEY_CLASSES_ROOT "CLSID\{class}\InprocServer32" default value names
// its library. The library is loaded (it may refuse at load), and for every new window
// its class object (DllGetClassObject) creates an object that is given the window's browser
// through IObjectWithSite::SetSite. A library is unloaded only after it said it can be
// (DllCanUnloadNow answering S_OK).
#pragma once

#include <string>
#include <vector>

#include "platform/Com.h"
#include "platform/Module.h"

namespace browser {

inline constexpr char kBrowserHelperObjectsKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";

class HelperObjectHost {
public:
    struct HelperClass {
        CLSID clsid{};
        std::string library;       // InprocServer32 path
        HMODULE module = nullptr;  // null while not loaded
        bool refused = false;      // the library refused this process, or failed to load
    };

    HelperObjectHost() = default;
    ~HelperObjectHost();
    HelperObjectHost(const HelperObjectHost&) = delete;
    HelperObjectHost& operator=(const HelperObjectHost&) = delete;

    // Reads the registered classes and loads their libraries. Returns how many loaded.
    std::size_t LoadRegistered();
    // Creates one helper object of every loaded class and sets its site to `browser`.
    // The objects are handed to the caller, who clears their site and releases them.
    std::vector<platform::ComPtr<IObjectWithSite>> AttachTo(IUnknown* browser);
    // Unloads the libraries that answer DllCanUnloadNow with S_OK.
    void UnloadUnused();

    const std::vector<HelperClass>& Classes() const { return classes_; }

private:
    bool EnsureLoaded(HelperClass& helper);

    std::vector<HelperClass> classes_;
};

}  // namespace browser
