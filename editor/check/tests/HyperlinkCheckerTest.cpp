/*
 * Tests how HyperlinkChecker groups its workers, cancels a check and reports through its listener.
 * A recording listener gathers the messages from the checker's threads, while the connection check
 * is a gate the test opens by hand, the platform's check against loopback servers, or a function
 * that answers at once. Tests wait for "finished" or call StopCheck before they judge the
 * messages. The listener, and whatever the check function uses, is declared ahead of the checker:
 * locals are destroyed in reverse order, so the checker joins its threads while these still exist.
 */
#include "editor/HyperlinkChecker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "testsupport/LoopbackListeners.h"
#include "platform/ConnectionCheck.h"

namespace editor {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What the frame would receive, in arrival order: "started 12", "result ADDRESS 1", "step",
// "finished".
class RecordingListener : public CheckListener {
public:
    void PostCheckResult(std::string address, bool reached) override {
        Add("result " + address + (reached ? " 1" : " 0"));
    }
    void PostCheckStarted(std::size_t count) override { Add("started " + std::to_string(count)); }
    void PostCheckFinished() override { Add("finished"); }
    void PostCheckStep() override { Add("step"); }

    // Returns a copy made under the lock, because workers may still be adding messages.
    std::vector<std::string> Messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    // Waits until "finished" arrived `count` times.
    bool WaitFinished(int count, std::chrono::milliseconds bound) {
        std::unique_lock lock(mutex_);
        // The condition is tested before the first wait, so a "finished" that came earlier counts.
        // It counts over the listener's whole life: after a cancelled check, the end of the next
        // one is number 2. False means the bound passed first.
        return changed_.wait_for(lock, bound, [&] { return finished_ >= count; });
    }

private:
    // All four callbacks end here, from the coordinator and up to five workers at once, so the
    // lock also fixes the arrival order.
    void Add(std::string message) {
        std::lock_guard lock(mutex_);
        // Compared before the move below, which leaves the string's content unspecified.
        if (message == "finished") ++finished_;
        messages_.push_back(std::move(message));
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> messages_;
    int finished_ = 0;
};

// A connection check the test holds: each call waits until the test lets it go, so the
// test sees exactly which attempts run at the same time.
class Gate {
public:
    bool Check(const std::string& address) {
        std::unique_lock lock(mutex_);
        inFlight_.push_back(address);
        changed_.notify_all();
        // Each attempt takes one permit, so a release meant for five lets five through and the
        // next batch's attempts wait again.
        changed_.wait(lock, [&] { return released_ > 0; });
        --released_;
        return true;
    }
    // Waits until `count` attempts wait at the gate (and no more arrive for a while).
    std::vector<std::string> WaitForInFlight(std::size_t count) {
        std::unique_lock lock(mutex_);
        // A timeout is not reported here; the caller sees it from a list shorter than expected.
        changed_.wait_for(lock, 5s, [&] { return inFlight_.size() >= count; });
        // The lock is dropped during the pause so that one attempt too many could still register.
        // Held, it would keep that attempt out and hide a batch that is too large.
        lock.unlock();
        std::this_thread::sleep_for(150ms);
        lock.lock();
        return inFlight_;
    }
    // Issues one permit for each waiting attempt and empties the list, so the next batch is
    // counted from zero.
    void Release() {
        std::lock_guard lock(mutex_);
        released_ += static_cast<int>(inFlight_.size());
        inFlight_.clear();
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> inFlight_;
    int released_ = 0;
};

std::vector<std::string> Addresses(int count) {
    std::vector<std::string> addresses;
    for (int i = 0; i < count; ++i) addresses.push_back("http://site" + std::to_string(i));
    return addresses;
}

TEST(HyperlinkCheckerTest, TwelveSitesRunInBatchesOfFiveFiveAndTwo) {
    RecordingListener listener;
    Gate gate;
    HyperlinkChecker checker(listener, [&](const std::string& a) { return gate.Check(a); });
    checker.Start(Addresses(12));
    // Certain to hold: Start sets the flag before it returns, and the gate still holds the first
    // batch.
    EXPECT_TRUE(checker.IsRunning());
    std::vector<std::size_t> batches;
    for (int batch = 0; batch < 3; ++batch) {
        const std::size_t expected = batch < 2 ? 5 : 2;
        batches.push_back(gate.WaitForInFlight(expected).size());
        gate.Release();
    }
    EXPECT_EQ(batches, (std::vector<std::size_t>{5, 5, 2}));
    ASSERT_TRUE(listener.WaitFinished(1, 5s));
    // "finished" is posted before the checker clears its running flag. StopCheck joins the
    // coordinator, and only then is the next check sure to see the flag cleared.
    checker.StopCheck();
    EXPECT_FALSE(checker.IsRunning());
    const std::vector<std::string> messages = listener.Messages();
    // One "started", a result and a step for each of 12 addresses, and one "finished": 26
    // messages.
    ASSERT_EQ(messages.size(), 1u + 12 * 2 + 1);
    EXPECT_EQ(messages.front(), "started 12");
    EXPECT_EQ(messages.back(), "finished");
    int steps = 0;
    // Results and steps of different workers may interleave, so the steps between the first and
    // last message are counted, not matched to a place.
    for (std::size_t i = 1; i + 1 < messages.size(); ++i) {
        if (messages[i] == "step") ++steps;
    }
    EXPECT_EQ(steps, 12);
}

// The real connection check against loopback listeners: the sites whose server accepts are
// reached, those whose server never completes the handshake are not, each within the bound.
TEST(HyperlinkCheckerTest, LoopbackServersGiveTheirResults) {
    testsupport::Listener good = testsupport::Listener::Open("127.0.0.1", 0, 64);
    testsupport::SilentListener silent = testsupport::SilentListener::Open();
    ASSERT_TRUE(good.ok());
    ASSERT_TRUE(silent.listener.ok());
    std::map<std::string, std::string> server;  // site address -> loopback address
    std::vector<std::string> addresses;
    for (int i = 0; i < 12; ++i) {
        const std::string site = "http://site" + std::to_string(i);
        // Puts one silent server into each batch: 3 in 0 to 4, 7 in 5 to 9, and 11 in the last
        // two.
        const bool fails = i % 4 == 3;  // 3, 7, 11
        server[site] = testsupport::LoopbackAddress(fails ? silent.listener.port : good.port);
        addresses.push_back(site);
    }
    RecordingListener listener;
    // Runs on several workers at once, so the map is only read: at() never inserts, as operator[]
    // could.
    HyperlinkChecker checker(listener, [&](const std::string& address) {
        return platform::CheckConnection(server.at(address), {500ms});
    });
    const auto start = Clock::now();
    checker.Start(addresses);
    ASSERT_TRUE(listener.WaitFinished(1, 10s));
    // Three batches, each as long as its slowest attempt: one bound each at most.
    EXPECT_LT(Clock::now() - start, 3 * 500ms + 1s);
    std::map<std::string, std::string> results;
    for (const std::string& m : listener.Messages()) {
        if (m.rfind("result ", 0) == 0) results[m.substr(7, m.size() - 9)] = m.substr(m.size() - 1);
    }
    ASSERT_EQ(results.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const std::string site = "http://site" + std::to_string(i);
        EXPECT_EQ(results[site], i % 4 == 3 ? "0" : "1") << site;
    }
}

TEST(HyperlinkCheckerTest, StoppingWaitsForTheRunningBatchOnlyAndStartsNoMore) {
    testsupport::SilentListener silent = testsupport::SilentListener::Open();
    ASSERT_TRUE(silent.listener.ok());
    const std::string never = testsupport::LoopbackAddress(silent.listener.port);
    RecordingListener listener;
    constexpr auto kBound = 800ms;
    HyperlinkChecker checker(
        listener, [&](const std::string&) { return platform::CheckConnection(never, {kBound}); });
    checker.Start(Addresses(20));
    // Time for the coordinator to start its first five workers, since it looks at the cancel flag
    // before each one.
    std::this_thread::sleep_for(100ms);
    const auto stop = Clock::now();
    checker.StopCheck();
    const auto waited = Clock::now() - stop;
    // At most the rest of one attempt's 800 ms is left, plus 500 ms of slack. Running all four
    // batches would take about 3.2 s.
    EXPECT_LT(waited, kBound + 500ms);
    EXPECT_FALSE(checker.IsRunning());
    const std::vector<std::string> messages = listener.Messages();
    int results = 0;
    for (const std::string& m : messages) results += m.rfind("result ", 0) == 0;
    // Cancelling does not discard the attempts under way: all five still post their results.
    EXPECT_EQ(results, 5) << "only the first batch ran";
    EXPECT_EQ(messages.back(), "finished");
}

TEST(HyperlinkCheckerTest, ANewCheckCancelsTheRunningOneWhoseEndComesFirst) {
    RecordingListener listener;
    Gate gate;
    HyperlinkChecker checker(listener, [&](const std::string& a) { return gate.Check(a); });
    checker.Start(Addresses(12));
    gate.WaitForInFlight(5);
    // Start blocks this thread until the old batch has ended, so another thread has to open the
    // gate or the test would hang.
    std::thread releaser([&] {
        std::this_thread::sleep_for(200ms);
        gate.Release();
    });
    // Start waits for the old batch (released above), then runs the new one.
    checker.Start({"http://new1", "http://new2"});
    releaser.join();
    EXPECT_EQ(gate.WaitForInFlight(2).size(), 2u);
    gate.Release();
    // Two, because the cancelled check posts its "finished" as well.
    ASSERT_TRUE(listener.WaitFinished(2, 5s));
    const std::vector<std::string> m = listener.Messages();
    const auto firstFinished = std::find(m.begin(), m.end(), "finished");
    const auto secondStarted = std::find(m.begin(), m.end(), "started 2");
    ASSERT_NE(firstFinished, m.end());
    ASSERT_NE(secondStarted, m.end());
    EXPECT_LT(firstFinished, secondStarted);
    int results = 0;
    for (const std::string& s : m) results += s.rfind("result ", 0) == 0;
    EXPECT_EQ(results, 5 + 2) << "the old check started no second batch";
}

// With no addresses the coordinator starts no worker, yet it still posts both ends of the check,
// so a receiver can rely on the pair.
TEST(HyperlinkCheckerTest, AnEmptyCheckStartsAndFinishes) {
    RecordingListener listener;
    HyperlinkChecker checker(listener, [](const std::string&) { return true; });
    checker.Start({});
    ASSERT_TRUE(listener.WaitFinished(1, 5s));
    checker.StopCheck();
    EXPECT_EQ(listener.Messages(), (std::vector<std::string>{"started 0", "finished"}));
    EXPECT_FALSE(checker.IsRunning());
}

}  // namespace
}  // namespace editor
