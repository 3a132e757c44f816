// The filter's decisions at the sizes of its goals.
//
//   BM_IsHostAllowed/N          FilterSettings::IsHostAllowed, N banned hosts, half the
//                               queries listed, half not, in random order
//   BM_NavigationDecision/N     a top-level BeforeNavigate2 through the sink's Invoke with
//                               real DISPPARAMS (URL parse, locks, lookup, Cancel)
//   BM_RequestDecision/W        IInternetProtocol::Start through IsRequestAllowed with W open
//                               windows, half same-site requests, half foreign
//   BM_LoadSettings             LoadSettings of a document with 100,000 banned sites
//   BM_MixedStream              a quarter top-level navigations (half to banned hosts), three
//                               quarters sub-resource requests (half same-site, half foreign),
//                               URLs of about 60 bytes, two windows, 100,000 hosts; the
//                               latency run reports p50 and p99 per decision
//
// allocs_per_op counts every operator new inside the timed loop.
#include "config/DefaultDocument.h"
#include "filter/BrowserSink.h"
#include "filter/FilterSettings.h"
#include "filter/Main.h"
#include "platform/TextCase.h"
#include "platform/testsupport/ScriptedHostServices.h"
#include "support/AllocationCounter.h"
#include "support/FilterHarness.h"
#include "support/ScratchEnvironment.h"
#include "support/ScriptedBrowser.h"
#include "support/ScriptedRequest.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <x86intrin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::ComPtr;
using platform::ComVariant;

// One scratch registry, event folder and scripted host for the whole run.
struct World {
    filtertest::ScratchEnvironment scratch;
    platform::testsupport::ScriptedHostServices host;
    platform::ScopedHostServices installed{&host};
    World() { host.SetLocalTime(12, 0); }
};
World& TheWorld() {
    static World* world = new World();  // lives to the end of the process
    return *world;
}

std::string RandomLabel(std::mt19937& random, int minLength, int maxLength) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    std::uniform_int_distribution<int> length(minLength, maxLength);
    std::uniform_int_distribution<int> letter(0, 25);
    std::string label;
    for (int i = length(random); i > 0; --i) label += letters[letter(random)];
    return label;
}

// Host names as the banned lists hold them: some with "www.", a few labels, common endings.
std::string RandomHost(std::mt19937& random) {
    static const char* endings[] = {".com", ".net", ".org", ".example", ".co.uk", ".de"};
    std::uniform_int_distribution<int> coin(0, 9);
    std::string host;
    if (coin(random) < 3)
        host = "www.";
    else if (coin(random) < 3)
        host = RandomLabel(random, 2, 5) + ".";
    host += RandomLabel(random, 4, 12);
    host += endings[coin(random) % 6];
    return host;
}

const std::vector<std::string>& BannedHosts() {
    static const std::vector<std::string> hosts = [] {
        std::mt19937 random(7);
        std::vector<std::string> list;
        list.reserve(1'000'000);
        for (int i = 0; i < 1'000'000; ++i) list.push_back(RandomHost(random));
        return list;
    }();
    return hosts;
}

// A stored settings document banning the first `count` hosts, made the configured one.
void StoreDocument(int count, bool banners = true) {
    std::string text(config::DefaultDocumentText());
    std::string sites = "<Banned>";
    const auto& hosts = BannedHosts();
    for (int i = 0; i < count; ++i) sites += "<" + hosts[i] + "/>";
    sites += "</Banned>";
    const std::size_t at = text.find("<Banned/>");
    text.replace(at, 9, sites);
    const std::size_t bannersAt = text.find("<banners>1</banners>");
    if (!banners) text.replace(bannersAt, 20, "<banners>0</banners>");
    const std::string name = "settings-" + std::to_string(count) + ".xml";
    const std::string path = TheWorld().scratch.WriteFile(name, text);
    if (!TheWorld().scratch.StoreLocation(path)) std::abort();
}

filter::FilterSettings& LoadedSettings(int count) {
    static std::map<int, std::unique_ptr<filter::FilterSettings>> cache;
    auto& slot = cache[count];
    if (!slot) {
        TheWorld();
        StoreDocument(count);
        slot = std::make_unique<filter::FilterSettings>();
        if (!slot->LoadSettings()) std::abort();
    }
    return *slot;
}

// Queries: half listed hosts, half hosts that are not, upper-cased as ExtractHost gives them.
std::vector<std::string> HostQueries(int count) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, count - 1);
    std::vector<std::string> queries;
    for (int i = 0; i < 4096; ++i) {
        std::string host = i % 2 ? BannedHosts()[pick(random)] : RandomHost(random) + ".zz";
        queries.push_back(filter::UpperCaseHost(host));
    }
    std::shuffle(queries.begin(), queries.end(), random);
    return queries;
}

void ReportAllocations(benchmark::State& state, std::uint64_t before) {
    state.counters["allocs_per_op"] =
        benchmark::Counter(static_cast<double>(filtertest::ThreadAllocations() - before) /
                           static_cast<double>(state.iterations()));
}

void BM_IsHostAllowed(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const filter::FilterSettings& settings = LoadedSettings(count);
    const std::vector<std::string> queries = HostQueries(count);
    std::size_t i = 0;
    int allowed = 0;
    const std::uint64_t before = filtertest::ThreadAllocations();
    for (auto _ : state) {
        allowed += settings.IsHostAllowed(queries[i++ & 4095]);
    }
    ReportAllocations(state, before);
    benchmark::DoNotOptimize(allowed);
    state.counters["list_heap_MB"] = static_cast<double>(settings.ListHeapBytes()) / 1e6;
}
BENCHMARK(BM_IsHostAllowed)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);

// For comparison: the plain design, a sorted std::vector<std::string> searched with
// std::binary_search under the same comparison (no lock, no activity check).
void BM_PlainSortedArray(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) names.push_back(filter::UpperCaseHost(BannedHosts()[i]));
    const auto less = [](const std::string& a, const std::string& b) {
        return platform::CompareNoCase(a, b) < 0;
    };
    std::sort(names.begin(), names.end(), less);
    const std::vector<std::string> queries = HostQueries(count);
    std::size_t i = 0;
    int found = 0;
    for (auto _ : state)
        found += std::binary_search(names.begin(), names.end(), queries[i++ & 4095], less);
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_PlainSortedArray)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);

// One browser process: the filter object with its windows, each on its own site.
struct Process {
    ComPtr<filter::Main> filter;
    std::vector<ComPtr<filtertest::ScriptedBrowser>> windows;
    ComPtr<IInternetProtocol> protocol;
};

std::string SiteOf(int window) { return "site" + std::to_string(window) + ".example"; }

Process& ProcessWith(int hosts, int windowCount) {
    static std::map<std::pair<int, int>, std::unique_ptr<Process>> cache;
    auto& slot = cache[{hosts, windowCount}];
    if (!slot) {
        World& world = TheWorld();
        StoreDocument(hosts);
        slot = std::make_unique<Process>();
        slot->filter = filter::Main::Create();
        for (int w = 0; w < windowCount; ++w) {
            auto browser = platform::MakeComObject<filtertest::ScriptedBrowser>(world.host);
            slot->filter->SetSite(static_cast<IWebBrowser2*>(browser.Get()));
            browser->Navigate("http://www." + SiteOf(w) + "/index.html");
            slot->windows.push_back(browser);
        }
        const auto outer = filtertest::MakeOuterObject();
        slot->filter->CreateInstance(outer.Get(), IID_IInternetProtocol, slot->protocol.PutVoid());
        if (!slot->protocol || !slot->filter->Settings().IsActive()) std::abort();
    }
    return *slot;
}

// A request URL of about 60 bytes with a path and a query.
std::string RequestUrl(const std::string& host, std::mt19937& random) {
    return "http://" + host + "/static/" + RandomLabel(random, 6, 10) + "/img" +
           std::to_string(random() % 100000) + ".gif?ref=" + RandomLabel(random, 6, 8);
}

// Half same-site (the page host or the host with/without "www."), half foreign.
std::vector<std::string> RequestUrls(int windowCount) {
    std::mt19937 random(13);
    std::vector<std::string> urls;
    for (int i = 0; i < 4096; ++i) {
        std::string host;
        if (i % 2) {
            const std::string site = SiteOf(static_cast<int>(random() % windowCount));
            host = random() % 2 ? "www." + site : site;
        } else {
            host = "ads." + RandomLabel(random, 5, 9) + ".net";
        }
        urls.push_back(RequestUrl(host, random));
    }
    std::shuffle(urls.begin(), urls.end(), random);
    return urls;
}

void BM_RequestDecision(benchmark::State& state) {
    const int windowCount = static_cast<int>(state.range(0));
    Process& process = ProcessWith(100'000, windowCount);
    const std::vector<std::string> urls = RequestUrls(windowCount);
    const auto bindInfo =
        platform::MakeComObject<filtertest::ScriptedBindInfo>(BINDF_DIRECT_READ, false);
    const auto sink = platform::MakeComObject<filtertest::ScriptedProtocolSink>();
    std::size_t i = 0;
    const std::uint64_t before = filtertest::ThreadAllocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            process.protocol->Start(urls[i++ & 4095].c_str(), sink.Get(), bindInfo.Get(), 0, 0));
    }
    ReportAllocations(state, before);
    state.counters["refused_share"] =
        static_cast<double>(sink->Reports()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RequestDecision)->Arg(1)->Arg(2)->Arg(10);

// A prepared top-level BeforeNavigate2: the arguments stay alive, Cancel is reset per call.
struct Navigation {
    ComVariant url;
    ComVariant flags = ComVariant::Int(0);
    ComVariant target = ComVariant::String("");
    ComVariant postData;
    ComVariant headers = ComVariant::String("");
    VARIANT_BOOL cancel = VARIANT_FALSE;
    std::vector<ComVariant> args;
    DISPPARAMS params{};

    Navigation(const std::string& text, IWebBrowser2* browser) : url(ComVariant::String(text)) {
        args.push_back(ComVariant::BoolRef(&cancel));
        args.push_back(ComVariant::VariantRef(&headers));
        args.push_back(ComVariant::VariantRef(&postData));
        args.push_back(ComVariant::VariantRef(&target));
        args.push_back(ComVariant::VariantRef(&flags));
        args.push_back(ComVariant::VariantRef(&url));
        args.push_back(ComVariant::Dispatch(browser));
        params = DISPPARAMS{args.data(), nullptr, 7, 0};
    }
    bool Fire(IDispatch* sink) {
        cancel = VARIANT_FALSE;
        sink->Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr,
                     nullptr, nullptr);
        return cancel != VARIANT_FALSE;
    }
};

void BM_NavigationDecision(benchmark::State& state) {
    const int hosts = static_cast<int>(state.range(0));
    Process& process = ProcessWith(hosts, 1);
    IWebBrowser2* browser = process.windows[0].Get();
    const ComPtr<IDispatch> sink = process.windows[0]->FirstSink();
    std::mt19937 random(17);
    std::vector<std::unique_ptr<Navigation>> navigations;
    for (int i = 0; i < 4096; ++i) {
        // Half to banned hosts (cancelled), half to the window's own site.
        const std::string host = i % 2 ? BannedHosts()[random() % hosts] : "www." + SiteOf(0);
        navigations.push_back(std::make_unique<Navigation>(RequestUrl(host, random), browser));
    }
    std::size_t i = 0;
    int cancelled = 0;
    const std::uint64_t before = filtertest::ThreadAllocations();
    for (auto _ : state) cancelled += navigations[i++ & 4095]->Fire(sink.Get());
    ReportAllocations(state, before);
    state.counters["cancelled_share"] =
        static_cast<double>(cancelled) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NavigationDecision)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);

void BM_LoadSettings(benchmark::State& state) {
    TheWorld();
    StoreDocument(100'000);
    filter::FilterSettings settings;
    for (auto _ : state) {
        if (!settings.LoadSettings()) state.SkipWithError("load failed");
    }
    state.counters["list_heap_MB"] = static_cast<double>(settings.ListHeapBytes()) / 1e6;
    // The heap the loaded lists occupy, as the allocator sees it.
    const std::size_t loaded = mallinfo2().uordblks;
    settings.ClearSettings();
    const std::size_t cleared = mallinfo2().uordblks;
    state.counters["list_resident_MB"] = static_cast<double>(loaded - cleared) / 1e6;
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMillisecond)->Iterations(10);

// The mixed stream: navigations go to banned hosts (cancelled) or back to the window's own
// site, so the windows' sites, and with them the same-site share, stay as prepared.
struct MixedStream {
    Process& process;
    std::vector<std::unique_ptr<Navigation>> navigations;
    std::vector<std::string> requests;
    std::vector<int> ops;  // >= 0: navigation index (window = index % 2), < 0: request -1-index
    ComPtr<IDispatch> sinks[2];
    ComPtr<filtertest::ScriptedBindInfo> bindInfo =
        platform::MakeComObject<filtertest::ScriptedBindInfo>(BINDF_DIRECT_READ, false);
    ComPtr<filtertest::ScriptedProtocolSink> protocolSink =
        platform::MakeComObject<filtertest::ScriptedProtocolSink>();

    MixedStream() : process(ProcessWith(100'000, 2)) {
        std::mt19937 random(19);
        sinks[0] = process.windows[0]->FirstSink();
        sinks[1] = process.windows[1]->FirstSink();
        for (int i = 0; i < 4096; ++i) {
            if (i % 4 == 0) {
                const int window = static_cast<int>(navigations.size() % 2);
                const std::string host = (navigations.size() / 2) % 2
                                             ? BannedHosts()[random() % 100'000]
                                             : "www." + SiteOf(window);
                navigations.push_back(std::make_unique<Navigation>(RequestUrl(host, random),
                                                                   process.windows[window].Get()));
                ops.push_back(static_cast<int>(navigations.size() - 1));
            } else {
                std::string host;
                if (requests.size() % 2) {
                    const std::string site = SiteOf(static_cast<int>(random() % 2));
                    host = random() % 2 ? "www." + site : site;
                } else {
                    host = "ads." + RandomLabel(random, 5, 9) + ".net";
                }
                requests.push_back(RequestUrl(host, random));
                ops.push_back(-1 - static_cast<int>(requests.size() - 1));
            }
        }
        std::shuffle(ops.begin(), ops.end(), random);
    }
    void Run(std::size_t i) {
        const int op = ops[i & 4095];
        if (op >= 0) {
            navigations[static_cast<std::size_t>(op)]->Fire(sinks[op % 2].Get());
        } else {
            process.protocol->Start(requests[static_cast<std::size_t>(-1 - op)].c_str(),
                                    protocolSink.Get(), bindInfo.Get(), 0, 0);
        }
    }
};

void BM_MixedStream(benchmark::State& state) {
    MixedStream stream;
    std::size_t i = 0;
    const std::uint64_t before = filtertest::ThreadAllocations();
    for (auto _ : state) stream.Run(i++);
    ReportAllocations(state, before);
}
BENCHMARK(BM_MixedStream);

double TscPerNanosecond() {
    static const double ratio = [] {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t t0 = __rdtsc();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200)) {
        }
        const std::uint64_t t1 = __rdtsc();
        const double ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                .count();
        return static_cast<double>(t1 - t0) / ns;
    }();
    return ratio;
}

void BM_MixedStreamLatency(benchmark::State& state) {
    MixedStream stream;
    const double perNs = TscPerNanosecond();
    std::vector<std::uint32_t> ticks;
    ticks.reserve(1 << 22);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::uint64_t t0 = __rdtsc();
        stream.Run(i++);
        const std::uint64_t t1 = __rdtsc();
        if (ticks.size() < ticks.capacity()) ticks.push_back(static_cast<std::uint32_t>(t1 - t0));
    }
    std::sort(ticks.begin(), ticks.end());
    const auto at = [&](double q) {
        return static_cast<double>(
                   ticks[static_cast<std::size_t>(q * static_cast<double>(ticks.size() - 1))]) /
               perNs;
    };
    state.counters["p50_ns"] = at(0.50);
    state.counters["p99_ns"] = at(0.99);
    state.counters["p999_ns"] = at(0.999);
}
BENCHMARK(BM_MixedStreamLatency)->Iterations(2'000'000);

}  // namespace

BENCHMARK_MAIN();
