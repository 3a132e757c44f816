// The decisions allocate nothing: a request's Start, a host lookup and, once a window's host
// strings have grown, its top-level navigations. Counted by the allocation counter this
// test program links.
#include "filter/BrowserSink.h"
#include "support/AllocationCounter.h"
#include "support/FilterHarness.h"

#include <gtest/gtest.h>

namespace {

using testsupport::FilterHarness;
using testsupport::SettingsFile;

// Whatever may allocate during setup, from the settings and windows to the COM objects, comes
// before the first counter reading; only the difference across the loop is judged.
TEST(AllocationTest, DecisionsAllocateNothing) {
    FilterHarness harness;
    SettingsFile settings;
    settings.Banners(true).DisBanned(true).Banned({"ads.example.net", "tracker.example.org"});
    ASSERT_TRUE(harness.Store(settings));
    const auto first = harness.OpenWindow();
    const auto second = harness.OpenWindow();
    ASSERT_TRUE(first->Navigate("http://www.first-window-site.example/"));
    ASSERT_TRUE(second->Navigate("http://second-window-site.example/"));
    const auto protocol = harness.Protocol();
    ASSERT_TRUE(protocol);
    const auto bindInfo =
        platform::MakeComObject<testsupport::ScriptedBindInfo>(BINDF_DIRECT_READ, false);
    const auto sink = platform::MakeComObject<testsupport::ScriptedProtocolSink>();
    const char* urls[] = {"http://first-window-site.example/static/a.png?x=1",
                          "https://www.second-window-site.example/b.js",
                          "http://ads.example.net/banner/728x90.gif?campaign=123456",
                          "http://tracker.example.org/pixel"};
    const std::uint64_t before = testsupport::ThreadAllocations();
    for (int round = 0; round < 100; ++round) {
        for (const char* url : urls) protocol->Start(url, sink.Get(), bindInfo.Get(), 0, 0);
        harness.filter->Settings().IsHostAllowed("ADS.EXAMPLE.NET");
    }
    EXPECT_EQ(testsupport::ThreadAllocations() - before, 0u);
    // Two of the four URLs are banned, so 100 rounds give 200 reports, which proves that the loop
    // reached the refusals.
    EXPECT_EQ(sink->Reports(), 200);
}

// A top-level BeforeNavigate2 with its argument block made once, as the browser keeps it.
struct Navigation {
    // The argument block points at these members and at cancel, so a Navigation must not be
    // copied: the copy's args would still refer to the original.
    platform::ComVariant url, flags, target, postData, headers;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    std::vector<platform::ComVariant> args;
    DISPPARAMS params{};

    Navigation(const char* text, IWebBrowser2* browser)
        : url(platform::ComVariant::String(text)), flags(platform::ComVariant::Int(0)) {
        args.push_back(platform::ComVariant::BoolRef(&cancel));
        // COM passes arguments last first: cancel is args[0], headers args[1], url args[5] and the
        // browser args[6], seven in all.
        for (platform::ComVariant* v : {&headers, &postData, &target, &flags, &url})
            args.push_back(platform::ComVariant::VariantRef(v));
        args.push_back(platform::ComVariant::Dispatch(browser));
        // Taken after the last push_back, because growing args could move its elements.
        params = DISPPARAMS{args.data(), nullptr, 7, 0};
    }
    bool Fire(IDispatch* sink) {
        // Without the reset, a sink that leaves the flag alone would seem to repeat the previous
        // answer.
        cancel = VARIANT_FALSE;
        sink->Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr,
                     nullptr, nullptr);
        return cancel != VARIANT_FALSE;
    }
};

TEST(AllocationTest, NavigationsReuseTheHostStorage) {
    FilterHarness harness;
    SettingsFile settings;
    settings.DisBanned(true).Banned({"www.a-banned-host-with-a-long-name.example"});
    ASSERT_TRUE(harness.Store(settings));
    const auto window = harness.OpenWindow();
    const auto sink = window->FirstSink();
    ASSERT_TRUE(sink);
    // At 42 and 44 characters the hosts outgrow the buffer that common std::string implementations
    // keep inside the object, so a fresh copy would be counted.
    Navigation banned("http://www.a-banned-host-with-a-long-name.example/x", window.Get());
    Navigation allowed("http://www.an-allowed-host-with-a-long-name.example/y", window.Get());
    // The first allowed navigation gives the window's host string its storage.
    ASSERT_FALSE(allowed.Fire(sink.Get()));
    const std::uint64_t before = testsupport::ThreadAllocations();
    // The expectations run between the two readings too, so they must not allocate when they pass.
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(banned.Fire(sink.Get()));
        EXPECT_FALSE(allowed.Fire(sink.Get()));
    }
    EXPECT_EQ(testsupport::ThreadAllocations() - before, 0u);
}

}  // namespace
