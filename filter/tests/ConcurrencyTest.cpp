// Many threads in one browser process at once: request threads deciding while window threads
// navigate, open and quit windows and the reload thread loads new settings. Run under
// ThreadSanitizer as well; the answers checked here are the ones that hold at every moment.
#include "config/ConfigDocument.h"
#include "config/ConfigLocation.h"
#include "filter/Main.h"
#include "platform/NamedEvent.h"
#include "support/FilterHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::ComPtr;
using testsupport::FilterHarness;
using testsupport::Outcome;
using testsupport::SettingsFile;

bool Eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Runs `body(index)` on `count` threads and joins them.
void RunThreads(int count, const std::function<void(int)>& body) {
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) threads.emplace_back(body, i);
    for (std::thread& thread : threads) thread.join();
}

TEST(ConcurrencyTest, RequestsRaceNavigationReloadAndQuit) {
    FilterHarness harness;
    SettingsFile settings;
    settings.Banners(true).DisBanned(true).Banned({"banned.example"});
    ASSERT_TRUE(harness.Store(settings));
    // A window that stays on one site throughout: its resources always pass.
    const auto stable = harness.OpenWindow();
    ASSERT_TRUE(stable->Navigate("http://www.stable.example/"));
    ASSERT_TRUE(Eventually(
        [] { return platform::NamedEvent::OpenForSetting(config::ReloadEventName) != nullptr; }));
    const auto protocol = harness.Protocol();
    ASSERT_TRUE(protocol);

    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::atomic<int> requests{0};
    std::thread reloader([&] {
        // The editor saving again and again; every save wakes the reload thread.
        for (int i = 0; i < 40 && !done.load(); ++i) {
            EXPECT_TRUE(config::SignalReload());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    RunThreads(7, [&](int index) {
        if (index < 4) {  // request threads
            const char* urls[] = {"http://stable.example/a.png", "http://www.stable.example/b.js",
                                  "http://ads.example.net/c.gif", "https://walker.example/d.css",
                                  "ftp://stable.example/e"};
            for (int i = 0; i < 1500; ++i) {
                const char* url = urls[(i + index) % 5];
                const auto result =
                    testsupport::StartRequest(protocol.Get(), url, BINDF_DIRECT_READ);
                const bool stableSite =
                    url[0] == 'h' && std::string(url).find("stable") != std::string::npos;
                if (result.outcome == Outcome::Other) ++wrong;
                // The stable window never leaves its site, reloads or not.
                if (stableSite && result.outcome != Outcome::HandedOn) ++wrong;
                ++requests;
            }
        } else if (index < 6) {  // a window that keeps navigating
            const auto walker = harness.OpenWindow();
            for (int i = 0; i < 150; ++i) {
                walker->Navigate(i % 2 ? "http://walker.example/" : "http://banned.example/");
                walker->NewWindow2();
            }
            harness.CloseWindow(*walker);
        } else {  // windows opened and quit again
            for (int i = 0; i < 30; ++i) {
                const auto window = harness.OpenWindow();
                window->Navigate("https://short.example/");
                harness.CloseWindow(*window);
            }
        }
    });
    done = true;
    reloader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(requests.load(), 4 * 1500);
    EXPECT_EQ(harness.filter->WindowCount(), 1u) << "only the stable window is left";

    // Once the reloads have settled the decisions are the settled ones again.
    EXPECT_TRUE(Eventually([&] {
        return stable->BeforeNavigate2("http://banned.example/") &&
               testsupport::StartRequest(protocol.Get(), "http://ads.example.net/c.gif",
                                         BINDF_DIRECT_READ)
                       .outcome == Outcome::Refused;
    }));
}

TEST(ConcurrencyTest, RunsEndAndStartWhileRequestsArrive) {
    FilterHarness harness;
    SettingsFile settings;
    settings.Banners(true);
    ASSERT_TRUE(harness.Store(settings));
    const auto first = harness.OpenWindow();
    const auto protocol = harness.Protocol();
    ASSERT_TRUE(protocol);
    ASSERT_TRUE(harness.CloseWindow(*first));

    std::atomic<int> wrong{0};
    RunThreads(6, [&](int index) {
        if (index < 3) {
            for (int i = 0; i < 1000; ++i) {
                const auto result = testsupport::StartRequest(
                    protocol.Get(), i % 2 ? "http://a.example/x" : "http://b.example/y",
                    BINDF_DIRECT_READ);
                if (result.outcome == Outcome::Other) ++wrong;
            }
        } else {
            // Each thread's windows come and go; the run ends whenever none is left.
            for (int i = 0; i < 25; ++i) {
                const auto window = harness.OpenWindow();
                window->Navigate(index == 3 ? "http://a.example/" : "http://b.example/");
                harness.CloseWindow(*window);
            }
        }
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(harness.filter->WindowCount(), 0u);
    EXPECT_FALSE(harness.filter->IsRunning());
    // Every registration was matched by an unregistration on the session it was made on.
    int registered = 0;
    int unregistered = 0;
    for (const auto& call : harness.host.Session()->Calls()) {
        using Kind = testsupport::ScriptedInternetSession::Call::Kind;
        (call.kind == Kind::Register ? registered : unregistered) += 1;
    }
    EXPECT_EQ(registered, unregistered);
    EXPECT_EQ(harness.host.Session()->RegisteredCount(), 0u);
    EXPECT_TRUE(harness.host.Timers().empty());
}

}  // namespace
