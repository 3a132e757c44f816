// The configuration document with 100,000 sites in its Allowed list, as the editor and the
// filter meet it: load from a file and validate, add sites, remove sites, save.
#include "platform/XmlDocument.h"

#include "config/ConfigDocument.h"
#include "config/DefaultDocument.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::XmlDocument;
using platform::XmlNode;

constexpr int kSites = 100000;

std::string SiteName(int i) { return "www.site" + std::to_string(i) + ".example.com"; }

// The saved text of the default document with kSites entries in Allowed.
const std::string& BigDocumentText() {
    static const std::string text = [] {
        XmlDocument doc;
        doc.LoadXml(config::DefaultDocumentText());
        XmlNode allowed = doc.SelectSingleNode("Palisar/sites/Allowed");
        for (int i = 0; i < kSites; ++i) doc.AppendChild(allowed, doc.CreateElement(SiteName(i)));
        return doc.ToString();
    }();
    return text;
}

struct TempFolder {
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "palisar-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

TempFolder& Folder() {
    static TempFolder folder;
    return folder;
}

const std::string& BigDocumentFile() {
    static const std::string path = [] {
        std::string file = (Folder().path / "big.xml").string();
        if (FILE* out = std::fopen(file.c_str(), "wb")) {
            std::fwrite(BigDocumentText().data(), 1, BigDocumentText().size(), out);
            std::fclose(out);
        }
        return file;
    }();
    return path;
}

void BM_LoadFileAndValidate(benchmark::State& state) {
    const std::string& file = BigDocumentFile();
    for (auto _ : state) {
        XmlDocument doc;
        if (!doc.Load(file)) state.SkipWithError("load failed");
        for (std::string_view path : config::kRequiredPaths) {
            if (!doc.SelectSingleNode(path)) state.SkipWithError("path missing");
        }
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();  // freeing the document is not part of loading
        { XmlDocument gone = std::move(doc); }
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(BigDocumentText().size());
}

void BM_AddNewSites(benchmark::State& state) {
    std::vector<std::string> names;
    names.reserve(kSites);
    for (int i = 0; i < kSites; ++i) names.push_back(SiteName(i));
    for (auto _ : state) {
        XmlDocument doc;
        doc.LoadXml(config::DefaultDocumentText());
        XmlNode allowed = doc.SelectSingleNode("Palisar/sites/Allowed");
        for (const std::string& name : names) {
            if (doc.FindChild(allowed, name)) continue;
            doc.AppendChild(allowed, doc.CreateElement(name));
        }
        benchmark::DoNotOptimize(allowed);
        state.PauseTiming();  // freeing the document is not part of adding
        { XmlDocument gone = std::move(doc); }
        state.ResumeTiming();
    }
}

void BM_RemoveSites(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        XmlDocument doc;
        doc.LoadXml(BigDocumentText());
        XmlNode allowed = doc.SelectSingleNode("Palisar/sites/Allowed");
        state.ResumeTiming();
        // Spread over the list, the first lookup included (it builds the index).
        for (int i = 0; i < 1000; ++i) {
            XmlNode site = doc.FindChild(allowed, SiteName(i * 97 + 13));
            doc.RemoveChild(allowed, site);
        }
        state.PauseTiming();
        { XmlDocument gone = std::move(doc); }
        state.ResumeTiming();
    }
}

void BM_Save(benchmark::State& state) {
    XmlDocument doc;
    doc.LoadXml(BigDocumentText());
    const std::string file = (Folder().path / "saved.xml").string();
    for (auto _ : state) {
        if (!doc.Save(file)) state.SkipWithError("save failed");
    }
}

BENCHMARK(BM_LoadFileAndValidate)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(7);
BENCHMARK(BM_AddNewSites)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(7);
BENCHMARK(BM_RemoveSites)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(7);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(7);

}  // namespace

BENCHMARK_MAIN();
