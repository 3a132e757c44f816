// Test support: what the fake helper object does and what it saw. The fake helper library
// exports FakeHelperGetControl(); a test reaches the library's one control block through
// the loaded module (GetProcAddress), sets the rules and reads the record. Only the window
// thread touches the block, except `protocolStarts`, which the request layer may reach from
// any thread and which is therefore guarded.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/ComTypes.h"

namespace fakehelper {

inline constexpr char kClassId[] = "{6F1A2B3C-4D5E-4F60-8172-93A4B5C6D7E8}";
// Set to "1" in the environment before the library loads to make its DllMain refuse.
inline constexpr char kRefuseVariable[] = "FAKE_HELPER_REFUSE";

struct ProtocolStart {
    std::string url;
    DWORD bindFlags = 0;
    bool hadOuter = false;
};

struct Control {
    // --- Rules (set by the test) ---
    // Top-level navigations whose URL contains one of these are cancelled.
    std::vector<std::string> cancelTopUrls;
    // Frame navigations whose URL contains one of these are cancelled.
    std::vector<std::string> cancelFrameUrls;
    bool cancelNewWindows = false;
    // Requests with BINDF_DIRECT_READ whose URL contains one of these are completed empty.
    std::vector<std::string> emptyRequestUrls;
    // Appended to the body at every top-level DocumentComplete when not empty.
    std::string footerHtml;
    // Quit the browser at the first top-level DocumentComplete.
    bool quitOnComplete = false;
    // DllCanUnloadNow answers S_FALSE even when no object lives.
    bool refuseUnload = false;
    // DllCanUnloadNow calls so far.
    int canUnloadCalls = 0;

    // --- Record (read by the test) ---
    // One line per event, e.g. "BeforeNavigate2 top http://x/" or "readystate complete".
    std::vector<std::string> events;
    int setSiteCalls = 0;
    int nullSiteCalls = 0;
    int liveObjects = 0;
    // Set when an event arrived in a shape other than DWebBrowserEvents2's.
    std::vector<std::string> malformed;
    std::vector<HWND> windows;

    std::mutex protocolMutex;
    std::vector<ProtocolStart> protocolStarts;

    void Reset() {
        cancelTopUrls.clear();
        cancelFrameUrls.clear();
        cancelNewWindows = false;
        emptyRequestUrls.clear();
        footerHtml.clear();
        quitOnComplete = false;
        refuseUnload = false;
        canUnloadCalls = 0;
        events.clear();
        malformed.clear();
        windows.clear();
        std::lock_guard lock(protocolMutex);
        protocolStarts.clear();
    }
};

using GetControlProc = Control* (*)();

}  // namespace fakehelper
