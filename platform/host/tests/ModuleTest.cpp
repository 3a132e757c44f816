/*
 * Loads real shared libraries and follows them through the module calls, using message boxes
 * recorded by the scripted host as the trace of what ran inside them. The fixture installs that
 * host before a load, so the texts "attach" and "detach" show when DllMain was called. The other
 * tests cover failed loads, the path of the executable and its truncation, and address lookups.
 * TESTMODULE_ACCEPT_PATH and TESTMODULE_REFUSE_PATH must name built libraries, one whose DllMain
 * agrees to load and one whose DllMain refuses.
 */
#include "platform/Module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/HostServices.h"
#include "platform/testsupport/ScriptedHostServices.h"

namespace {

using testsupport::ScriptedHostServices;

// Gives an empty string for a path that cannot be resolved, which then fails the comparison with a
// real one.
std::string Real(const char* path) {
    char* r = realpath(path, nullptr);
    std::string s = r ? r : "";
    std::free(r);
    return s;
}

std::vector<std::string> Texts(const ScriptedHostServices& host) {
    std::vector<std::string> texts;
    for (const auto& box : host.MessageBoxes()) texts.push_back(box.text);
    return texts;
}

// The host is declared first so that it outlives the scope that installs it.
class ModuleTest : public ::testing::Test {
protected:
    ScriptedHostServices host;
    platform::ScopedHostServices installed{&host};
};

TEST_F(ModuleTest, LoadedLibraryReachesTheHostsServicesAndSeesDllMainOnce) {
    HMODULE first = LoadLibraryA(TESTMODULE_ACCEPT_PATH);
    ASSERT_NE(first, nullptr) << platform::LastModuleError();
    HMODULE second = LoadLibraryA(TESTMODULE_ACCEPT_PATH);
    EXPECT_EQ(first, second);
    // Two loads but one "attach": the second load raised the count from 1 to 2 without calling
    // DllMain.
    EXPECT_EQ(Texts(host), std::vector<std::string>{"attach"});

    using ShowFn = int (*)(const char*);
    auto show = platform::GetProcAddressAs<ShowFn>(first, "ModuleShowMessage");
    ASSERT_NE(show, nullptr);
    // The answer is queued in the test and comes back through the library's own call, which proves
    // that both use the same installed host.
    host.QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(show("from the library"), IDNO);
    const auto boxes = host.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, "Error");  // its null caption, the platform's way
    EXPECT_EQ(boxes[1].type, MB_YESNO);

    // Its own path, found from inside, is the real path of the file we loaded.
    using PathFn = DWORD (*)(char*, DWORD);
    auto ownPath = platform::GetProcAddressAs<PathFn>(first, "ModuleOwnPath");
    ASSERT_NE(ownPath, nullptr);
    char buffer[PATH_MAX];
    ASSERT_GT(ownPath(buffer, sizeof buffer), 0u);
    EXPECT_EQ(std::string(buffer), Real(TESTMODULE_ACCEPT_PATH));
    char viaHandle[PATH_MAX];
    ASSERT_GT(GetModuleFileNameA(first, viaHandle, sizeof viaHandle), 0u);
    EXPECT_STREQ(viaHandle, buffer);

    EXPECT_EQ(GetProcAddress(first, "NoSuchExport"), nullptr);

    // Both variables hold the same handle, so what matters is the number of calls: this one takes
    // the count from 2 to 1.
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_EQ(Texts(host).size(), 2u);  // still loaded: no detach yet
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(Texts(host).back(), "detach");
    // RTLD_NOLOAD returns null for a library that is not in memory, so this asks the loader itself
    // and not our count.
    EXPECT_EQ(dlopen(TESTMODULE_ACCEPT_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the last FreeLibrary unloads the library";
    EXPECT_FALSE(FreeLibrary(first)) << "a freed handle is no longer ours";
}

TEST_F(ModuleTest, LibraryThatRefusesTheProcessIsNotLoaded) {
    EXPECT_EQ(LoadLibraryA(TESTMODULE_REFUSE_PATH), nullptr);
    EXPECT_NE(platform::LastModuleError().find("refused"), std::string::npos);
    // No "detach" follows, because a library that refused the attach is closed without a second
    // DllMain call.
    EXPECT_EQ(Texts(host), std::vector<std::string>{"attach"});
    EXPECT_EQ(dlopen(TESTMODULE_REFUSE_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(ModuleTest, MissingLibraryFailsWithTheLoadersReason) {
    EXPECT_EQ(LoadLibraryA("/nonexistent/libnothing.so"), nullptr);
    EXPECT_FALSE(platform::LastModuleError().empty());
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(ModuleFileName, ExecutablePathAndTruncation) {
    char exe[PATH_MAX];
    const DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::string(exe, n), Real("/proc/self/exe"));

    char small[8];
    // Seven bytes of path and the NUL fill the 8-byte buffer, and the returned 8 equals its size,
    // the sign of truncation.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(std::string(small), std::string(exe, 7));
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, 0), 0u);

    // An address in the executable belongs to the executable.
    EXPECT_EQ(platform::ModulePathOf(reinterpret_cast<const void*>(&Real)), std::string(exe, n));
    // Starts from a junk handle to show that it is reset to null even when the lookup fails.
    HMODULE none = reinterpret_cast<HMODULE>(1);
    EXPECT_FALSE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, nullptr, &none));
    EXPECT_EQ(none, nullptr);
}

}  // namespace
