// The filter's decisions at the sizes of its goals, each beside a plain C++ reference that
// reaches the same decisions in the same run: the banned hosts in a sorted
// std::vector<std::string> searched with std::binary_search, a simple URL split
// (find "://", cut at '/', '?' or '#', drop user info and port, upper-case) and a linear
// same-site check over the windows' page hosts. The program ends with a table of every pair:
// the filter's time, the reference's and how many times faster the filter is (medians when
// run with --benchmark_repetitions). Absolute times on a shared machine vary; the ratios
// of one run do not.
//
//   HostLookup/{filter,reference}/N   one host against N banned hosts, half listed
//   Navigation/{filter,reference}/N   a top-level BeforeNavigate2 through the sink's Invoke
//                                     with real DISPPARAMS (half to banned hosts), N banned
//                                     hosts, 10 windows
//   SubResource/{filter,reference}/W  IInternetProtocol::Start of a direct-read request with
//                                     W windows open, half same-site, half foreign
//   Mixed/{filter,reference}/10       a quarter navigations, three quarters sub-resources,
//                                     10 windows, 100,000 banned hosts
//   MixedLatency/filter/10            the mixed stream timed one decision at a time: p50, p99
//   LoadSettings/N                    LoadSettings of a document with N banned sites, and the
//                                     memory the process keeps afterwards
//
// Every filter/reference pair is checked to reach the same decisions before it is timed.
// allocs_per_op counts every operator new of the timing thread inside the timed loop.
#include "config/DefaultDocument.h"
#include "filter/BrowserSink.h"
#include "filter/FilterSettings.h"
#include "filter/Main.h"
#include "platform/testsupport/ScriptedHostServices.h"
#include "support/AllocationCounter.h"
#include "support/FilterHarness.h"
#include "testsupport/ConfiguredLocation.h"
#include "testsupport/ScratchUser.h"
#include "support/ScriptedBrowser.h"
#include "support/ScriptedRequest.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>
#include <x86intrin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::ComPtr;
using platform::ComVariant;

constexpr std::size_t kStreamLength = 4096;  // ops per prepared stream, a power of two

// One scratch registry, event folder and scripted host for the whole run.
struct World {
    testsupport::ScratchUser scratch;
    testsupport::ScriptedHostServices host;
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
void StoreDocument(int count) {
    std::string text(config::DefaultDocumentText());
    std::string sites = "<Banned>";
    const auto& hosts = BannedHosts();
    for (int i = 0; i < count; ++i) sites += "<" + hosts[i] + "/>";
    sites += "</Banned>";
    const std::size_t at = text.find("<Banned/>");
    text.replace(at, 9, sites);
    const std::string name = "settings-" + std::to_string(count) + ".xml";
    const std::string path = TheWorld().scratch.WriteFile(name, text);
    if (!testsupport::StoreLocation(path)) std::abort();
}

void ReportAllocations(benchmark::State& state, std::uint64_t before) {
    state.counters["allocs_per_op"] =
        benchmark::Counter(static_cast<double>(testsupport::ThreadAllocations() - before) /
                           static_cast<double>(state.iterations()));
}

// ---------------------------------------------------------------- the plain reference

std::string PlainUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The host of an http(s) URL, upper-cased; nothing for any other URL.
std::optional<std::string> PlainHttpHost(std::string_view url) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return std::nullopt;
    const std::string scheme = PlainUpper(std::string(url.substr(0, schemeEnd)));
    if (scheme != "HTTP" && scheme != "HTTPS") return std::nullopt;
    const std::size_t start = schemeEnd + 3;
    std::size_t end = url.find_first_of("/?#", start);
    if (end == std::string_view::npos) end = url.size();
    std::string_view authority = url.substr(start, end - start);
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    authority = authority.substr(0, authority.find(':'));
    if (authority.empty()) return std::nullopt;
    return PlainUpper(std::string(authority));
}

// Equal, or equal once the leading label of the one host that begins with 'W' is dropped,
// both hosts longer than four characters.
bool PlainSameSite(const std::optional<std::string>& page, const std::string& host) {
    if (!page) return false;
    if (*page == host) return true;
    if (page->size() <= 4 || host.size() <= 4) return false;
    const bool pageW = page->front() == 'W';
    const bool hostW = host.front() == 'W';
    if (pageW == hostW) return false;
    const std::string& withW = pageW ? *page : host;
    const std::string& other = pageW ? host : *page;
    const std::size_t dot = withW.find('.');
    return dot != std::string::npos && withW.compare(dot + 1, std::string::npos, other) == 0;
}

struct PlainProcess {
    std::vector<std::string> banned;  // upper-cased, sorted
    struct Window {
        std::optional<std::string> pending, current;
    };
    std::vector<Window> windows;

    PlainProcess(int hosts, int windowCount) {
        for (int i = 0; i < hosts; ++i) banned.push_back(PlainUpper(BannedHosts()[i]));
        std::sort(banned.begin(), banned.end());
        windows.resize(static_cast<std::size_t>(windowCount));
    }
    bool IsBanned(const std::string& host) const {
        return std::binary_search(banned.begin(), banned.end(), host);
    }
    // True when cancelled.
    bool Navigate(int window, const std::string& url) {
        Window& w = windows[static_cast<std::size_t>(window)];
        w.pending = PlainHttpHost(url);
        if (w.pending && IsBanned(*w.pending)) {
            w.pending.reset();
            return true;
        }
        return false;
    }
    void Complete(int window, const std::string& url) {
        windows[static_cast<std::size_t>(window)].current = PlainHttpHost(url);
    }
    // True when refused.
    bool Request(const std::string& url) const {
        const std::optional<std::string> host = PlainHttpHost(url);
        if (!host) return false;
        for (const Window& w : windows) {
            if (PlainSameSite(w.pending, *host) || PlainSameSite(w.current, *host)) return false;
        }
        return true;
    }
};

// ---------------------------------------------------------------- the filter's process

// One browser process: the filter object with its windows, window w on its own site.
struct Process {
    ComPtr<filter::Main> filter;
    std::vector<ComPtr<testsupport::ScriptedBrowser>> windows;
    std::vector<ComPtr<IDispatch>> sinks;
    ComPtr<IInternetProtocol> protocol;
    std::unique_ptr<PlainProcess> plain;
};

std::string SiteOf(int window) { return "site" + std::to_string(window) + ".example"; }
std::string HomeOf(int window) { return "http://www." + SiteOf(window) + "/index.html"; }

Process& ProcessWith(int hosts, int windowCount) {
    static std::map<std::pair<int, int>, std::unique_ptr<Process>> cache;
    auto& slot = cache[{hosts, windowCount}];
    if (!slot) {
        World& world = TheWorld();
        StoreDocument(hosts);
        slot = std::make_unique<Process>();
        slot->filter = filter::Main::Create();
        slot->plain = std::make_unique<PlainProcess>(hosts, windowCount);
        for (int w = 0; w < windowCount; ++w) {
            auto browser = platform::MakeComObject<testsupport::ScriptedBrowser>(world.host);
            slot->filter->SetSite(static_cast<IWebBrowser2*>(browser.Get()));
            if (!browser->Navigate(HomeOf(w))) std::abort();
            slot->plain->Navigate(w, HomeOf(w));
            slot->plain->Complete(w, HomeOf(w));
            slot->sinks.push_back(browser->FirstSink());
            slot->windows.push_back(browser);
        }
        const auto outer = testsupport::MakeOuterObject();
        slot->filter->CreateInstance(outer.Get(), IID_IInternetProtocol, slot->protocol.PutVoid());
        if (!slot->protocol || !slot->filter->Settings().IsActive()) std::abort();
    }
    return *slot;
}

// A URL of about 60 bytes with a path and a query.
std::string UrlOf(const std::string& host, std::mt19937& random) {
    return "http://" + host + "/static/" + RandomLabel(random, 6, 10) + "/img" +
           std::to_string(random() % 100000) + ".gif?ref=" + RandomLabel(random, 6, 8);
}

// A prepared top-level BeforeNavigate2. Fire raises it as the browser does
// (WebBrowserObject::FireBeforeNavigate2): the values and the argument array are built on
// the caller's stack just before the call, each by-reference argument pointing at a value
// beside it. Only the URL's text is prepared, and it is not copied, so it comes from memory
// as the reference's text does.
struct Navigation {
    int window;
    IWebBrowser2* browser;
    ComVariant url;
    std::string text;

    Navigation(int w, const std::string& u, IWebBrowser2* frame)
        : window(w), browser(frame), url(ComVariant::String(u)), text(u) {}
    bool Fire(IDispatch* sink) {
        static const ComVariant kEmptyText = ComVariant::String("");
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANT urlValue = url;  // the same BSTR, owned by `url`
        VARIANT flagsValue{};
        flagsValue.vt = VT_I4;
        VARIANT targetFrame = kEmptyText;
        VARIANT postData{};
        VARIANT headers = kEmptyText;
        VARIANT args[7]{};
        const auto byReference = [](VARIANT& arg, VARIANT& value) {
            arg.vt = VT_BYREF | VT_VARIANT;
            arg.pvarVal = &value;
        };
        args[6].vt = VT_DISPATCH;
        args[6].pdispVal = browser;
        byReference(args[5], urlValue);
        byReference(args[4], flagsValue);
        byReference(args[3], targetFrame);
        byReference(args[2], postData);
        byReference(args[1], headers);
        args[0].vt = VT_BYREF | VT_BOOL;
        args[0].pboolVal = &cancel;
        DISPPARAMS params{args, nullptr, 7, 0};
        sink->Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr,
                     nullptr, nullptr);
        return cancel != VARIANT_FALSE;
    }
};

// A stream of decisions for one process, with the same ops for the filter and the
// reference. Navigations go to banned hosts (cancelled) or back to the window's own site,
// so the windows' sites, and with them the same-site share, stay as prepared.
struct Stream {
    Process& process;
    std::vector<std::unique_ptr<Navigation>> navigations;
    std::vector<std::string> requests;
    std::vector<int> ops;  // >= 0: navigation index; < 0: request -1-index
    ComPtr<testsupport::ScriptedBindInfo> bindInfo =
        platform::MakeComObject<testsupport::ScriptedBindInfo>(BINDF_DIRECT_READ, false);
    ComPtr<testsupport::ScriptedProtocolSink> protocolSink =
        platform::MakeComObject<testsupport::ScriptedProtocolSink>();

    // navigationsPerFour of every four ops are navigations.
    Stream(int hosts, int windowCount, int navigationsPerFour, unsigned seed)
        : process(ProcessWith(hosts, windowCount)) {
        std::mt19937 random(seed);
        for (std::size_t i = 0; i < kStreamLength; ++i) {
            if (static_cast<int>(i % 4) < navigationsPerFour) {
                const int window = static_cast<int>(navigations.size() % windowCount);
                const bool banned = (navigations.size() / windowCount) % 2 == 1;
                const std::string url =
                    banned ? UrlOf(BannedHosts()[random() % hosts], random) : HomeOf(window);
                navigations.push_back(std::make_unique<Navigation>(
                    window, url, process.windows[static_cast<std::size_t>(window)].Get()));
                ops.push_back(static_cast<int>(navigations.size() - 1));
            } else {
                std::string host;
                if (requests.size() % 2) {
                    const std::string site = SiteOf(static_cast<int>(random() % windowCount));
                    host = random() % 2 ? "www." + site : site;
                } else {
                    host = "ads." + RandomLabel(random, 5, 9) + ".net";
                }
                requests.push_back(UrlOf(host, random));
                ops.push_back(-1 - static_cast<int>(requests.size() - 1));
            }
        }
        std::shuffle(ops.begin(), ops.end(), random);
    }

    // True when the op was cancelled or refused.
    bool RunFilter(std::size_t i) {
        const int op = ops[i & (kStreamLength - 1)];
        if (op >= 0) {
            Navigation& n = *navigations[static_cast<std::size_t>(op)];
            return n.Fire(process.sinks[static_cast<std::size_t>(n.window)].Get());
        }
        return process.protocol->Start(requests[static_cast<std::size_t>(-1 - op)].c_str(),
                                       protocolSink.Get(), bindInfo.Get(), 0, 0) == S_OK;
    }
    bool RunPlain(std::size_t i) {
        const int op = ops[i & (kStreamLength - 1)];
        if (op >= 0) {
            const Navigation& n = *navigations[static_cast<std::size_t>(op)];
            return process.plain->Navigate(n.window, n.text);
        }
        return process.plain->Request(requests[static_cast<std::size_t>(-1 - op)]);
    }
    // Both reach the same decision on every op (twice round, so state carried over counts).
    bool Agree() {
        for (std::size_t i = 0; i < 2 * kStreamLength; ++i) {
            if (RunFilter(i) != RunPlain(i)) return false;
        }
        return true;
    }
    double RefusedShare() {
        int refused = 0;
        for (std::size_t i = 0; i < kStreamLength; ++i) refused += RunPlain(i);
        return static_cast<double>(refused) / static_cast<double>(kStreamLength);
    }
};

// Runs one side of a stream in the timed loop.
template <bool kFilter>
void RunStream(benchmark::State& state, Stream& stream) {
    if (!stream.Agree()) {
        state.SkipWithError("the filter and the reference decide differently");
        return;
    }
    std::size_t i = 0;
    int decided = 0;
    const std::uint64_t before = testsupport::ThreadAllocations();
    for (auto _ : state) decided += kFilter ? stream.RunFilter(i++) : stream.RunPlain(i++);
    ReportAllocations(state, before);
    benchmark::DoNotOptimize(decided);
    state.counters["refused_share"] = stream.RefusedShare();
}

Stream& NavigationStream(int hosts) {
    static std::map<int, std::unique_ptr<Stream>> cache;
    auto& slot = cache[hosts];
    if (!slot) slot = std::make_unique<Stream>(hosts, 10, 4, 17);
    return *slot;
}

Stream& SubResourceStream(int windowCount) {
    static std::map<int, std::unique_ptr<Stream>> cache;
    auto& slot = cache[windowCount];
    if (!slot) slot = std::make_unique<Stream>(100'000, windowCount, 0, 13);
    return *slot;
}

Stream& MixedStream() {
    static Stream stream(100'000, 10, 1, 19);
    return stream;
}

template <bool kFilter>
void BM_Navigation(benchmark::State& state) {
    RunStream<kFilter>(state, NavigationStream(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Navigation<true>)->Name("Navigation/filter")->Arg(100'000)->Arg(1'000'000);
BENCHMARK(BM_Navigation<false>)->Name("Navigation/reference")->Arg(100'000)->Arg(1'000'000);

template <bool kFilter>
void BM_SubResource(benchmark::State& state) {
    RunStream<kFilter>(state, SubResourceStream(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_SubResource<true>)->Name("SubResource/filter")->Arg(1)->Arg(2)->Arg(10);
BENCHMARK(BM_SubResource<false>)->Name("SubResource/reference")->Arg(1)->Arg(2)->Arg(10);

template <bool kFilter>
void BM_Mixed(benchmark::State& state) {
    RunStream<kFilter>(state, MixedStream());
}
BENCHMARK(BM_Mixed<true>)->Name("Mixed/filter")->Arg(10);
BENCHMARK(BM_Mixed<false>)->Name("Mixed/reference")->Arg(10);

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

template <bool kFilter>
void BM_MixedLatency(benchmark::State& state) {
    Stream& stream = MixedStream();
    const double perNs = TscPerNanosecond();
    std::vector<std::uint32_t> ticks;
    ticks.reserve(1 << 21);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::uint64_t t0 = __rdtsc();
        benchmark::DoNotOptimize(kFilter ? stream.RunFilter(i++) : stream.RunPlain(i++));
        const std::uint64_t t1 = __rdtsc();
        if (ticks.size() < ticks.capacity()) ticks.push_back(static_cast<std::uint32_t>(t1 - t0));
    }
    std::sort(ticks.begin(), ticks.end());
    const auto at = [&](double q) {
        const auto last = static_cast<double>(ticks.size() - 1);
        return static_cast<double>(ticks[static_cast<std::size_t>(q * last)]) / perNs;
    };
    state.counters["p50_ns"] = at(0.50);
    state.counters["p99_ns"] = at(0.99);
    state.counters["p999_ns"] = at(0.999);
    state.counters["p99_over_p50"] = at(0.99) / at(0.50);
}
BENCHMARK(BM_MixedLatency<true>)->Name("MixedLatency/filter")->Arg(10)->Iterations(2'000'000);
BENCHMARK(BM_MixedLatency<false>)->Name("MixedLatency/reference")->Arg(10)->Iterations(2'000'000);

// ---------------------------------------------------------------- lookups alone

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
    for (std::size_t i = 0; i < kStreamLength; ++i) {
        std::string host = i % 2 ? BannedHosts()[pick(random)] : RandomHost(random) + ".zz";
        queries.push_back(filter::UpperCaseHost(host));
    }
    std::shuffle(queries.begin(), queries.end(), random);
    return queries;
}

void BM_HostLookupFilter(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const filter::FilterSettings& settings = LoadedSettings(count);
    const std::vector<std::string> queries = HostQueries(count);
    std::size_t i = 0;
    int allowed = 0;
    const std::uint64_t before = testsupport::ThreadAllocations();
    for (auto _ : state) allowed += settings.IsHostAllowed(queries[i++ & (kStreamLength - 1)]);
    ReportAllocations(state, before);
    benchmark::DoNotOptimize(allowed);
    state.counters["list_heap_MB"] = static_cast<double>(settings.ListHeapBytes()) / 1e6;
}
BENCHMARK(BM_HostLookupFilter)
    ->Name("HostLookup/filter")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000);

void BM_HostLookupPlain(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(PlainUpper(BannedHosts()[i]));
    std::sort(names.begin(), names.end());
    const std::vector<std::string> queries = HostQueries(count);
    std::size_t i = 0;
    int found = 0;
    for (auto _ : state)
        found += std::binary_search(names.begin(), names.end(), queries[i++ & (kStreamLength - 1)]);
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_HostLookupPlain)
    ->Name("HostLookup/reference")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000);

// ---------------------------------------------------------------- loading

std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

void BM_LoadSettings(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TheWorld();
    StoreDocument(count);
    filter::FilterSettings settings;
    // What the process holds before the first load, with the heap given back.
    malloc_trim(0);
    const std::size_t baseline = ResidentBytes();
    for (auto _ : state) {
        if (!settings.LoadSettings()) state.SkipWithError("load failed");
    }
    const double lists = static_cast<double>(settings.ListHeapBytes());
    const double kept = static_cast<double>(ResidentBytes()) - static_cast<double>(baseline);
    state.counters["list_heap_MB"] = lists / 1e6;
    state.counters["kept_MB"] = kept / 1e6;
    state.counters["kept_over_lists"] = kept / lists;
}
BENCHMARK(BM_LoadSettings)
    ->Name("LoadSettings")
    ->Unit(benchmark::kMillisecond)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(5);

// ---------------------------------------------------------------- the table of ratios

// The console report, then one table of every filter/reference pair of the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate;
            if (median && run.aggregate_name != "median") continue;
            const std::string name = run.run_name.str();
            if (times_.count(name) == 0) order_.push_back(name);
            // A median replaces single repetitions; without repetitions the run stands.
            if (!median && (medians_.count(name) || times_.count(name))) continue;
            if (median) medians_.insert(name);
            times_[name] =
                run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %14s %14s %12s\n", "measure", "filter ns", "reference ns", "speed-up");
        for (const std::string& name : order_) {
            const std::size_t at = name.find("/filter");
            if (at == std::string::npos) continue;
            std::string partner = name;
            partner.replace(at, 7, "/reference");
            const auto found = times_.find(partner);
            if (found == times_.end()) continue;
            std::string measure = name;
            measure.erase(at, 7);
            std::printf("%-28s %14.1f %14.1f %11.2fx\n", measure.c_str(), times_[name],
                        found->second, found->second / times_[name]);
        }
    }

private:
    std::map<std::string, double> times_;
    std::set<std::string> medians_;
    std::vector<std::string> order_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
