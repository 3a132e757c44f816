/*
 * Builds the scripted process around one filter object and takes it down in order. OpenWindow
 * records each browser before handing it to the filter, and the destructor walks that record, so a
 * window is closed and waited for even if the test left it open.
 */
#include "FilterHarness.h"

namespace testsupport {
namespace {

class OuterObject final : public platform::ComObject<IUnknown> {
private:
    ~OuterObject() override = default;
};

}  // namespace

platform::ComPtr<IUnknown> MakeOuterObject() { return platform::MakeComObject<OuterObject>(); }

FilterHarness::FilterHarness() { host.SetLocalTime(12, 0); }

FilterHarness::~FilterHarness() {
    std::lock_guard lock(windowsMutex_);
    for (const auto& window : windows_) {
        // A window the test already closed is gone from the host and gets no second OnQuit, but
        // its sinks are still awaited.
        if (host.IsWindow(window->Window())) window->Close();
        window->WaitForNoSinks();
    }
    windows_.clear();
}

platform::ComPtr<ScriptedBrowser> FilterHarness::OpenWindow(bool shell) {
    auto browser = platform::MakeComObject<ScriptedBrowser>(host, shell);
    {
        std::lock_guard lock(windowsMutex_);
        windows_.push_back(browser);
    }
    filter->SetSite(static_cast<IWebBrowser2*>(browser.Get()));
    return browser;
}

platform::ComPtr<IInternetProtocol> FilterHarness::Protocol() {
    const platform::ComPtr<IClassFactory> factory = host.Session()->FactoryFor("http");
    if (!factory) return {};
    platform::ComPtr<IInternetProtocol> protocol;
    const auto outer = MakeOuterObject();
    if (FAILED(factory->CreateInstance(outer.Get(), IID_IInternetProtocol, protocol.PutVoid())))
        return {};
    return protocol;
}

bool FilterHarness::CloseWindow(ScriptedBrowser& browser) {
    browser.Close();
    return browser.WaitForNoSinks();
}

}  // namespace testsupport
