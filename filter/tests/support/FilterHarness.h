// One filter object in a scripted browser process: scratch registry and event folders, the
// scripted host services installed (clock at 12:00), a settings document stored where the
// filter looks, and browser windows attached through SetSite as the browser does. On
// destruction every window still open is closed and its quit thread awaited, so nothing
// the test started outlives it.
#pragma once

#include "testsupport/ConfiguredLocation.h"
#include "testsupport/ScratchUser.h"
#include "ScriptedBrowser.h"
#include "ScriptedRequest.h"
#include "SettingsFile.h"
#include "filter/Main.h"
#include "platform/testsupport/ScriptedHostServices.h"

#include <mutex>
#include <vector>

namespace testsupport {

class FilterHarness {
public:
    FilterHarness();
    ~FilterHarness();
    FilterHarness(const FilterHarness&) = delete;
    FilterHarness& operator=(const FilterHarness&) = delete;

    // Stores the document as the configured one; false on failure.
    bool Store(SettingsFile& settings) { return settings.Store(scratch); }
    // A new browser window, handed to the filter with SetSite. Any thread may open windows.
    platform::ComPtr<ScriptedBrowser> OpenWindow(bool shell = false);
    // The protocol object the request layer gets from the registered namespace factory;
    // null when no "http" handler is registered.
    platform::ComPtr<IInternetProtocol> Protocol();
    // Closes a window as the user does and waits for its sink to let go.
    bool CloseWindow(ScriptedBrowser& browser);

    ScratchUser scratch;
    testsupport::ScriptedHostServices host;

private:
    platform::ScopedHostServices installed_{&host};

public:
    platform::ComPtr<filter::Main> filter = filter::Main::Create();

private:
    std::mutex windowsMutex_;
    std::vector<platform::ComPtr<ScriptedBrowser>> windows_;
};

// An outer object, as the request layer passes to a namespace handler's factory.
platform::ComPtr<IUnknown> MakeOuterObject();

}  // namespace testsupport
