// The real libpalisar.so, loaded through the platform loader as the browser loads it: the
// entry point's refusal of the shell, the exports, the single instance, the module lock
// count with the reload thread that never ends, registration, and a window filtered through
// an object created from the registry's entries.
//
// Each scenario that depends on the library's module state runs in a fresh process (a
// death-test child), since a library whose reload thread runs stays loaded for good.
#include "config/ConfigLocation.h"
#include "config/PasswordHash.h"
#include "filter/ClassIds.h"
#include "filter/Exports.h"
#include "filter/Registration.h"
#include "platform/NamedEvent.h"
#include "platform/Registry.h"
#include "testsupport/ChildProcess.h"
#include "support/FilterHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using platform::ComPtr;
using testsupport::FilterHarness;
using testsupport::SettingsFile;

// Runs scenarios against a shared library opened by path, so its calls go through looked-up
// function pointers instead of linked code. Most scenario bodies run in a child process that
// gathers failed checks in a Problems object and turns them into the exit code the parent compares
// with 0. A scenario loads a Library, takes a class factory from it, creates the filter object,
// hands it a scripted window through SetSite and then asks canUnloadNow what still holds the
// module. The settings must be stored before SetSite, because the start-up gate reads them there.
// The path is canonical because one scenario compares it, character for character, with the one in
// the registry.
const std::string kLibrary = std::filesystem::canonical(PALISAR_LIBRARY_PATH).string();

// Collects a scenario's failures; the child exits with their count.
class Problems {
public:
    // Only notes a failed check and lets the scenario go on, so one run can report several
    // failures, one line for each.
    void Check(bool ok, const std::string& what) {
        if (!ok) text_ += what + "\n";
    }
    // Every scenario has to end here, since EXPECT_EXIT also fails when its body returns. The code
    // is 0 with nothing noted and 1 otherwise, however many checks failed. Leaving through _Exit
    // runs no destructors and no exit handlers, so the scenario's locals and a library whose
    // thread still runs are not torn down on the way out.
    [[noreturn]] void Exit() const {
        if (!text_.empty()) std::fprintf(stderr, "%s", text_.c_str());
        // _Exit need not flush stdio buffers, so the text is pushed out first.
        std::fflush(stderr);
        std::_Exit(text_.empty() ? 0 : 1);
    }

private:
    std::string text_;
};

// The body is a macro argument: a comma in it must stand inside parentheses, or the preprocessor
// splits the body in two. A declaration such as "int a = 1, b = 2;" would not compile here, while
// an initializer list inside a call's parentheses does.
#define EXPECT_SCENARIO(body) EXPECT_EXIT(body, ::testing::ExitedWithCode(0), "")

// Has no destructor that frees the module: a scenario calls FreeLibrary itself, at the point where
// it wants to see the effect. The two function pointers point into the module and may be called
// only while it is mapped.
struct Library {
    HMODULE module = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;

    // Returns false both when the library does not load and when one of the two exports is
    // missing; in the second case module stays set.
    bool Load(const std::string& path) {
        module = LoadLibraryA(path.c_str());
        if (!module) return false;
        getClassObject =
            platform::GetProcAddressAs<DllGetClassObjectFn>(module, "DllGetClassObject");
        canUnloadNow = platform::GetProcAddressAs<DllCanUnloadNowFn>(module, "DllCanUnloadNow");
        return getClassObject && canUnloadNow;
    }
    // Drops the result code, so a refusal can show only in the returned pointer.
    ComPtr<IClassFactory> Factory() const {
        ComPtr<IClassFactory> factory;
        getClassObject(filter::CLSID_Main, IID_IClassFactory, factory.PutVoid());
        return factory;
    }
};

// Polls until the library says it can unload, bounded.
bool WaitUntilUnloadable(const Library& library, int timeoutMs = 5000) {
    // The steady clock keeps the limit right when the system time is changed. The library is asked
    // before the deadline is tested, so even a timeout of 0 gives it one try.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (library.canUnloadNow() != S_OK) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Looks for the library's file name in the process's own list of mappings. This needs no module
// handle, so it still gives an answer after FreeLibrary.
bool LibraryMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("libpalisar.so") != std::string::npos) return true;
    }
    return false;
}

// The threadsafe style starts the test program anew for the child and runs it up to the death-test
// statement, so the library's module state is fresh. The fast style would only fork, and the child
// would inherit what the parent process had already set up.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Looks names up in both directions. The first list alone would also pass for a build that exports
// every symbol, so the second samples names that must stay hidden: an internal slot, two platform
// calls and a mangled C++ function.
TEST_F(LoaderTest, OnlyTheEntryPointAndTheFourExportsAreVisible) {
    EXPECT_SCENARIO({
        Problems problems;
        Library library;
        problems.Check(library.Load(kLibrary), "load: " + platform::LastModuleError());
        for (const char* name : {"DllMain", "DllCanUnloadNow", "DllGetClassObject",
                                 "DllRegisterServer", "DllUnregisterServer"})
            problems.Check(GetProcAddress(library.module, name) != nullptr, name);
        for (const char* name : {"PalisarHostServicesSlot", "InternetCrackUrlA", "LoadLibraryA",
                                 "_ZN6filter6module4LockEv"})
            problems.Check(GetProcAddress(library.module, name) == nullptr,
                           std::string("visible: ") + name);
        problems.Check(FreeLibrary(library.module), "free");
        problems.Exit();
    });
}

// The answer depends on the name of the running program, so this starts a probe under different
// file names instead of using a death-test child. The cases pin a comparison of the whole name
// that ignores case: "Explorer.Exe" is refused, while "explorer.exe.old" and "myexplorer.exe"
// load, so matching a prefix or a suffix would not do.
TEST_F(LoaderTest, RefusesTheShellAndLoadsIntoTheBrowser) {
    struct Case {
        const char* name;
        bool loads;
    };
    const Case cases[] = {{"EXPLORER.EXE", false},    {"explorer.exe", false},
                          {"Explorer.Exe", false},    {"iexplore.exe", true},
                          {"explorer.exe.old", true}, {"myexplorer.exe", true}};
    for (const Case& c : cases) {
        const std::string probe = std::string(PALISAR_PROBE_DIR) + "/" + c.name;
        const auto result = testsupport::RunChild(probe, {kLibrary});
        ASSERT_TRUE(result.exited) << c.name;
        // Asking for exactly 3, not just for a nonzero code, keeps a probe that failed in some
        // other way from passing as a refusal.
        EXPECT_EQ(result.exitCode, c.loads ? 0 : 3) << c.name << ": " << result.output;
    }
}

// Asks two factories for three different interfaces and compares identities, as pointers to
// different interfaces of one object may differ. The rest are refusals: an outer object, a null
// result pointer and a class id that is not the library's. The variable none starts as null and
// must still be null after them.
TEST_F(LoaderTest, EveryCreationYieldsTheOneFilterObject) {
    EXPECT_SCENARIO({
        Problems problems;
        Library library;
        problems.Check(library.Load(kLibrary), "load");
        const ComPtr<IClassFactory> first = library.Factory();
        const ComPtr<IClassFactory> second = library.Factory();
        problems.Check(first && second, "factories");
        ComPtr<IUnknown> objects[3];
        problems.Check(
            SUCCEEDED(first->CreateInstance(nullptr, IID_IUnknown, objects[0].PutVoid())), "1");
        problems.Check(
            SUCCEEDED(second->CreateInstance(nullptr, IID_IObjectWithSite, objects[1].PutVoid())),
            "2");
        problems.Check(
            SUCCEEDED(first->CreateInstance(nullptr, IID_IDispatch, objects[2].PutVoid())), "3");
        problems.Check(platform::IsSameObject(objects[0].Get(), objects[1].Get()) &&
                           platform::IsSameObject(objects[1].Get(), objects[2].Get()),
                       "one object");
        void* none = nullptr;
        const auto outer = testsupport::MakeOuterObject();
        problems.Check(
            first->CreateInstance(outer.Get(), IID_IUnknown, &none) == CLASS_E_NOAGGREGATION,
            "aggregation");
        problems.Check(first->CreateInstance(nullptr, IID_IUnknown, nullptr) == E_POINTER,
                       "pointer");
        problems.Check(
            library.getClassObject(filter::CLSID_Main, IID_IClassFactory, nullptr) == E_POINTER,
            "null result");
        problems.Check(library.getClassObject(filter::IID_IMain, IID_IClassFactory, &none) ==
                           CLASS_E_CLASSNOTAVAILABLE,
                       "other class");
        problems.Check(none == nullptr, "other class result");
        problems.Exit();
    });
}

// Takes the holds on the module away step by step: factory, server lock, object, window sink, quit
// thread, page handlers. LockServer(TRUE) is called through one factory pointer and undone through
// another obtained later, so the lock must outlive the pointer it was taken through.
TEST_F(LoaderTest, UnloadableOnlyWhenNothingHoldsTheModule) {
    EXPECT_SCENARIO({
        Problems problems;
        FilterHarness harness;  // its own filter object stays unused
        // A password gate: the process then runs without the reload thread.
        std::string stored;
        config::MakeStoredPassword("pw", stored);
        SettingsFile settings;
        settings.Password(stored, true);
        problems.Check(harness.Store(settings), "store");
        harness.host.QueueDialogScript([](testsupport::ScriptedDialog& dialog) {
            // Runs later, inside SetSite, when the gate opens the dialog. The text has to be set
            // before IDOK is sent, as that is when it is judged.
            dialog.SetText(228, "pw");
            dialog.Command(IDOK);
        });
        Library library;
        problems.Check(library.Load(kLibrary), "load");
        problems.Check(library.canUnloadNow() == S_OK, "fresh library is unloadable");
        ComPtr<IClassFactory> factory = library.Factory();
        problems.Check(library.canUnloadNow() == S_FALSE, "client holds the factory");
        factory->LockServer(TRUE);
        ComPtr<IObjectWithSite> object;
        factory->CreateInstance(nullptr, IID_IObjectWithSite, object.PutVoid());
        factory = nullptr;
        problems.Check(library.canUnloadNow() == S_FALSE, "object and lock held");

        auto browser = platform::MakeComObject<testsupport::ScriptedBrowser>(harness.host);
        problems.Check(object->SetSite(static_cast<IWebBrowser2*>(browser.Get())) == S_OK, "site");
        problems.Check(harness.host.Dialogs().size() == 1, "gated");
        problems.Check(browser->Navigate("http://www.example.com/"), "navigate");
        object = nullptr;
        problems.Check(library.canUnloadNow() == S_FALSE, "a window has a sink");
        // LockServer's lock is the last but one.
        ComPtr<IClassFactory> again = library.Factory();
        again->LockServer(FALSE);
        again = nullptr;
        browser->OnQuit();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        problems.Check(library.canUnloadNow() == S_FALSE, "the quit thread waits for the window");
        browser->DestroyWindow();
        problems.Check(browser->WaitForNoSinks(), "unsubscribed");
        // The page still holds its handlers until the browser lets it go.
        problems.Check(library.canUnloadNow() == S_FALSE, "page handlers alive");
        browser = nullptr;
        problems.Check(WaitUntilUnloadable(library), "unloadable at the end");
        problems.Check(FreeLibrary(library.module), "free");
        problems.Exit();
    });
}

// The reload thread never ends. A host that unloads the library once DllCanUnloadNow says
// S_OK (or even without asking) must not pull the thread's code from under it.
TEST_F(LoaderTest, ReloadThreadKeepsTheLibraryLoaded) {
    // The inner block lets go of the object and closes the window first, so that the thread is
    // what remains to hold the module. The settings carry no password, which is why the gate
    // starts the timer and the thread here.
    EXPECT_SCENARIO({
        Problems problems;
        FilterHarness harness;
        SettingsFile settings;
        problems.Check(harness.Store(settings), "store");
        Library library;
        problems.Check(library.Load(kLibrary), "load");
        {
            ComPtr<IObjectWithSite> object;
            library.Factory()->CreateInstance(nullptr, IID_IObjectWithSite, object.PutVoid());
            auto browser = platform::MakeComObject<testsupport::ScriptedBrowser>(harness.host);
            object->SetSite(static_cast<IWebBrowser2*>(browser.Get()));
            problems.Check(harness.host.Timers().size() == 1,
                           "gate passed, timer and reload thread");
            browser->Close();
            problems.Check(browser->WaitForNoSinks(), "window gone");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        problems.Check(library.canUnloadNow() == S_FALSE, "the reload thread holds the module");
        // A careless host unloads anyway.
        problems.Check(FreeLibrary(library.module), "free");
        problems.Check(LibraryMapped(), "still mapped for the reload thread");
        // Wake the thread: it must run (and reset the event) without crashing.
        auto event = platform::NamedEvent::CreateOrOpen(config::ReloadEventName);
        problems.Check(event != nullptr, "event exists");
        if (event) {
            // The event is opened by name, so setting it here reaches the thread inside the
            // library, whose handle has already been freed.
            event->Set();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            bool reset = false;
            while (!reset && std::chrono::steady_clock::now() < deadline) {
                // A wait of zero that times out shows the event is no longer set. The loop gives
                // the thread up to five seconds for that, so a thread that does not react fails
                // the check instead of hanging the child.
                reset = event->WaitFor(std::chrono::milliseconds(0)) ==
                        platform::NamedEvent::WaitResult::TimedOut;
                if (!reset) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            problems.Check(reset, "the reload thread woke and reset the event");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        problems.Exit();
    });
}

// The browser's way: the class's InprocServer32 entry names the library; the object made
// from it attaches to a window, filters its navigation and its requests.
TEST_F(LoaderTest, WindowFilteredThroughTheRegisteredLibrary) {
    // Registration runs in a process of its own, and this one finds the result only through the
    // registry. The library is then loaded from the path read there, not from kLibrary, so a wrong
    // entry breaks the rest of the scenario too.
    EXPECT_SCENARIO({
        Problems problems;
        FilterHarness harness;
        SettingsFile settings;
        settings.DisBanned(true).Banned({"ads.example.net"}).Banners(true);
        problems.Check(harness.Store(settings), "store");
        const auto registered = testsupport::RunChild(PALISAR_REGSVR_PATH, {kLibrary});
        problems.Check(registered.exited && registered.exitCode == 0, "regsvr");

        UniqueHKey key;
        problems.Check(
            RegOpenKeyExA(HKEY_CLASSES_ROOT, (filter::ClassKeyPath() + "\\InprocServer32").c_str(),
                          0, KEY_QUERY_VALUE, key.put()) == ERROR_SUCCESS,
            "class key");
        char path[4096] = {};
        DWORD size = sizeof path;
        RegQueryValueExA(key.get(), nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size);
        problems.Check(std::string(path) == kLibrary, std::string("server path ") + path);
        UniqueHKey helper;
        problems.Check(RegOpenKeyExA(HKEY_LOCAL_MACHINE, filter::BrowserHelperKeyPath().c_str(), 0,
                                     KEY_QUERY_VALUE, helper.put()) == ERROR_SUCCESS,
                       "helper entry");

        Library library;
        problems.Check(library.Load(path), "load from the registry's path");
        ComPtr<IObjectWithSite> object;
        library.Factory()->CreateInstance(nullptr, IID_IObjectWithSite, object.PutVoid());
        auto browser = platform::MakeComObject<testsupport::ScriptedBrowser>(harness.host);
        object->SetSite(static_cast<IWebBrowser2*>(browser.Get()));
        problems.Check(browser->BeforeNavigate2("http://ads.example.net/"), "banned cancelled");
        problems.Check(browser->Navigate("http://www.example.com/"), "allowed");
        const auto insertions = browser->Document()->Body()->Insertions();
        problems.Check(insertions.size() == 1, "footer");

        const ComPtr<IClassFactory> handler = harness.host.Session()->FactoryFor("http");
        problems.Check(handler != nullptr, "namespace registered");
        if (handler) {
            // Unlike the library's class factory, which answers an outer object with
            // CLASS_E_NOAGGREGATION, the factory registered for "http" is handed one and must
            // still produce a protocol object.
            ComPtr<IInternetProtocol> protocol;
            const auto outer = testsupport::MakeOuterObject();
            handler->CreateInstance(outer.Get(), IID_IInternetProtocol, protocol.PutVoid());
            // Uses the host whose navigation was cancelled above: the same list entry has to stop
            // both a page and a picture.
            problems.Check(testsupport::StartRequest(protocol.Get(), "http://ads.example.net/b.gif",
                                                     BINDF_DIRECT_READ)
                                   .outcome == testsupport::Outcome::Refused,
                           "banner refused");
            problems.Check(testsupport::StartRequest(protocol.Get(), "http://example.com/a.png",
                                                     BINDF_DIRECT_READ)
                                   .outcome == testsupport::Outcome::HandedOn,
                           "own resource handed on");
        }
        browser->Close();
        problems.Check(browser->WaitForNoSinks(), "closed");
        problems.Exit();
    });
}

}  // namespace
