// Reloads: another process saves the settings and sets the reload event; the filter's reload
// thread picks the new document up for the next decision. A process gated by a password has
// no reload thread and keeps its settings.
#include "config/ConfigDocument.h"
#include "config/ConfigLocation.h"
#include "filter/Main.h"
#include "platform/NamedEvent.h"
#include "testsupport/ChildProcess.h"
#include "support/FilterHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using testsupport::FilterHarness;
using testsupport::SettingsFile;

// Polls a condition for up to five seconds.
bool Eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The reload thread holds the event once it is waiting for it.
bool ReloadThreadListens() {
    return Eventually(
        [] { return platform::NamedEvent::OpenForSetting(config::ReloadEventName) != nullptr; });
}

TEST(ReloadTest, SaveAndNotifyFromAnotherProcessChangesTheNextDecision) {
    FilterHarness harness;
    SettingsFile settings;
    settings.Mode(config::VisualMode).DisBanned(true).Banned({"old.example"});
    ASSERT_TRUE(harness.Store(settings));
    const auto browser = harness.OpenWindow();
    ASSERT_TRUE(harness.filter->ReloadThreadStarted());
    ASSERT_TRUE(ReloadThreadListens());
    ASSERT_FALSE(browser->BeforeNavigate2("http://ads.example.net/"));

    const auto editor =
        testsupport::RunChild(PALISAR_SAVE_AND_NOTIFY_PATH, {"ban", "ads.example.net"});
    ASSERT_TRUE(editor.exited);
    ASSERT_EQ(editor.exitCode, 0);
    EXPECT_TRUE(Eventually([&] { return browser->BeforeNavigate2("http://ads.example.net/"); }));
    EXPECT_TRUE(browser->BeforeNavigate2("http://old.example/"));

    // A second save switches the mode; the next decision follows again.
    const auto second =
        testsupport::RunChild(PALISAR_SAVE_AND_NOTIFY_PATH, {"allow-only", "only.example"});
    ASSERT_EQ(second.exitCode, 0);
    // (Only the new settings cancel other hosts; while a load runs nothing is cancelled.)
    EXPECT_TRUE(Eventually([&] { return browser->BeforeNavigate2("http://anything.example/"); }));
    EXPECT_FALSE(browser->BeforeNavigate2("http://only.example/"));
}

TEST(ReloadTest, FailedReloadLeavesTheFilterInactive) {
    FilterHarness harness;
    SettingsFile settings;
    settings.Mode(config::OnlyAllowedSites).Allowed({"www.example.com"});
    ASSERT_TRUE(harness.Store(settings));
    const auto browser = harness.OpenWindow();
    ASSERT_TRUE(ReloadThreadListens());
    ASSERT_TRUE(browser->BeforeNavigate2("http://other.example/"));
    ASSERT_TRUE(testsupport::StoreLocation(harness.scratch.PathOf("gone.xml")));
    ASSERT_TRUE(config::SignalReload());
    EXPECT_TRUE(Eventually([&] { return !harness.filter->Settings().IsActive(); }));
    EXPECT_FALSE(browser->BeforeNavigate2("http://other.example/"));
    // The timer does not switch a filter without settings back on.
    harness.host.FireAllTimers();
    EXPECT_FALSE(harness.filter->Settings().IsActive());
}

TEST(ReloadTest, PasswordGatedProcessIgnoresReloads) {
    FilterHarness harness;
    SettingsFile settings;
    settings.Mode(config::VisualMode).DisBanned(true).Password("pw", true);
    ASSERT_TRUE(harness.Store(settings));
    harness.host.QueueDialogScript([](testsupport::ScriptedDialog& dialog) {
        dialog.SetText(228, "pw");
        dialog.Command(IDOK);
    });
    const auto browser = harness.OpenWindow();
    ASSERT_EQ(browser->QuitCount(), 0);
    EXPECT_FALSE(harness.filter->ReloadThreadStarted());

    const auto editor =
        testsupport::RunChild(PALISAR_SAVE_AND_NOTIFY_PATH, {"ban", "ads.example.net"});
    ASSERT_EQ(editor.exitCode, 0);
    // Nobody listens: the editor's signal goes nowhere and the old settings stay.
    EXPECT_EQ(platform::NamedEvent::OpenForSetting(config::ReloadEventName), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(browser->BeforeNavigate2("http://ads.example.net/"));
}

}  // namespace
