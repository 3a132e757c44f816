// The hyperlink check with the real InternetCheckConnectionA (its own 10 s bound), the way
// Quillet runs it, against loopback listeners:
//   - BM_Check100ReachableSites: 100 addresses whose server accepts, from the start of the
//     check until its finish is posted (goal: at most 2 s);
//   - BM_CloseDuring20SilentSites: 20 addresses whose server never completes the handshake;
//     the check is stopped (as the frame's close does) once the first batch is under way,
//     and the time StopCheck takes is measured (goal: the 10 s connect bound plus 1 s).
//   bench_check --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "testsupport/LoopbackListeners.h"
#include "editor/HyperlinkChecker.h"

namespace {

class WaitingListener : public editor::CheckListener {
public:
    void PostCheckResult(std::string, bool) override { ++results_; }
    void PostCheckStarted(std::size_t) override {}
    void PostCheckStep() override {}
    void PostCheckFinished() override {
        std::lock_guard lock(mutex_);
        finished_ = true;
        changed_.notify_all();
    }
    void WaitFinished() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return finished_; });
        finished_ = false;
    }
    std::atomic<int> results_{0};

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool finished_ = false;
};

// Accepts and closes every connection, so that the many iterations never fill the
// listener's accept queue (a full queue would drop further handshakes).
class Acceptor {
public:
    explicit Acceptor(int fd) : fd_(fd), thread_([this] { Run(); }) {}
    ~Acceptor() {
        stop_ = true;
        thread_.join();
    }

private:
    void Run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) ::close(client);
        }
    }
    int fd_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_Check100ReachableSites(benchmark::State& state) {
    testsupport::Listener good = testsupport::Listener::Open("127.0.0.1", 0, 512);
    if (!good.ok()) {
        state.SkipWithError("no loopback listener");
        return;
    }
    Acceptor acceptor(good.socket.fd());
    const std::string address = testsupport::LoopbackAddress(good.port);
    for (auto _ : state) {
        WaitingListener listener;
        editor::HyperlinkChecker checker(listener);
        checker.Start(std::vector<std::string>(100, address));
        listener.WaitFinished();
        checker.StopCheck();
        if (listener.results_ != 100) state.SkipWithError("a result is missing");
    }
}
BENCHMARK(BM_Check100ReachableSites)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CloseDuring20SilentSites(benchmark::State& state) {
    testsupport::SilentListener silent = testsupport::SilentListener::Open();
    if (!silent.listener.ok()) {
        state.SkipWithError("no loopback listener");
        return;
    }
    const std::string address = testsupport::LoopbackAddress(silent.listener.port);
    for (auto _ : state) {
        state.PauseTiming();
        WaitingListener listener;
        editor::HyperlinkChecker checker(listener);
        checker.Start(std::vector<std::string>(20, address));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        state.ResumeTiming();
        checker.StopCheck();
        state.PauseTiming();
        if (listener.results_ != 5) state.SkipWithError("more than the first batch ran");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloseDuring20SilentSites)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
