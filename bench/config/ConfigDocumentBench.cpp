// The settings document with a large site list, as the programs meet it:
//   LoadAndValidate/N     ConfigDocument::Load (which validates) and Validate of a saved
//                         document with N sites in Banned
//   PeakMemoryLoad/N      the memory that load takes at its peak (counter peak_over_file: the
//                         peak over the file's size)
//   ConfigCheckProcess/N  the whole palisar-configcheck process on that document, as the
//                         main job runs it (counters: its peak resident size, and that over
//                         the file's size)
//   AddSitesNew           100,000 new names in one AddSites into a 100,000-site list
//   Remove1000            removing 1,000 names spread over a 100,000-site list
//   Save                  saving the 100,000-site document
// Documents and the registry live in a scratch folder of their own.
#include "benchsupport/BenchRun.h"
#include "config/ConfigDocument.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

extern char** environ;

namespace {

constexpr int kSites = 100'000;
constexpr std::int64_t kMillionSites = 1'000'000;

// "site<i>.example.com", and lines of them.
std::string SiteName(int i) { return benchsupport::SiteName("site", i); }
std::string Names(int from, int count) { return benchsupport::SiteNames("site", from, count); }

// A saved document whose Banned list holds count names.
const std::string& DocumentPath(int count) {
    static std::map<int, std::string> paths;
    auto& path = paths[count];
    if (path.empty()) {
        config::ConfigDocument doc;
        if (!doc.LoadDefault() || !doc.AddSites(config::kBannedListPath, Names(0, count)))
            std::abort();
        path = benchsupport::RunFile("sites" + std::to_string(count) + ".xml");
        if (!doc.Save(path)) std::abort();
    }
    return path;
}

double FileBytes(const std::string& path) {
    return static_cast<double>(std::filesystem::file_size(path));
}

std::unique_ptr<config::ConfigDocument> LoadedDocument(int count) {
    auto doc = std::make_unique<config::ConfigDocument>();
    if (!doc->Load(DocumentPath(count))) std::abort();
    return doc;
}

void BM_LoadAndValidate(benchmark::State& state) {
    const std::string& path = DocumentPath(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto doc = std::make_unique<config::ConfigDocument>();
        if (!doc->Load(path) || !doc->Validate()) state.SkipWithError("load failed");
        state.PauseTiming();
        doc.reset();  // tearing the tree down is not part of loading
        state.ResumeTiming();
    }
    state.counters["file_MB"] = FileBytes(path) / 1e6;
}
BENCHMARK(BM_LoadAndValidate)
    ->Name("LoadAndValidate")
    ->Arg(kSites)
    ->Arg(kMillionSites)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

using benchsupport::StatusKilobytes;

void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_PeakMemoryLoad(benchmark::State& state) {
    const std::string& path = DocumentPath(static_cast<int>(state.range(0)));
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);  // what earlier runs freed is given back, not reused unseen
        ResetPeakResident();
        const std::size_t before = StatusKilobytes("VmRSS:");
        state.ResumeTiming();
        auto doc = LoadedDocument(static_cast<int>(state.range(0)));
        state.PauseTiming();
        peak = static_cast<double>(StatusKilobytes("VmHWM:") - before) * 1024.0;
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_over_file"] = peak / FileBytes(path);
}
BENCHMARK(BM_PeakMemoryLoad)
    ->Name("PeakMemoryLoad")
    ->Arg(kMillionSites)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ConfigCheckProcess(benchmark::State& state) {
    const std::string& path = DocumentPath(static_cast<int>(state.range(0)));
    benchsupport::RegisterDocument(path);
    const std::string output = benchsupport::RunFile("configcheck.out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char* argv[] = {const_cast<char*>(CONFIGCHECK_PATH), nullptr};
    long maxResidentKb = 0;
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, CONFIGCHECK_PATH, &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start palisar-configcheck");
            break;
        }
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("palisar-configcheck did not find the document valid");
            break;
        }
        maxResidentKb = usage.ru_maxrss;
    }
    posix_spawn_file_actions_destroy(&actions);
    state.counters["maxrss_MB"] = static_cast<double>(maxResidentKb) * 1024.0 / 1e6;
    state.counters["maxrss_over_file"] =
        static_cast<double>(maxResidentKb) * 1024.0 / FileBytes(path);
}
BENCHMARK(BM_ConfigCheckProcess)
    ->Name("ConfigCheckProcess")
    ->Arg(kMillionSites)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_AddSitesNew(benchmark::State& state) {
    const std::string added = Names(kSites, kSites);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = LoadedDocument(kSites);
        state.ResumeTiming();
        if (!doc->AddSites(config::kBannedListPath, added)) state.SkipWithError("no list");
        state.PauseTiming();
        doc.reset();  // tearing the tree down is not part of the edit
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddSitesNew)->Name("AddSitesNew")->Unit(benchmark::kMillisecond);

void BM_Remove1000(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = LoadedDocument(kSites);
        state.ResumeTiming();
        for (int i = 0; i < kSites; i += kSites / 1000) {
            if (!doc->RemoveBanned(SiteName(i))) state.SkipWithError("not removed");
        }
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Remove1000)->Name("Remove1000")->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
    auto doc = LoadedDocument(kSites);
    const std::string target = benchsupport::RunFile("saved.xml");
    for (auto _ : state) {
        if (!doc->Save(target)) state.SkipWithError("save failed");
    }
    state.counters["file_MB"] = FileBytes(target) / 1e6;
}
BENCHMARK(BM_Save)->Name("Save")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
