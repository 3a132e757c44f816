// Quillet's site lists on a registered document whose Allowed list holds 100,000 sites,
// driven through the real frame as a user drives it: showing the list (the node selected
// until the list is filled and drawn), sorting (a header click), Select All + Delete of
// every site with the question answered, pasting 10,000 names, importing a 100,000-line
// text file and a 10,000-link page, exporting in each format, and the memory the shown
// list takes beside the document. Offscreen platform unless the environment names another;
// registry, events and files in a scratch folder.
//
//   bench_site_lists --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QMimeData>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "benchsupport/BenchRun.h"
#include "config/ConfigDocument.h"
#include "editor/CategoryTree.h"
#include "editor/EditorFrame.h"
#include "editor/EditorResources.h"
#include "editor/SiteListHeader.h"
#include "editor/SiteListModel.h"
#include "editor/SiteListView.h"
#include "editor/SiteMime.h"
#include "platform/qt/FileDialog.h"
#include "platform/qt/MessageBox.h"

namespace {

// Base of every count check below. The paste benchmark expects ALLOWED names up to index 9,999 to
// be in the list already, so this must not fall below 10,000.
constexpr int kSites = 100'000;

using benchsupport::SiteName;

// The registered document: 100,000 sites in Allowed, Banned empty.
void RegisterDocument() {
    // The initialiser of a static local runs once per process, so the first frame pays for
    // building and saving the document and later calls return at once.
    static const bool done = [] {
        config::ConfigDocument doc;
        if (!doc.LoadDefault() ||
            !doc.AddSites(config::kAllowedListPath, benchsupport::SiteNames("allowed", 0, kSites)))
            std::abort();
        const std::string path = benchsupport::RunFile("palisar.xml");
        if (!doc.Save(path)) std::abort();
        benchsupport::RegisterDocument(path);
        return true;
    }();
    (void)done;
}

// Handles what is queued and returns without waiting for more, so work that a later timer would
// start is not covered.
void Drain() { QApplication::processEvents(QEventLoop::AllEvents); }

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The frame is owned here; view is a plain pointer obtained from it, null when no site list is
// shown, and must not be used after frame.reset().
struct Shown {
    std::unique_ptr<editor::EditorFrame> frame;
    editor::SiteListView* view = nullptr;
};

// A frame on the registered document, shown, with the Allowed list (or nothing) selected.
Shown StartFrame(bool showAllowed = true) {
    // Comes before Create, so that the frame finds the registered document.
    RegisterDocument();
    Shown shown;
    shown.frame = std::make_unique<editor::EditorFrame>();
    if (shown.frame->Create() != editor::EditorFrame::CreateResult::Created) std::abort();
    shown.frame->show();
    QApplication::setActiveWindow(shown.frame.get());
    // Handles the events of the first showing now, so they are not left over for a timed step.
    Drain();
    editor::CategoryTree* tree = shown.frame->Tree();
    tree->setCurrentItem(showAllowed ? tree->AllowedNode() : tree->GeneralNode());
    Drain();
    shown.view = shown.frame->ShownSiteListView();
    // A set-up failure ends the whole run, because times taken on a shorter list would look valid.
    if (showAllowed && (shown.view == nullptr || shown.view->ItemCount() != kSites)) std::abort();
    return shown;
}

// Runs work once and reports the time until its queued events are handled, painting included. The
// value counts only for benchmarks registered with UseManualTime, so a new caller needs that too.
template <typename Work>
void Timed(benchmark::State& state, Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    Drain();  // drawn
    state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
}

void BM_ShowTheList(benchmark::State& state) {
    Shown shown = StartFrame(false);
    editor::CategoryTree* tree = shown.frame->Tree();
    for (auto _ : state) {
        // Leaving the Allowed node is done and drained before the clock starts, so that each
        // iteration measures only the way back to the list.
        tree->setCurrentItem(tree->GeneralNode());
        Drain();
        Timed(state, [&] { tree->setCurrentItem(tree->AllowedNode()); });
        editor::SiteListView* view = shown.frame->ShownSiteListView();
        if (view == nullptr || view->ItemCount() != kSites || !view->isVisible())
            state.SkipWithError("the list did not show");
    }
}
BENCHMARK(BM_ShowTheList)->UseManualTime()->Unit(benchmark::kMillisecond);

// One frame serves all iterations, so from the second click on the input is the list as the
// previous click left it, not the order of the document. The header's signal is emitted directly,
// without a mouse event.
void BM_SortByHeaderClick(benchmark::State& state) {
    Shown shown = StartFrame();
    for (auto _ : state) {
        // Ascending and descending in turn.
        Timed(state, [&] { emit shown.view->Header().sectionClicked(0); });
    }
    if (shown.frame->SortMode() == 0) state.SkipWithError("not sorted");
}
BENCHMARK(BM_SortByHeaderClick)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SelectAllAndDeleteEverySite(benchmark::State& state) {
    for (auto _ : state) {
        // The manual time leaves the set-up out anyway; pausing keeps it out of the measured
        // processor time as well. A new frame is needed each time because the deletion empties the
        // list.
        state.PauseTiming();
        Shown shown = StartFrame();
        state.ResumeTiming();
        Timed(state, [&] {
            shown.frame->OnCommand(editor::ID_EDIT_SELECT_ALL);
            // Set before the delete command, which asks its question while OnCommand runs.
            platform::qt::SetNextMessageBoxAnswer(IDYES);
            shown.frame->OnCommand(editor::ID_SITE_DELETE);
        });
        if (shown.view->ItemCount() != 0) state.SkipWithError("not deleted");
        state.PauseTiming();
        // Clears the modified mark, so the frame does not go away with a document that counts as
        // having unsaved changes.
        shown.frame->Document().SetModified(0);
        // Destroyed here rather than at the end of the scope, which would come after ResumeTiming.
        shown.frame.reset();
        Drain();
        state.ResumeTiming();
    }
}
// A fixed count, since each iteration builds a whole frame and the library would otherwise choose
// the number from the short measured time alone.
BENCHMARK(BM_SelectAllAndDeleteEverySite)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_Paste10000Names(benchmark::State& state) {
    // Half of them are in the list already, in other letter case.
    std::string text;
    // Even i gives a new name and odd i one already listed: of 10,000 names 5,000 are added, so
    // the list must end at 105,000.
    for (int i = 0; i < 10'000; ++i) {
        if (i > 0) text += "\r\n";
        text += i % 2 ? SiteName("ALLOWED", i) : SiteName("pasted", i);
    }
    for (auto _ : state) {
        state.PauseTiming();
        Shown shown = StartFrame();
        auto data = std::make_unique<QMimeData>();
        // The names are offered under the editor's own format only, with no plain text beside it.
        data->setData(QString::fromLatin1(editor::kWindowHandleMime),
                      QByteArray::fromStdString(text));
        // The clipboard takes ownership of the data, hence release() and a new object in each
        // iteration.
        QApplication::clipboard()->setMimeData(data.release());
        state.ResumeTiming();
        Timed(state, [&] { shown.frame->OnCommand(editor::ID_EDIT_PASTE); });
        if (shown.view->ItemCount() != kSites + 5'000) state.SkipWithError("not pasted");
        state.PauseTiming();
        shown.frame->Document().SetModified(0);
        shown.frame.reset();
        Drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Paste10000Names)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Shared by both imports. The filter is the file type index the dialog answers with, and added is
// the exact growth expected, so the file's names must be new to the Allowed list.
void Import(benchmark::State& state, const std::string& path, int filter, int added) {
    for (auto _ : state) {
        state.PauseTiming();
        Shown shown = StartFrame();
        platform::qt::SetNextFileDialogAnswer(QString::fromStdString(path), filter);
        state.ResumeTiming();
        Timed(state, [&] { shown.frame->OnCommand(editor::ID_SITES_IMPORT); });
        if (shown.view->ItemCount() != kSites + added) state.SkipWithError("not imported");
        state.PauseTiming();
        shown.frame->Document().SetModified(0);
        shown.frame.reset();
        Drain();
        state.ResumeTiming();
    }
}

void BM_ImportA100000LineTextFile(benchmark::State& state) {
    std::string text;
    // The scheme and path have to be stripped by the import. The "imported" names differ from the
    // "allowed" ones, so the list grows from 100,000 to 200,000.
    for (int i = 0; i < 100'000; ++i) text += "http://" + SiteName("imported", i) + "/index.html\n";
    Import(state, benchsupport::WriteRunFile("hosts.txt", text), 2, 100'000);
}
BENCHMARK(BM_ImportA100000LineTextFile)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_ImportA10000LinkPage(benchmark::State& state) {
    std::string page = "<html><head><title>links</title></head><body>\n";
    for (int i = 0; i < 10'000; ++i) {
        // Each address appears twice, as the link's target and as its text, yet the expected
        // growth is one site per link.
        const std::string url = "http://" + SiteName("linked", i) + "/";
        page += "<p><a href=\"" + url + "\">" + url + "</a></p>\n";
    }
    page += "</body></html>\n";
    Import(state, benchsupport::WriteRunFile("links.htm", page), 0, 10'000);
}
BENCHMARK(BM_ImportA10000LinkPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The argument picks both the extension and the dialog's filter: 0 is xml, 1 htm, 2 txt. The
// import's filters are numbered differently, with 0 used for the page. Exporting leaves the list
// as it was, so one frame serves all iterations.
void BM_Export100000Sites(benchmark::State& state) {
    static const char* const kExtensions[] = {"xml", "htm", "txt"};
    const int filter = static_cast<int>(state.range(0));
    Shown shown = StartFrame();
    const std::string path = benchsupport::RunFile(std::string("export.") + kExtensions[filter]);
    for (auto _ : state) {
        platform::qt::SetNextFileDialogAnswer(QString::fromStdString(path), filter);
        Timed(state, [&] { shown.frame->OnCommand(editor::ID_SITES_EXPORT); });
    }
    // Size of the last export; file_size throws if the file does not exist.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.SetLabel(kExtensions[filter]);
}
BENCHMARK(BM_Export100000Sites)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Bytes the allocator hands out, and the resident set (kB from /proc/self/status).
double HeapMegabytes() {
    // Gives free heap pages back to the system, which matters for a resident set read afterwards.
    malloc_trim(0);
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

double ResidentMegabytes() {
    return static_cast<double>(benchsupport::StatusKilobytes("VmRSS:")) / 1024.0;
}

// Measures memory, not time: heap and resident are overwritten in each iteration, so the counters
// show the last one's growth.
void BM_MemoryOfTheShownList(benchmark::State& state) {
    Shown shown = StartFrame(false);
    editor::CategoryTree* tree = shown.frame->Tree();
    double heap = 0, resident = 0;
    for (auto _ : state) {
        tree->setCurrentItem(tree->GeneralNode());
        Drain();
        const double heapBefore = HeapMegabytes();
        // Read after HeapMegabytes, whose trim has just run; the second pair of readings keeps the
        // same order, so both resident figures are taken with free pages returned.
        const double residentBefore = ResidentMegabytes();
        tree->setCurrentItem(tree->AllowedNode());
        Drain();
        // Every row visited once, as a scroll from top to bottom would.
        editor::SiteListView* view = shown.frame->ShownSiteListView();
        view->scrollToBottom();
        Drain();
        heap = HeapMegabytes() - heapBefore;
        resident = ResidentMegabytes() - residentBefore;
    }
    state.counters["list_heap_MB"] = heap;
    state.counters["list_rss_MB"] = resident;
}
// No UseManualTime here, as nothing in the loop sets an iteration time.
BENCHMARK(BM_MemoryOfTheShownList)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
