// The races a settings load or a closing window can run into: a reload beside navigations
// to an allowed site, a remote load that takes seconds beside the decisions, two loads at
// once, and a page event still running in a sink whose window has gone. Each test pins the
// outcome its fix guarantees; run under ThreadSanitizer as well.
#include "filter/BrowserSink.h"
#include "filter/Main.h"
#include "filter/Module.h"
#include "LoopbackHttpServer.h"
#include "support/FilterHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using testsupport::FilterHarness;
using testsupport::SettingsFile;
using Clock = std::chrono::steady_clock;

bool Eventually(const std::function<bool()>& condition, int timeoutMs = 5000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A settings document served by a loopback server that answers only after `delayMs`; its
// URL becomes the configured location.
struct SlowRemoteDocument {
    testsupport::LoopbackHttpServer server;

    bool Serve(FilterHarness& harness, SettingsFile& settings, int delayMs) {
        if (!server.IsRunning() || !settings.Store(harness.scratch, "remote.xml")) return false;
        testsupport::HttpRoute route;
        route.body = ReadFile(settings.Path());
        route.delayMs = delayMs;
        // The configured http location reaches the fetch with a final slash.
        server.SetRoute("/palisar.xml/", route);
        return testsupport::StoreLocation(server.Url("/palisar.xml"));
    }
};

TEST(RaceTest, ReloadsNeverCancelNavigationToAnAllowedSite) {
    FilterHarness harness;
    SettingsFile settings;
    settings.Mode(config::OnlyAllowedSites).Allowed({"www.example.com"});
    ASSERT_TRUE(harness.Store(settings));
    const auto window = harness.OpenWindow();
    ASSERT_FALSE(window->BeforeNavigate2("http://www.example.com/"));
    ASSERT_TRUE(window->BeforeNavigate2("http://other.example/"));

    std::atomic<bool> done{false};
    std::thread reloader([&] {
        for (int i = 0; i < 150; ++i) (void)harness.filter->Settings().LoadSettings();
        done = true;
    });
    int navigations = 0;
    int cancelled = 0;
    while (!done.load()) {
        cancelled += window->BeforeNavigate2("http://www.example.com/page") ? 1 : 0;
        ++navigations;
    }
    reloader.join();
    EXPECT_GT(navigations, 0);
    EXPECT_EQ(cancelled, 0) << "of " << navigations << " navigations during reloads";
    EXPECT_TRUE(window->BeforeNavigate2("http://other.example/"));
}

TEST(RaceTest, SlowRemoteLoadHoldsUpNoDecision) {
    FilterHarness harness;
    SettingsFile local;
    local.Mode(config::VisualMode).DisBanned(true).Banned({"ads.example.net"}).Banners(true);
    ASSERT_TRUE(harness.Store(local));
    const auto window = harness.OpenWindow();
    ASSERT_TRUE(window->Navigate("http://www.example.com/"));

    SettingsFile remote;
    remote.Mode(config::VisualMode).DisBanned(true).Banned({"remote.example.net"});
    SlowRemoteDocument document;
    ASSERT_TRUE(document.Serve(harness, remote, 2000));

    filter::FilterSettings& settings = harness.filter->Settings();
    std::atomic<bool> loaded{false};
    bool ok = false;
    const auto start = Clock::now();
    std::thread loader([&] {
        ok = settings.LoadSettings().has_value();
        loaded = true;
    });
    ASSERT_TRUE(document.server.WaitForRequests(1, 5000));
    // Every question the browser may ask while the fetch runs, timed one by one.
    auto longest = Clock::duration::zero();
    const auto timed = [&](const std::function<void()>& ask) {
        const auto before = Clock::now();
        ask();
        longest = std::max(longest, Clock::now() - before);
    };
    while (!loaded.load()) {
        timed([&] { settings.UpdateFilterActivity(); });
        timed([&] { (void)settings.IsBrowserAllowedNow(); });
        timed([&] { (void)settings.PasswordEnable(); });
        timed([&] { (void)settings.BannedCount(); });
        timed([&] { harness.host.FireAllTimers(); });
        timed([&] { (void)window->BeforeNavigate2("http://ads.example.net/"); });
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    loader.join();
    ASSERT_TRUE(ok);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1900));
    EXPECT_LT(longest, std::chrono::milliseconds(500))
        << "a query waited "
        << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count() << " ms";
    EXPECT_TRUE(window->BeforeNavigate2("http://remote.example.net/"));
    EXPECT_FALSE(window->BeforeNavigate2("http://ads.example.net/"));
}

TEST(RaceTest, OverlappingLoadsLeaveTheLaterDocument) {
    FilterHarness harness;
    SettingsFile earlier;
    earlier.Mode(config::VisualMode).DisBanned(true).Banned({"earlier.example"});
    SlowRemoteDocument document;
    ASSERT_TRUE(document.Serve(harness, earlier, 1500));

    filter::FilterSettings& settings = harness.filter->Settings();
    bool firstOk = false;
    std::thread first([&] { firstOk = settings.LoadSettings().has_value(); });
    ASSERT_TRUE(document.server.WaitForRequests(1, 5000));
    // The editor saves another document meanwhile and the second load starts.
    SettingsFile later;
    later.Mode(config::VisualMode).DisBanned(true).Banned({"later.example"});
    ASSERT_TRUE(harness.Store(later));
    const bool secondOk = settings.LoadSettings().has_value();
    first.join();
    ASSERT_TRUE(firstOk);
    ASSERT_TRUE(secondOk);
    EXPECT_FALSE(settings.IsHostAllowed("LATER.EXAMPLE"));
    EXPECT_TRUE(settings.IsHostAllowed("EARLIER.EXAMPLE")) << "the earlier load came last";
    EXPECT_EQ(settings.BannedCount(), 1u);
}

TEST(RaceTest, PageEventInProgressKeepsItsSinkAlive) {
    FilterHarness harness;
    SettingsFile settings;
    settings.Popup(true);
    ASSERT_TRUE(harness.Store(settings));
    // A second window keeps the filter's run (and the session's references) going.
    const auto other = harness.OpenWindow();
    const auto window = harness.OpenWindow();
    ASSERT_TRUE(window->Navigate("http://www.example.com/"));
    const auto page = window->Document();
    ASSERT_TRUE(page && page->onreadystatechange.Handler());

    // The page's ready-state handler stops inside the sink until the test lets it go on.
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    page->OnReadyStateRead([&] {
        entered = true;
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    std::thread event([&] { page->onreadystatechange.Fire(); });
    ASSERT_TRUE(Eventually([&] { return entered.load(); }));

    // The window closes meanwhile; its quit thread lets go of the sink.
    const long before = filter::module::LockCount();
    window->Close();
    ASSERT_TRUE(window->WaitForNoSinks());
    ASSERT_TRUE(Eventually([&] { return filter::module::LockCount() <= before; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The sink (and the handlers it owns) hold module locks for as long as they live.
    EXPECT_EQ(filter::module::LockCount(), before) << "the sink went while its handler ran";

    release = true;
    event.join();
    page->OnReadyStateRead(nullptr);
    // Then it goes, and with it the handler the page no longer holds.
    EXPECT_TRUE(Eventually([&] { return filter::module::LockCount() < before; }))
        << "the sink goes once the event is over";
    EXPECT_TRUE(page->onreadystatechange.Fire()) << "a disconnected handler still answers";
}

}  // namespace
