// The XML service on the settings document with N sites in its Allowed list, as the editor
// and the filter meet it, and what parsing the same text costs elsewhere:
//   LoadFileAndValidate/N  Load from a file and select the 17 required paths
//   LibXml2Parse/N         libxml2's parse of the same text, as this service parsed it before
//                          (no network, no entities, its default limits); counter parsed: 1 when
//                          it succeeded. At 10^6 sites its name dictionary gives up.
//   PugixmlParse/N         pugixml's bare parse of the same text in place, without the checks
//                          the service adds
//   AddNewSites            100,000 lookups and appends into an empty list
//   RemoveSites            1,000 lookups and removals spread over a 100,000-site list
//   Save                   the 100,000-site document to a file
//   LoadShape/NAME/MiB     a document of one stressing shape (platform/xml/testsupport/
//                          XmlShapes.h: attributes by the million on one element, siblings
//                          that match a path step and lead nowhere, nesting past the limit,
//                          ...) at 1, 10 and 64 MiB (the cap), loaded from memory and its 17
//                          required paths selected, as a reload meets a hostile or broken
//                          document; counter loaded: 1 when it loads, 0 when refused (as the
//                          shape expects, else the row fails). Time grows with the size, no
//                          faster; at 10 MiB every shape takes less than a second.
//   LoadOverCap            a text one byte over the cap, refused before it is parsed
#include "platform/XmlDocument.h"

#include "config/ConfigDocument.h"
#include "config/DefaultDocument.h"
#include "testsupport/ScratchFolder.h"
#include "XmlShapes.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <pugixml.hpp>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using platform::XmlDocument;
using platform::XmlNode;

constexpr int kSites = 100000;
constexpr std::int64_t kMillionSites = 1000000;

std::string SiteName(int i) { return "www.site" + std::to_string(i) + ".example.com"; }

// The saved text of the default document with count entries in Allowed.
const std::string& DocumentText(int count) {
    static std::map<int, std::string> texts;
    std::string& text = texts[count];
    if (text.empty()) {
        XmlDocument doc;
        if (!doc.LoadXml(config::DefaultDocumentText())) std::abort();
        XmlNode allowed = doc.SelectSingleNode("Palisar/sites/Allowed");
        for (int i = 0; i < count; ++i) doc.AppendChild(allowed, doc.CreateElement(SiteName(i)));
        text = doc.ToString();
    }
    return text;
}

const testsupport::ScratchFolder& Folder() {
    static const testsupport::ScratchFolder folder("palisar-bench");
    return folder;
}

const std::string& DocumentFile(int count) {
    static std::map<int, std::string> paths;
    std::string& path = paths[count];
    if (path.empty()) {
        path = (Folder().Path() / ("sites" + std::to_string(count) + ".xml")).string();
        if (FILE* out = std::fopen(path.c_str(), "wb")) {
            std::fwrite(DocumentText(count).data(), 1, DocumentText(count).size(), out);
            std::fclose(out);
        }
    }
    return path;
}

void BM_LoadFileAndValidate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string& file = DocumentFile(count);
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
    state.counters["bytes"] = static_cast<double>(DocumentText(count).size());
}
BENCHMARK(BM_LoadFileAndValidate)
    ->Name("LoadFileAndValidate")
    ->Arg(kSites)
    ->Arg(kMillionSites)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The parse the libxml2 service did: from memory, network off, no entity substitution,
// the default limits (no XML_PARSE_HUGE).
void BM_LibXml2Parse(benchmark::State& state) {
    const std::string& text = DocumentText(static_cast<int>(state.range(0)));
    xmlInitParser();
    bool parsed = true;
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        parsed = parsed && doc != nullptr && xmlDocGetRootElement(doc) != nullptr;
        state.PauseTiming();
        if (doc != nullptr) xmlFreeDoc(doc);
        state.ResumeTiming();
    }
    state.counters["parsed"] = parsed ? 1 : 0;
}
BENCHMARK(BM_LibXml2Parse)
    ->Name("LibXml2Parse")
    ->Arg(kSites)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
// About 20 s a parse: one at each repetition.
BENCHMARK(BM_LibXml2Parse)
    ->Name("LibXml2Parse")
    ->Arg(kMillionSites)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_PugixmlParse(benchmark::State& state) {
    const std::string& text = DocumentText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::string buffer = text;
        state.ResumeTiming();
        pugi::xml_document doc;
        const pugi::xml_parse_result result =
            doc.load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_default);
        if (!result) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PugixmlParse)
    ->Name("PugixmlParse")
    ->Arg(kSites)
    ->Arg(kMillionSites)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_AddNewSites(benchmark::State& state) {
    std::vector<std::string> names;
    names.reserve(kSites);
    for (int i = 0; i < kSites; ++i) names.push_back(SiteName(i));
    for (auto _ : state) {
        XmlDocument doc;
        if (!doc.LoadXml(config::DefaultDocumentText())) state.SkipWithError("load failed");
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
BENCHMARK(BM_AddNewSites)->Name("AddNewSites")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RemoveSites(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        XmlDocument doc;
        if (!doc.LoadXml(DocumentText(kSites))) state.SkipWithError("load failed");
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
BENCHMARK(BM_RemoveSites)->Name("RemoveSites")->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Save(benchmark::State& state) {
    XmlDocument doc;
    if (!doc.LoadXml(DocumentText(kSites))) state.SkipWithError("load failed");
    const std::string file = (Folder().Path() / "saved.xml").string();
    for (auto _ : state) {
        if (!doc.Save(file)) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_Save)->Name("Save")->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadShape(benchmark::State& state, const testsupport::XmlShape& shape) {
    const auto bytes = static_cast<std::size_t>(state.range(0)) * 1024 * 1024;
    const std::string text = shape.make(config::DefaultDocumentText(), bytes);
    bool loaded = false;
    for (auto _ : state) {
        XmlDocument doc;
        loaded = static_cast<bool>(doc.LoadXml(text));
        if (loaded) {
            for (std::string_view path : config::kRequiredPaths) {
                if (!doc.SelectSingleNode(path)) state.SkipWithError("path missing");
            }
        }
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();  // freeing the document is not part of loading
        { XmlDocument gone = std::move(doc); }
        state.ResumeTiming();
    }
    if (loaded != (shape.refusal == nullptr)) state.SkipWithError("not the outcome the shape has");
    state.counters["loaded"] = loaded ? 1 : 0;
    state.counters["bytes"] = static_cast<double>(text.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void BM_LoadOverCap(benchmark::State& state) {
    const std::string text = testsupport::XmlShapes()[0].make(config::DefaultDocumentText(),
                                                              XmlDocument::kMaxDocumentBytes);
    const std::string over =
        text + std::string(XmlDocument::kMaxDocumentBytes + 1 - text.size(), ' ');
    for (auto _ : state) {
        XmlDocument doc;
        if (doc.LoadXml(over)) state.SkipWithError("loaded past the cap");
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_LoadOverCap)->Name("LoadOverCap")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    for (const testsupport::XmlShape& shape : testsupport::XmlShapes()) {
        const std::string name = std::string("LoadShape/") + shape.name;
        benchmark::RegisterBenchmark(name.c_str(), BM_LoadShape, shape)
            ->Arg(1)
            ->Arg(10)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        // The cap: about a gigabyte of tree for the densest shapes, once.
        benchmark::RegisterBenchmark(name.c_str(), BM_LoadShape, shape)
            ->Arg(64)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
