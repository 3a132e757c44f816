// Quillet's rules without a window (quillet_core), at the sizes users keep: Select All +
// Delete of 100,000 sites with the question answered, the Undo of that delete and the
// memory its step holds, and a keystroke in the filter field over 1,000,000 sites.
//
// Each delete and undo starts from a freshly filled list of a document that also holds a
// second list of 100,000, so the document's lists are as large as a real one's; the
// memory counter is what the history holds after the delete, divided by the bytes of the
// deleted names. A filter keystroke is measured from the text's change until the shown
// rows are known: a new text that does not contain the old one (the first letter, or a
// correction) looks at every row, one that extends it looks only at the rows shown.
//
//   bench_quillet_core --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "benchsupport/BenchRun.h"
#include "config/ConfigDocument.h"
#include "platform/WinUser.h"
#include "quillet/core/EditorCore.h"
#include "quillet/core/SiteFilter.h"

namespace {

using namespace quillet::core;

// The user answers Yes; nothing else is asked.
class YesDialogs final : public UserDialogs {
public:
    int ShowMessage(std::string_view, std::string_view, unsigned) override { return IDYES; }
    std::optional<ChosenFile> ChooseFile(const FileChoice&) override { return std::nullopt; }
    void SetBusy(bool) override {}
};
class NoClipboard final : public SiteClipboard {
public:
    bool PutSites(std::string, bool) override { return true; }
};
class NoWindow final : public SessionEvents {
public:
    void StoreShownPage() override {}
    void DocumentReplaced() override {}
    void StateChanged() override {}
};

struct Core {
    YesDialogs dialogs;
    NoClipboard clipboard;
    NoWindow window;
    EditorCore core{dialogs, clipboard, window};
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// A core whose document holds `allowed` sites in Allowed and `banned` in Banned, the
// Allowed list shown.
std::unique_ptr<Core> CoreWith(int allowed, int banned) {
    auto core = std::make_unique<Core>();
    config::ConfigDocument& doc = core->core.Session().Document();
    if (!doc.LoadDefault() ||
        !doc.AddSites(config::kAllowedListPath, benchsupport::SiteNames("allowed", 0, allowed)) ||
        !doc.AddSites(config::kBannedListPath, benchsupport::SiteNames("banned", 0, banned)))
        std::abort();
    core->core.Allowed().Fill();
    return core;
}

std::vector<std::size_t> AllRows(const SiteListEditor& list) {
    std::vector<std::size_t> rows(list.Count());
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

void BM_SelectAllDelete(benchmark::State& state) {
    const int sites = static_cast<int>(state.range(0));
    double historyBytes = 0;
    double nameBytes = 0;
    for (auto _ : state) {
        std::unique_ptr<Core> core = CoreWith(sites, sites);
        SiteListEditor& list = core->core.Allowed();
        const std::vector<std::size_t> rows = AllRows(list);
        nameBytes = 0;
        for (std::size_t row : rows) nameBytes += static_cast<double>(list.Name(row).size());
        const auto start = std::chrono::steady_clock::now();
        list.DeleteSites(rows);
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
        if (list.Count() != 0) state.SkipWithError("not every site went");
        historyBytes = static_cast<double>(core->core.Session().History().MemoryBytes());
    }
    state.counters["history_bytes"] = historyBytes;
    state.counters["history_per_name_byte"] = historyBytes / nameBytes;
}
BENCHMARK(BM_SelectAllDelete)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UndoOfSelectAllDelete(benchmark::State& state) {
    const int sites = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<Core> core = CoreWith(sites, sites);
        SiteListEditor& list = core->core.Allowed();
        list.DeleteSites(AllRows(list));
        const auto start = std::chrono::steady_clock::now();
        core->core.Session().Undo();
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
        if (list.Count() != static_cast<std::size_t>(sites)) state.SkipWithError("not restored");
    }
}
BENCHMARK(BM_UndoOfSelectAllDelete)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The filter over 1,000,000 sites. Arg 0: texts that each replace the last (every row is
// looked at): one every row matches, one some rows match, one no row matches. Arg 1: a
// text that extends the last one by a letter.
void BM_FilterKeystroke(benchmark::State& state) {
    static std::unique_ptr<Core> core = CoreWith(1'000'000, 0);
    SiteFilter filter(core->core.Allowed());
    const bool extending = state.range(0) == 1;
    const std::vector<std::string> replacing = {"E.COM", "7", "zq"};
    const std::vector<std::string> extended = {"allowed1", "allowed12"};
    std::size_t next = 0;
    std::size_t shown = 0;
    for (auto _ : state) {
        if (extending) {
            filter.SetText(extended[0]);  // the previous keystroke
        }
        const std::string& text = extending ? extended[1] : replacing[next++ % replacing.size()];
        const auto start = std::chrono::steady_clock::now();
        filter.SetText(text);
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
        shown += filter.Count();
    }
    state.counters["shown_per_keystroke"] =
        static_cast<double>(shown) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FilterKeystroke)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchsupport::RunScratch();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
