// The hyperlink check on the real frame and views, against loopback listeners: one that
// accepts (the good sites) and one that never completes the handshake (the failed ones).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <atomic>
#include <mutex>
#include <set>

#include "testsupport/LoopbackListeners.h"
#include "SiteListFixture.h"
#include "config/ConfigDocument.h"
#include "editor/EditorResources.h"
#include "editor/EditorStatusBar.h"
#include "platform/ConnectionCheck.h"

namespace testsupport {

using namespace editor;  // the code under test
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Every attempt sent to the silent listener lasts about this long, so the tests also measure time
// in it: batch starts are divided by it, and closing may take it plus one second.
constexpr auto kBound = 600ms;  // the connection bound of these tests' checks

// Runs the frame's check command with a substitute connection function that picks the listener by
// site name and logs each attempt. That function runs on several threads at once while the test
// body stays on the event loop, so what both touch is either atomic or guarded by mutex_.
class HyperlinkCheckTest : public SiteListFixture {
protected:
    void SetUp() override {
        SiteListFixture::SetUp();
        // Port 0 lets the system choose a free port, which is read back from good_.port when the
        // addresses are built.
        good_ = Listener::Open("127.0.0.1", 0, 64);
        silent_ = SilentListener::Open();
        ASSERT_TRUE(good_.ok());
        ASSERT_TRUE(silent_.listener.ok());
    }
    // Registers a document with these lists and starts the frame with a connection check
    // that sends "http://NAME" to the silent listener when NAME is in `failing_`, else to
    // the accepting one, through the real connection check with a short bound.
    EditorFrame& Start(const std::vector<std::string>& allowed,
                       const std::vector<std::string>& banned) {
        config::ConfigDocument document;
        EXPECT_TRUE(document.LoadDefault());
        for (const std::string& name : allowed) EXPECT_TRUE(document.AddAllowed(name));
        for (const std::string& name : banned) EXPECT_TRUE(document.AddBanned(name));
        const std::string path = File("sites.xml");
        EXPECT_TRUE(document.Save(path));
        // The location has to be stored before StartFrame, because the frame opens the registered
        // document as it is created.
        Register(path);
        EditorFrame::Options options;
        options.programFileFolders = {folder_};  // no tips
        // The function keeps `this`, so no attempt may still be running when the fixture is
        // destroyed.
        options.connectionCheck = [this](const std::string& address) {
            const int now = ++inFlight_;
            int seen = maxInFlight_.load();
            // Raises the maximum without a lock. With now = 3 and seen = 2 it tries to store 3; if
            // another thread stored 4 first, the exchange fails, loads 4 into seen, and the loop
            // ends because 3 is not above 4.
            while (now > seen && !maxInFlight_.compare_exchange_weak(seen, now)) {
            }
            bool fails;
            {
                // The lock covers only the lookup and the log. Held during the connection as well,
                // it would make the attempts run one after another and the batches could not be
                // told apart.
                std::lock_guard lock(mutex_);
                fails = failing_.count(address.substr(7)) != 0;
                addresses_.push_back(address);
                starts_.push_back(Clock::now());
            }
            const bool reached = platform::CheckConnection(
                LoopbackAddress(fails ? silent_.listener.port : good_.port), {kBound});
            --inFlight_;
            return reached;
        };
        return StartFrame(std::move(options));
    }
    // Replaces the whole set. An attempt reads it once as it starts, so a change affects later
    // attempts and not those already connecting.
    void SetFailing(std::set<std::string> names) {
        std::lock_guard lock(mutex_);
        failing_ = std::move(names);
    }
    // Runs the event loop until the check has ended and its last message arrived.
    bool WaitForCheck(std::chrono::milliseconds bound = 15s) {
        QElapsedTimer timer;
        timer.start();
        // Both conditions are needed: the check can have ended while the message that removes the
        // bar is still queued. Events are processed inside the loop because results reach the
        // frame through them. On a timeout it returns false without settling.
        while (Frame().IsCheckRunning() || Frame().CheckProgressBar() != nullptr) {
            if (timer.elapsed() > bound.count()) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        Settle();
        return true;
    }
    // Returns item indexes in ascending view order, so expected lists must be written in that
    // order too.
    std::vector<int> MarkedItems() {
        std::vector<int> marked;
        for (int i = 0; i < View().ItemCount(); ++i) {
            if (View().IsMarked(i)) marked.push_back(i);
        }
        return marked;
    }
    // The index refers to the list shown at the time of the call, so it has to be asked for again
    // after a switch.
    int Item(const std::string& name) { return View().FindSite(name); }

    Listener good_;
    SilentListener silent_;
    // Guards failing_, addresses_ and starts_. The last two are appended under one lock, so the
    // same index describes the same attempt and the start times never decrease.
    std::mutex mutex_;
    std::set<std::string> failing_;
    std::vector<std::string> addresses_;
    std::vector<Clock::time_point> starts_;
    // Counts attempts between entering the connection function and its end; maxInFlight_ keeps the
    // highest count seen.
    std::atomic<int> inFlight_{0};
    std::atomic<int> maxInFlight_{0};
};

// Numbers from 0, so Sites("site", 12) gives site0 to site11.
std::vector<std::string> Sites(const char* prefix, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
    return names;
}

TEST_F(HyperlinkCheckTest, TwelveSelectedSitesFillTheBarInTwelveStepsAndTheFailedOnesAreMarked) {
    Start(Sites("site", 12), {});
    // The view shows site11 ... site0: one failing site in each batch makes each last a bound.
    SetFailing({"site11", "site6", "site1"});
    Show(CATEGORY_ALLOWED);
    View().SelectAllSites();
    Settle();
    ASSERT_EQ(View().SelectedCount(), 12);
    EXPECT_TRUE(Frame().CommandState().IsEnabled(ID_SITE_CHECK));

    std::vector<int> values;
    QProgressBar* seen = nullptr;
    QWidget* barParent = nullptr;
    QRect barPlace;
    std::pair<int, int> range;
    // Connected before the command runs, since the bar appears during it. Everything wanted from
    // the bar is copied here because it is gone when the check ends; afterwards `seen` is only
    // compared with null.
    QObject::connect(&Frame(), &EditorFrame::CheckProgressShown, [&](QProgressBar* bar) {
        seen = bar;
        barParent = bar->parentWidget();
        range = {bar->minimum(), bar->maximum()};
        barPlace = bar->geometry();
        // valueChanged reports changes only, so the starting 0 is recorded by hand. With twelve
        // steps that makes 13 values.
        values.push_back(bar->value());
        QObject::connect(bar, &QProgressBar::valueChanged,
                         [&values](int value) { values.push_back(value); });
    });
    Frame().OnCommand(ID_SITE_CHECK);
    EXPECT_TRUE(Frame().IsCheckRunning());
    // The command follows the running check once the rule is evaluated.
    Frame().UpdateSiteCommands();
    EXPECT_FALSE(Frame().CommandState().IsEnabled(ID_SITE_CHECK));
    ASSERT_TRUE(WaitForCheck());
    ASSERT_NE(seen, nullptr) << "no progress bar";
    EXPECT_EQ(barParent, Frame().Status());
    EXPECT_EQ(range, std::make_pair(0, 12));
    // The default pane's rectangle, 2 pixels in at the sides and 3 at top and bottom, ending
    // at x = 100 at most.
    QRect pane = Frame().Status()->DefaultPane()->geometry().adjusted(2, 3, -2, -3);
    if (pane.right() > 100) pane.setRight(100);
    EXPECT_EQ(barPlace, pane);
    EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(Frame().CheckProgressBar(), nullptr) << "removed after the last result";
    EXPECT_LE(maxInFlight_.load(), 5);
    {
        // Three batches: the attempts start at three moments, a bound apart, 5, 5 and 2 at a
        // time, in view order.
        std::lock_guard lock(mutex_);
        ASSERT_EQ(addresses_.size(), 12u);
        std::vector<int> batchOf;
        for (const Clock::time_point at : starts_) {
            // Adding half a bound before the whole-number division rounds to the nearest batch: a
            // start after 590 ms or 610 ms gives 1, one after 1210 ms gives 2.
            batchOf.push_back(static_cast<int>((at - starts_.front() + kBound / 2) / kBound));
        }
        EXPECT_EQ(batchOf, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2}));
        // The threads of one batch may log in any order, so only the batch's members are compared,
        // not their sequence.
        std::multiset<std::string> batch1(addresses_.begin(), addresses_.begin() + 5);
        EXPECT_EQ(batch1,
                  (std::multiset<std::string>{"http://site11", "http://site10", "http://site9",
                                              "http://site8", "http://site7"}));
    }
    // In view order these are items 0, 5 and 10, the first of each batch.
    EXPECT_EQ(MarkedItems(), (std::vector<int>{Item("site11"), Item("site6"), Item("site1")}));
    EXPECT_TRUE(Frame().IsFailedHost("SITE6")) << "failedHosts ignores letter case";
    EXPECT_EQ(Frame().FailedHostList().Size(), 3u);
    Frame().UpdateSiteCommands();
    EXPECT_TRUE(Frame().CommandState().IsEnabled(ID_SITE_CHECK));
}

TEST_F(HyperlinkCheckTest, ALaterSuccessRemovesTheMarkAndTheHost) {
    Start({"alpha", "beta"}, {});
    SetFailing({"alpha"});
    Show(CATEGORY_ALLOWED);
    View().SelectAllSites();
    Frame().OnCommand(ID_SITE_CHECK);
    ASSERT_TRUE(WaitForCheck());
    EXPECT_EQ(MarkedItems(), std::vector<int>{Item("alpha")});
    SetFailing({});
    // Only alpha is checked again; beta was reached the first time and has no mark to lose.
    SelectItems({Item("alpha")});
    Frame().OnCommand(ID_SITE_CHECK);
    ASSERT_TRUE(WaitForCheck());
    EXPECT_TRUE(MarkedItems().empty());
    EXPECT_FALSE(Frame().IsFailedHost("alpha"));
}

TEST_F(HyperlinkCheckTest, TheMarkComesBackAfterSwitchingListsAndShowsInTheOtherListToo) {
    Start({"shared", "own"}, {"shared", "other"});
    SetFailing({"shared"});
    Show(CATEGORY_ALLOWED);
    View().SelectAllSites();
    Frame().OnCommand(ID_SITE_CHECK);
    ASSERT_TRUE(WaitForCheck());
    ASSERT_EQ(MarkedItems(), std::vector<int>{Item("shared")});
    // No second check is run, so the mark in the Banned list can only come from the result kept
    // for that name.
    Show(CATEGORY_BANNED);
    EXPECT_EQ(MarkedItems(), std::vector<int>{Item("shared")});
    Show(CATEGORY_ALLOWED);
    EXPECT_EQ(MarkedItems(), std::vector<int>{Item("shared")});
}

TEST_F(HyperlinkCheckTest, AResultAfterASwitchMarksTheShownListsItemOfThatName) {
    Start({"slow"}, {"slow"});
    SetFailing({"slow"});
    Show(CATEGORY_ALLOWED);
    View().SelectAllSites();
    Frame().OnCommand(ID_SITE_CHECK);
    // Switch before the attempt (one bound long) ends.
    Show(CATEGORY_BANNED);
    ASSERT_TRUE(WaitForCheck());
    // The Banned list holds the single site "slow", so its index is 0.
    EXPECT_EQ(MarkedItems(), std::vector<int>{0});
}

TEST_F(HyperlinkCheckTest, ARenameRemovesTheMarkAndFailedHostsKeepsTheName) {
    Start({"renamed"}, {});
    SetFailing({"renamed"});
    Show(CATEGORY_ALLOWED);
    View().SelectAllSites();
    Frame().OnCommand(ID_SITE_CHECK);
    ASSERT_TRUE(WaitForCheck());
    ASSERT_TRUE(View().IsMarked(0));
    ASSERT_TRUE(Frame().Document().RenameSite("Palisar/sites/Allowed/renamed", "fresh"));
    // The rename was made directly in the document, so the view shows the new name only after the
    // pane is rebuilt.
    Frame().RebuildCurrentPane();
    Settle();
    EXPECT_FALSE(View().IsMarked(0));
    EXPECT_TRUE(Frame().IsFailedHost("renamed"));
}

TEST_F(HyperlinkCheckTest, ClosingDuringACheckWaitsForOneBoundedBatchAtMost) {
    Start(Sites("never", 20), {});
    std::set<std::string> all;
    for (const std::string& name : Sites("never", 20)) all.insert(name);
    SetFailing(all);
    Show(CATEGORY_ALLOWED);
    View().SelectAllSites();
    Settle();
    ASSERT_EQ(View().SelectedCount(), 20);
    Frame().OnCommand(ID_SITE_CHECK);
    // The first batch's attempts are under way.
    QElapsedTimer started;
    // Waiting for five attempts in flight makes sure that close() meets a full batch; the wait
    // gives up after 5 seconds.
    started.start();
    while (inFlight_.load() < 5 && started.elapsed() < 5000) QApplication::processEvents();
    ASSERT_TRUE(Frame().IsCheckRunning());
    QElapsedTimer timer;
    timer.start();
    Frame().close();
    const qint64 waited = timer.elapsed();
    // The limit is 1600 ms. Twenty failing sites make four batches of 600 ms, about 2400 ms, so a
    // close that waited for the whole check would exceed it.
    EXPECT_LE(waited, std::chrono::milliseconds(kBound + 1s).count());
    EXPECT_FALSE(Frame().IsCheckRunning());
    std::lock_guard lock(mutex_);
    EXPECT_EQ(addresses_.size(), 5u) << "no second batch started";
}

TEST_F(HyperlinkCheckTest, WithoutASiteListTheCommandDoesNothing) {
    Start({"alpha"}, {});
    // The General pane has no site list, so the command must return without starting a check or
    // showing a bar.
    Select(CATEGORY_GENERAL);
    Frame().OnCommand(ID_SITE_CHECK);
    EXPECT_FALSE(Frame().IsCheckRunning());
    Settle();
    EXPECT_EQ(Frame().CheckProgressBar(), nullptr);
}

}  // namespace
}  // namespace testsupport
