// The settings document with a large site list: load + validate, adding 100,000 new
// names in one AddSites, removing 1,000 names, and saving.
#include "config/ConfigDocument.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kSites = 100'000;

std::string SiteName(int i) { return "site" + std::to_string(i) + ".example.com"; }

std::string Names(int from, int count) {
    std::string text;
    for (int i = from; i < from + count; ++i) text += SiteName(i) + "\r\n";
    return text;
}

const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "palisar-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}

// A saved document whose Allowed list holds kSites names.
const std::string& BigDocumentPath() {
    static const std::string path = [] {
        config::ConfigDocument doc;
        if (!doc.LoadDefault() || !doc.AddSites(config::kAllowedListPath, Names(0, kSites)))
            std::abort();
        std::string p = Folder() + "/big.xml";
        if (!doc.Save(p)) std::abort();
        return p;
    }();
    return path;
}

std::unique_ptr<config::ConfigDocument> LoadedBigDocument() {
    auto doc = std::make_unique<config::ConfigDocument>();
    if (!doc->Load(BigDocumentPath())) std::abort();
    return doc;
}

void BM_LoadAndValidate(benchmark::State& state) {
    const std::string& path = BigDocumentPath();
    for (auto _ : state) {
        auto doc = std::make_unique<config::ConfigDocument>();
        if (!doc->Load(path) || !doc->Validate()) state.SkipWithError("load failed");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAndValidate)->Unit(benchmark::kMillisecond);

void BM_AddSitesNew(benchmark::State& state) {
    const std::string added = Names(kSites, kSites);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = LoadedBigDocument();
        state.ResumeTiming();
        doc->AddSites(config::kAllowedListPath, added);
        state.PauseTiming();
        doc.reset();  // tearing the tree down is not part of the edit
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddSitesNew)->Unit(benchmark::kMillisecond);

void BM_Remove1000(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = LoadedBigDocument();
        state.ResumeTiming();
        for (int i = 0; i < kSites; i += kSites / 1000) doc->RemoveAllowed(SiteName(i));
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Remove1000)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
    config::ConfigDocument doc;
    if (!doc.Load(BigDocumentPath())) state.SkipWithError("load failed");
    const std::string target = Folder() + "/saved.xml";
    for (auto _ : state) {
        if (!doc.Save(target)) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
