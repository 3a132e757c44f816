// Site list exchange on long lists: importing a 100,000-line text file, a 100,000-line
// hosts file and a 10,000-link HTML page (the reader alone, and with the names added to the
// document and to the list view's index as the import command does), exporting 100,000 sites in
// each format, and pasting 10,000 names into a list view of 100,000.
#include "benchsupport/BenchRun.h"
#include "config/ConfigDocument.h"
#include "exchange/NamesText.h"
#include "exchange/SiteListReaders.h"
#include "exchange/SiteNameList.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using quillet::exchange::ImportNameList;
using quillet::exchange::SiteNameList;

constexpr int kSites = 100'000;
constexpr int kLinks = 10'000;
constexpr int kPasted = 10'000;

// Host names of the lengths and the mix of letter case that real lists have.
std::string SiteName(int i) {
    static const char* const kPrefixes[] = {"www.", "ads.", "", "cdn.", "Track."};
    static const char* const kSuffixes[] = {".example.com", ".example.net", ".Example.org"};
    return std::string(kPrefixes[i % 5]) + "site" + std::to_string(i) + kSuffixes[i % 3];
}

// A text file of kSites lines: addresses with paths, some repeated in other letter case,
// a few lines without a scheme, LF line ends as this platform writes them.
const std::string& TextFile() {
    static const std::string path = [] {
        std::string text;
        for (int i = 0; i < kSites; ++i) {
            if (i % 50 == 49)
                text += "not an address\n";
            else if (i % 10 == 9)
                text += "HTTPS://" + SiteName(i - 1) + "/again\n";
            else
                text += "http://" + SiteName(i) + "/path/page.html?q=" + std::to_string(i) + "\n";
        }
        return benchsupport::WriteRunFile("sites.txt", text);
    }();
    return path;
}

// A hosts file of kSites lines as block lists are shared: a commented head with the
// machine's own names, then "0.0.0.0 host" lines with a comment now and then, some after a
// host, tabs in some lines, a few hosts repeated in other letter case and a few filter rules
// from a mixed list.
const std::string& HostsFile() {
    static const std::string path = [] {
        std::string text =
            "# Title: a shared block list\n# Updated: today\n#\n127.0.0.1 localhost\n"
            "127.0.0.1 localhost.localdomain\n255.255.255.255 broadcasthost\n"
            "::1 localhost ip6-localhost ip6-loopback\n\n";
        for (int i = 8; i < kSites; ++i) {
            if (i % 100 == 0)
                text += "# [section " + std::to_string(i) + "]\n";
            else if (i % 40 == 7)
                text += "||" + SiteName(i) + "^\n";
            else if (i % 10 == 9)
                text += "0.0.0.0 " + SiteName(i - 1) + "\n";
            else if (i % 7 == 3)
                text += "127.0.0.1\t" + SiteName(i) + "\t# tracker\n";
            else
                text += "0.0.0.0 " + SiteName(i) + "\n";
        }
        return benchsupport::WriteRunFile("hosts", text);
    }();
    return path;
}

const std::string& HtmlFile() {
    static const std::string path = [] {
        std::string page = "<!DOCTYPE html><html><head><title>links</title></head><body><ul>\n";
        for (int i = 0; i < kLinks; ++i) {
            page += "<li><a href=\"http://" + SiteName(i) + "/x?a=1&amp;b=2\" class=\"l\">" +
                    SiteName(i) + "</a> <img src=\"/i.png\" alt=\"\"></li>\n";
        }
        page += "</ul></body></html>\n";
        return benchsupport::WriteRunFile("links.htm", page);
    }();
    return path;
}

std::string BigDocumentText() {
    config::ConfigDocument doc;
    if (!doc.LoadDefault()) std::abort();
    std::string names;
    for (int i = 0; i < kSites; ++i) names += SiteName(i) + "\r\n";
    if (!doc.AddSites(config::kAllowedListPath, names)) std::abort();
    return doc.Document().ToString();
}

const config::ConfigDocument& BigDocument() {
    static const std::unique_ptr<config::ConfigDocument> doc = [] {
        auto made = std::make_unique<config::ConfigDocument>();
        if (!made->Load(benchsupport::WriteRunFile("big.xml", BigDocumentText()))) std::abort();
        return made;
    }();
    return *doc;
}

// ImportSites without the window: each name goes to the document, and to the view
// unless the view holds it in some letter case.
void AddImported(const ImportNameList& names, config::ConfigDocument& doc, SiteNameList& view) {
    for (const std::string& name : names.Names()) doc.AddAllowed(name);
    view.AppendAbsent(names.Names());
}

template <bool (*Reader)(const std::string&, ImportNameList&)>
void BM_ReadOnly(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        ImportNameList names;
        if (!Reader(path, names)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(names);
        state.counters["names"] = static_cast<double>(names.Size());
    }
}

template <bool (*Reader)(const std::string&, ImportNameList&)>
void BM_Import(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<config::ConfigDocument>();
        if (!doc->LoadDefault()) state.SkipWithError("no document");
        SiteNameList view;
        state.ResumeTiming();
        ImportNameList names;
        Reader(path, names);
        AddImported(names, *doc, view);
        benchmark::DoNotOptimize(view);
        state.PauseTiming();
        state.counters["added"] = static_cast<double>(view.Size());
        doc.reset();
        state.ResumeTiming();
    }
}

void BM_ReadTextFile100k(benchmark::State& state) {
    BM_ReadOnly<&quillet::exchange::ReadTextSiteList>(state, TextFile());
}
void BM_ImportTextFile100k(benchmark::State& state) {
    BM_Import<&quillet::exchange::ReadTextSiteList>(state, TextFile());
}
// The goal: a 100,000-line hosts file imported in at most 400 ms, like the text import.
void BM_ReadHostsFile100k(benchmark::State& state) {
    BM_ReadOnly<&quillet::exchange::ReadHostList>(state, HostsFile());
}
void BM_ImportHostsFile100k(benchmark::State& state) {
    BM_Import<&quillet::exchange::ReadHostList>(state, HostsFile());
}
void BM_ReadHtmlPage10k(benchmark::State& state) {
    BM_ReadOnly<&quillet::exchange::ReadHtmlSiteList>(state, HtmlFile());
}
void BM_ImportHtmlPage10k(benchmark::State& state) {
    BM_Import<&quillet::exchange::ReadHtmlSiteList>(state, HtmlFile());
}

template <bool (config::ConfigDocument::*Export)(std::string_view, const std::string&) const>
void BM_Export(benchmark::State& state, const char* file) {
    const config::ConfigDocument& doc = BigDocument();
    const std::string path = benchsupport::RunFile(file);
    for (auto _ : state) {
        if (!(doc.*Export)(config::kAllowedListPath, path)) state.SkipWithError("export failed");
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void BM_ExportXml100k(benchmark::State& state) {
    BM_Export<&config::ConfigDocument::ExportXml>(state, "out.xml");
}
void BM_ExportHtml100k(benchmark::State& state) {
    BM_Export<&config::ConfigDocument::ExportHtml>(state, "out.htm");
}
void BM_ExportText100k(benchmark::State& state) {
    BM_Export<&config::ConfigDocument::ExportText>(state, "out.txt");
}

std::vector<std::string> ViewNames() {
    std::vector<std::string> names;
    for (int i = 0; i < kSites; ++i) names.push_back(SiteName(i));
    return names;
}

// The names text a Copy in the other list puts on the clipboard: half of the names are
// in the view already, in another letter case.
std::string PastedText() {
    std::vector<std::string> names;
    for (int i = 0; i < kPasted; ++i) {
        std::string name = SiteName(i % 2 ? kSites + i : i * 7);
        if (i % 4 == 0)
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        names.push_back(name);
    }
    return quillet::exchange::JoinNamesText(names);
}

// The view's side of PasteSiteText: split the names text, append what the view lacks.
void BM_PasteIntoIndex10kInto100k(benchmark::State& state) {
    const SiteNameList full(ViewNames());
    const std::string text = PastedText();
    for (auto _ : state) {
        state.PauseTiming();
        SiteNameList view = full;
        state.ResumeTiming();
        const auto pieces = quillet::exchange::SplitNamesText(text);
        const std::size_t added = view.AppendAbsent(pieces);
        benchmark::DoNotOptimize(added);
        state.PauseTiming();
        state.counters["added"] = static_cast<double>(added);
        { SiteNameList gone = std::move(view); }
        state.ResumeTiming();
    }
}

// The whole paste without the window: the document's AddSites and the view's part.
void BM_PasteIntoDocumentAndIndex10kInto100k(benchmark::State& state) {
    const std::string documentText = BigDocumentText();
    const SiteNameList full(ViewNames());
    const std::string text = PastedText();
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<config::ConfigDocument>();
        if (!doc->Load(benchsupport::WriteRunFile("paste.xml", documentText)))
            state.SkipWithError("no document");
        SiteNameList view = full;
        state.ResumeTiming();
        doc->AddSites(config::kAllowedListPath, text);
        view.AppendAbsent(quillet::exchange::SplitNamesText(text));
        benchmark::DoNotOptimize(view);
        state.PauseTiming();
        doc.reset();
        { SiteNameList gone = std::move(view); }
        state.ResumeTiming();
    }
}

// For the list view: building the index of a 100,000-site list, and sorting it.
void BM_BuildIndex100k(benchmark::State& state) {
    const std::vector<std::string> names = ViewNames();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> copy = names;
        state.ResumeTiming();
        SiteNameList view(std::move(copy));
        benchmark::DoNotOptimize(view);
        state.PauseTiming();
        { SiteNameList gone = std::move(view); }
        state.ResumeTiming();
    }
}

void BM_SortIndex100k(benchmark::State& state) {
    const SiteNameList full(ViewNames());
    bool ascending = true;
    for (auto _ : state) {
        state.PauseTiming();
        SiteNameList view = full;
        state.ResumeTiming();
        view.Sort(ascending ? quillet::exchange::SortOrder::Ascending
                            : quillet::exchange::SortOrder::Descending);
        ascending = !ascending;
        benchmark::DoNotOptimize(view);
        state.PauseTiming();
        { SiteNameList gone = std::move(view); }
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ReadTextFile100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportTextFile100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHostsFile100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportHostsFile100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHtmlPage10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportHtmlPage10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportXml100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportHtml100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportText100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteIntoIndex10kInto100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteIntoDocumentAndIndex10kInto100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndex100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortIndex100k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
