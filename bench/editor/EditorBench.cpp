// Quillet's frame on a registered document with 100,000 sites in each list: creating the
// frame until the General page shows, switching between the General and the Schedule
// page, saving the 200,000-site document, and what an idle frame costs (timers, wake-ups
// and processor time per second). Runs on the offscreen platform unless the environment
// names another; the registry, the events and the documents live in a scratch folder.
//
//   bench_editor --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "benchsupport/BenchRun.h"
#include "config/ConfigDocument.h"
#include "editor/CategoryTree.h"
#include "editor/EditorFrame.h"
#include "editor/EditorResources.h"
#include "platform/qt/IdleHook.h"

namespace {

constexpr int kSitesPerList = 100'000;

std::string SaveDocument(int sitesPerList) {
    config::ConfigDocument doc;
    if (!doc.LoadDefault() ||
        !doc.AddSites(config::kAllowedListPath,
                      benchsupport::SiteNames("allowed", 0, sitesPerList)) ||
        !doc.AddSites(config::kBannedListPath, benchsupport::SiteNames("banned", 0, sitesPerList)))
        std::abort();
    std::string p = benchsupport::RunFile("palisar-" + std::to_string(sitesPerList) + ".xml");
    if (!doc.Save(p)) std::abort();
    return p;
}

// The registered document: 100,000 sites in Allowed and 100,000 in Banned.
const std::string& RegisteredDocument() {
    static const std::string path = SaveDocument(kSitesPerList);
    benchsupport::RegisterDocument(path);
    return path;
}

void RunLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Delivers what is waiting without waiting itself.
void Drain() { QApplication::processEvents(QEventLoop::AllEvents); }

std::unique_ptr<editor::EditorFrame> ShownFrame() {
    auto frame = std::make_unique<editor::EditorFrame>();
    if (frame->Create() != editor::EditorFrame::CreateResult::Created) std::abort();
    frame->show();
    QApplication::setActiveWindow(frame.get());
    return frame;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_FrameCreationUntilGeneralPageShows(benchmark::State& state) {
    const int sites = static_cast<int>(state.range(0));
    if (sites == kSitesPerList) {
        RegisteredDocument();
    } else {
        benchsupport::RegisterDocument(SaveDocument(sites));
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<editor::EditorFrame> frame = ShownFrame();
        while (!(frame->General().HasWindow() && frame->General().Window()->isVisible())) {
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
        if (frame->Document().Modified() != 0) state.SkipWithError("the document did not load");
        frame.reset();
        Drain();
    }
}
// With the 200,000-site document, and with an empty-listed one for the frame's own share.
BENCHMARK(BM_FrameCreationUntilGeneralPageShows)
    ->Arg(kSitesPerList)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SwitchGeneralAndSchedule(benchmark::State& state) {
    RegisteredDocument();
    std::unique_ptr<editor::EditorFrame> frame = ShownFrame();
    RunLoopFor(50);
    editor::CategoryTree* tree = frame->Tree();
    bool toSchedule = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        tree->setCurrentItem(toSchedule ? tree->ScheduleNode() : tree->GeneralNode());
        // Until the new page is on screen: its window shown and painted.
        Drain();
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
        toSchedule = !toSchedule;
    }
    if (frame->ShownCategory() != editor::CATEGORY_GENERAL &&
        frame->ShownCategory() != editor::CATEGORY_SCHEDULE)
        state.SkipWithError("no page shown");
}
BENCHMARK(BM_SwitchGeneralAndSchedule)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaveOf200000Sites(benchmark::State& state) {
    RegisteredDocument();
    std::unique_ptr<editor::EditorFrame> frame = ShownFrame();
    RunLoopFor(50);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Ctrl+S on the clean document: the page stored, the file written, the event set.
        frame->OnCommand(editor::ID_FILE_SAVE);
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
        if (frame->Document().Modified() != 0) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(RegisteredDocument()));
}
BENCHMARK(BM_SaveOf200000Sites)->UseManualTime()->Unit(benchmark::kMillisecond);

// An idle frame: the event loop left alone for two seconds. Counted per second: timer
// events delivered anywhere in the program, loop wake-ups, idle passes, processor time.
class Counter : public QObject {
public:
    long long timers = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Timer) ++timers;
        return false;
    }
};

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_IdleFrame(benchmark::State& state) {
    RegisteredDocument();
    std::unique_ptr<editor::EditorFrame> frame = ShownFrame();
    RunLoopFor(300);  // start-up settles
    Counter counter;
    long long wakeups = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                     &counter, [&wakeups] { ++wakeups; });
    qApp->installEventFilter(&counter);
    constexpr int kIdleMs = 2000;
    double timers = 0, wakes = 0, cpu = 0, passes = 0;
    for (auto _ : state) {
        counter.timers = 0;
        wakeups = 0;
        const long long passesBefore = frame->Idle()->Passes();
        const double cpuBefore = CpuSeconds();
        RunLoopFor(kIdleMs);
        // The loop's own quit timer fires once per run: not the frame's.
        timers += static_cast<double>(counter.timers - 1);
        wakes += static_cast<double>(wakeups);
        cpu += CpuSeconds() - cpuBefore;
        passes += static_cast<double>(frame->Idle()->Passes() - passesBefore);
    }
    qApp->removeEventFilter(&counter);
    const double seconds = static_cast<double>(state.iterations()) * kIdleMs / 1000.0;
    state.counters["timers_per_s"] = timers / seconds;
    state.counters["wakeups_per_s"] = wakes / seconds;
    state.counters["idle_passes_per_s"] = passes / seconds;
    state.counters["cpu_ms_per_s"] = cpu * 1000.0 / seconds;
}
BENCHMARK(BM_IdleFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
