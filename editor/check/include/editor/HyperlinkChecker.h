// The hyperlink check's threads: one coordinator per check starts a worker thread for each
// address, in batches of five, and waits for a whole batch before the next; each worker
// asks whether a connection to its address's server can be made. Nothing crosses back but
// the four messages, which the listener posts to the frame's thread.
//
// State (the frame's fields): pendingUrls, the addresses of the current check, written
// before the coordinator starts and emptied (under checkLock) only after it ended;
// checkRunning, set before the coordinator starts and cleared by it as its last act but
// one; cancelRequested, which stops the coordinator from starting further workers.
//
// Bounded: a worker's attempt ends within the connection check's own bound (10 s, name
// resolution included), so StopCheck, and with it the frame's close during a check, waits
// at most for the batch that is running.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace editor {

inline constexpr std::size_t kCheckBatch = 5;

// The four messages of a check. Called on the checker's threads: each only queues its
// message for the frame's thread and returns.
class CheckListener {
public:
    // UWM_CHECK_RESULT: the tested address (now the receiver's) and whether it was reached.
    virtual void PostCheckResult(std::string address, bool reached) = 0;
    // UWM_CHECK_STARTED: the number of addresses.
    virtual void PostCheckStarted(std::size_t count) = 0;
    // UWM_CHECK_FINISHED.
    virtual void PostCheckFinished() = 0;
    // UWM_CHECK_STEP, after each result.
    virtual void PostCheckStep() = 0;

protected:
    ~CheckListener() = default;
};

// Whether a connection to the server an address names can be made; called on the workers'
// threads, so it must be safe to call from several at once, and it must end within a bound.
using ConnectionCheckFunction = std::function<bool(const std::string& address)>;

// InternetCheckConnectionA(address, FLAG_ICC_FORCE_CONNECTION, 0).
bool ForceConnectionCheck(const std::string& address);

class HyperlinkChecker {
public:
    explicit HyperlinkChecker(CheckListener& listener,
                              ConnectionCheckFunction check = ForceConnectionCheck);
    // StopCheck: no thread of the checker outlives it.
    ~HyperlinkChecker();
    HyperlinkChecker(const HyperlinkChecker&) = delete;
    HyperlinkChecker& operator=(const HyperlinkChecker&) = delete;

    // CheckHyperlinks after the addresses are built: StopCheck, then the addresses become
    // pendingUrls and a coordinator starts. Returns at once.
    void Start(std::vector<std::string> addresses);
    // Cancels the running check, waits for its coordinator (and so for the batch that runs)
    // and empties pendingUrls. Frame's thread.
    void StopCheck();
    // checkRunning.
    bool IsRunning() const { return checkRunning_.load(); }

private:
    void CheckCoordinator();
    void CheckWorker(std::string address);

    CheckListener& listener_;
    ConnectionCheckFunction check_;
    std::vector<std::string> pendingUrls_;
    std::mutex checkLock_;
    std::thread coordinator_;
    std::atomic<bool> checkRunning_{false};
    std::atomic<std::int32_t> cancelRequested_{0};
};

}  // namespace editor
