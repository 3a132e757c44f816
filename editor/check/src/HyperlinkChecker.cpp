#include "editor/HyperlinkChecker.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/ConnectionCheck.h"

namespace editor {

bool ForceConnectionCheck(const std::string& address) {
    return InternetCheckConnectionA(address, FLAG_ICC_FORCE_CONNECTION, 0) != 0;
}

HyperlinkChecker::HyperlinkChecker(CheckListener& listener, ConnectionCheckFunction check)
    : listener_(listener), check_(std::move(check)) {}

HyperlinkChecker::~HyperlinkChecker() { StopCheck(); }

void HyperlinkChecker::Start(std::vector<std::string> addresses) {
    StopCheck();
    {
        std::lock_guard lock(checkLock_);
        pendingUrls_ = std::move(addresses);
    }
    cancelRequested_.exchange(0);
    // Set before the coordinator runs, so a coordinator that ends at once never leaves it set.
    checkRunning_.exchange(true);
    try {
        coordinator_ = std::thread(&HyperlinkChecker::CheckCoordinator, this);
    } catch (const std::system_error&) {
        // No thread for the check: nothing runs, and nothing waits to be cleared.
        checkRunning_.exchange(false);
        std::lock_guard lock(checkLock_);
        pendingUrls_.clear();
    }
}

void HyperlinkChecker::StopCheck() {
    cancelRequested_.exchange(1);
    if (coordinator_.joinable()) coordinator_.join();
    std::lock_guard lock(checkLock_);
    pendingUrls_.clear();
}

void HyperlinkChecker::CheckCoordinator() {
    // pendingUrls does not change while this thread runs: StopCheck empties it only after
    // joining it.
    const std::size_t count = pendingUrls_.size();
    listener_.PostCheckStarted(count);
    std::size_t next = 0;
    while (next < count && cancelRequested_.load() == 0) {
        const std::size_t batchEnd = std::min(next + kCheckBatch, count);
        std::vector<std::thread> workers;
        workers.reserve(batchEnd - next);
        for (std::size_t i = next; i < batchEnd && cancelRequested_.load() == 0; ++i) {
            try {
                workers.emplace_back(&HyperlinkChecker::CheckWorker, this, pendingUrls_[i]);
            } catch (const std::system_error&) {
                // A worker that cannot be started is skipped.
            }
        }
        for (std::thread& worker : workers) worker.join();
        next = batchEnd;
    }
    listener_.PostCheckFinished();
    checkRunning_.exchange(false);
    cancelRequested_.exchange(0);
}

void HyperlinkChecker::CheckWorker(std::string address) {
    const bool reached = check_(address);
    listener_.PostCheckResult(std::move(address), reached);
    listener_.PostCheckStep();
}

}  // namespace editor
