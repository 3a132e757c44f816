// palisar-native-host's share of the way from a save to the extension's new decisions, on a
// saved document with N banned sites (the filter's mode that reads them):
//   LoadSettings/N    LoadConfiguredSettings: the configured document loaded and every
//                     listed name turned into the ASCII host it matches
//   Payload/N         the settings as the payload text the extension reads
//   Messages/N        the payload cut into native messages under 1 MiB
//   WholeReload/N     all three and every message framed, as the host does after the
//                     reload event (the extension's part and the pipe are measured in the
//                     browsers: bench/extension/measure.mjs)
// Documents and the registry live in the run's scratch folder.
#include "benchsupport/BenchRun.h"
#include "config/ConfigDocument.h"
#include "nativehost/Framing.h"
#include "nativehost/HostSettings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

void Configure(int count) {
    static std::map<int, std::string> paths;
    auto& path = paths[count];
    if (path.empty()) {
        config::ConfigDocument doc;
        if (!doc.LoadDefault() ||
            !doc.AddSites(config::kBannedListPath, benchsupport::SiteNames("site", 0, count)))
            std::abort();
        path = benchsupport::RunFile("sites" + std::to_string(count) + ".xml");
        if (!doc.Save(path)) std::abort();
    }
    benchsupport::RegisterDocument(path);
}

void LoadSettings(benchmark::State& state) {
    Configure(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        nativehost::HostSettings settings = nativehost::LoadConfiguredSettings({});
        if (!settings.loaded) std::abort();
        benchmark::DoNotOptimize(settings.banned.Text().data());
    }
}

void Payload(benchmark::State& state) {
    Configure(static_cast<int>(state.range(0)));
    const nativehost::HostSettings settings = nativehost::LoadConfiguredSettings({});
    for (auto _ : state) {
        std::string payload = nativehost::SettingsPayload(settings);
        benchmark::DoNotOptimize(payload.data());
    }
}

void Messages(benchmark::State& state) {
    Configure(static_cast<int>(state.range(0)));
    const std::string payload = nativehost::SettingsPayload(nativehost::LoadConfiguredSettings({}));
    for (auto _ : state) {
        auto messages = nativehost::SettingsMessages(1, payload, nativehost::kMaxOutgoingMessage);
        benchmark::DoNotOptimize(messages->data());
    }
}

void WholeReload(benchmark::State& state) {
    Configure(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::string payload =
            nativehost::SettingsPayload(nativehost::LoadConfiguredSettings({}));
        auto messages = nativehost::SettingsMessages(1, payload, nativehost::kMaxOutgoingMessage);
        std::size_t bytes = 0;
        for (const std::string& message : *messages) bytes += nativehost::Frame(message).size();
        benchmark::DoNotOptimize(bytes);
    }
}

}  // namespace

BENCHMARK(LoadSettings)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Payload)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Messages)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeReload)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchsupport::RunScratch();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
