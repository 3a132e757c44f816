// The filter's decisions and loads at the sizes of its goals, each beside a plain C++
// reference that reaches the same decisions in the same run. Absolute times on a shared
// machine vary; run it pinned to one processor (taskset -c N) and compare the ratios.
//
// THE HEADLINE is Traffic/N and TrafficLatency/N: real traffic, as one browser process with
// 10 windows meets it, against N = 100,000 and 1,000,000 banned hosts. A stream of 2^20
// distinct operations is read once per run, in order, from memory far larger than the
// caches: a quarter are top-level navigations (BeforeNavigate2 through the sink's Invoke,
// with the argument block built on the stack as the browser does), each to a host not
// navigated to before, half of them banned and half allowed foreign sites; the rest are
// sub-resource requests (IInternetProtocol::Start with the direct-read flag), half to the
// site of a page some window shows or is opening (with or without its W label) and half to
// foreign hosts. So every allowed navigation changes a window's pending host, and most
// lookups miss the list. The reference is written as plainly as it can be: the banned hosts
// upper-cased in a sorted std::vector<std::string> searched by binary search with a
// case-insensitive comparison, each URL split by hand into a buffer on the stack, and the
// same-site rule checked window by window; it allocates nothing per request. Filter and
// reference take turns over the same operations in chunks of 4,096 (each reading its own
// copy of the URLs, and going first in every other chunk), and every decision of both is
// compared. Traffic times whole chunks (ns per operation, the headline ratio of the mixed
// stream); TrafficLatency times every operation on its own (serialised with lfence, the
// timer's own cost taken off) for the navigations' and sub-resources' shares and the
// percentiles. allocs_per_op counts operator new on the filter's turns.
//
// Cached micro-benchmarks (a stream of 4,096 operations that repeats and stays in cache,
// navigations going back to the window's own site; the same plain reference):
//   HostLookup/{filter,reference}/N   one host against N banned hosts, half listed
//   Navigation/{filter,reference}/N   BeforeNavigate2, half to banned hosts, 10 windows
//   SubResource/{filter,reference}/W  Start of a direct-read request, W windows open
//   Mixed/{filter,reference}/10       a quarter navigations, 100,000 banned hosts
//   MixedLatency/{filter,...}/10      the same timed one decision at a time: p50, p99
// Loading:
//   LoadSettings/N                    a reload of a document with N banned sites (the first
//                                     load of the run apart), the kernel's share of it, the
//                                     list's memory against its names' text
//
// The program ends with a table of every filter/reference pair (medians when run with
// --benchmark_repetitions) and of the headline's runs one by one.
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
#include <sys/resource.h>
#include <unistd.h>
#include <x86intrin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using platform::ComPtr;
using platform::ComVariant;

constexpr std::size_t kStreamLength = 4096;  // ops per cached stream, a power of two
constexpr std::size_t kTrafficOps = std::size_t{1} << 20;
constexpr std::size_t kTurn = 4096;  // ops per turn of each side in the headline
constexpr int kWindows = 10;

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

// ---------------------------------------------------------------- host names

std::string RandomLabel(std::mt19937& random, int minLength, int maxLength) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    std::uniform_int_distribution<int> length(minLength, maxLength);
    std::uniform_int_distribution<int> letter(0, 25);
    std::string label;
    for (int i = length(random); i > 0; --i) label += letters[letter(random)];
    return label;
}

// A registered domain: one or two words and a public ending.
std::string RandomDomain(std::mt19937& random) {
    static const char* endings[] = {".com", ".net",  ".org", ".io",     ".co.uk", ".de",
                                    ".fr",  ".info", ".biz", ".com.br", ".ru",    ".jp"};
    std::uniform_int_distribution<int> percent(0, 99);
    std::string domain = RandomLabel(random, 6, 16);
    if (percent(random) < 40) domain += "-" + RandomLabel(random, 4, 10);
    return domain + endings[percent(random) % 12];
}

// Host names as block lists hold them: a quarter with "www.", many with a server label
// (ads, cdn, pixel...), some two labels deep; about 24 bytes on average.
std::string RandomHost(std::mt19937& random) {
    static const char* servers[] = {"ads",   "ad",       "adserver", "track",  "tracker", "pixel",
                                    "stats", "cdn",      "static",   "media",  "img",     "banner",
                                    "click", "metrics",  "tag",      "sync",   "rtb",     "bid",
                                    "srv",   "delivery", "log",      "beacon", "counter", "mobile"};
    std::uniform_int_distribution<int> percent(0, 99);
    const int kind = percent(random);
    const auto server = [&] {
        std::string label = servers[percent(random) % 24];
        if (percent(random) < 30) label += std::to_string(percent(random) % 10);
        return label;
    };
    if (kind < 25) return "www." + RandomDomain(random);
    if (kind < 60) return server() + "." + RandomDomain(random);
    if (kind < 85) return RandomDomain(random);
    return server() + "." + server() + "." + RandomDomain(random);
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

double HostTextBytes(int count) {
    double bytes = 0;
    for (int i = 0; i < count; ++i) bytes += static_cast<double>(BannedHosts()[i].size());
    return bytes;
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

char PlainUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

bool PlainEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (PlainUpper(a[i]) != PlainUpper(b[i])) return false;
    }
    return true;
}

bool PlainLessNoCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return PlainUpper(x) < PlainUpper(y);
    });
}

// An upper-cased host on the caller's stack.
struct PlainHost {
    char text[260];
    std::size_t length = 0;
    std::string_view View() const { return {text, length}; }
};

// The host of an http(s) URL, upper-cased; false for any other URL.
bool PlainHttpHost(std::string_view url, PlainHost& host) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return false;
    const std::string_view scheme = url.substr(0, schemeEnd);
    if (!PlainEqualNoCase(scheme, "http") && !PlainEqualNoCase(scheme, "https")) return false;
    const std::size_t start = schemeEnd + 3;
    std::size_t end = url.find_first_of("/?#", start);
    if (end == std::string_view::npos) end = url.size();
    std::string_view authority = url.substr(start, end - start);
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    authority = authority.substr(0, authority.find(':'));
    if (authority.empty() || authority.size() >= sizeof host.text) return false;
    for (std::size_t i = 0; i < authority.size(); ++i) host.text[i] = PlainUpper(authority[i]);
    host.length = authority.size();
    return true;
}

// Equal, or equal once the leading label of the one host that begins with 'W' is dropped,
// both hosts longer than four characters.
bool PlainSameSite(std::string_view page, std::string_view host) {
    if (page == host) return true;
    if (page.size() <= 4 || host.size() <= 4) return false;
    const bool pageW = page.front() == 'W';
    const bool hostW = host.front() == 'W';
    if (pageW == hostW) return false;
    std::string_view withW = pageW ? page : host;
    const std::string_view other = pageW ? host : page;
    const std::size_t dot = withW.find('.');
    return dot != std::string_view::npos && withW.substr(dot + 1) == other;
}

struct PlainProcess {
    std::vector<std::string> banned;  // upper-cased, sorted
    struct Window {
        std::string pending, current;
        bool hasPending = false, hasCurrent = false;
    };
    std::vector<Window> windows;

    PlainProcess(int hosts, int windowCount) {
        banned.reserve(static_cast<std::size_t>(hosts));
        for (int i = 0; i < hosts; ++i) {
            std::string name = BannedHosts()[i];
            for (char& c : name) c = PlainUpper(c);
            banned.push_back(std::move(name));
        }
        std::sort(banned.begin(), banned.end(), PlainLessNoCase);
        windows.resize(static_cast<std::size_t>(windowCount));
        for (Window& w : windows) {
            // Room for any host, so that recording one never allocates.
            w.pending.reserve(260);
            w.current.reserve(260);
        }
    }
    bool IsBanned(std::string_view host) const {
        const auto it = std::lower_bound(banned.begin(), banned.end(), host, PlainLessNoCase);
        return it != banned.end() && PlainEqualNoCase(*it, host);
    }
    // True when cancelled.
    bool Navigate(int window, std::string_view url) {
        Window& w = windows[static_cast<std::size_t>(window)];
        PlainHost host;
        w.hasPending = PlainHttpHost(url, host) && !IsBanned(host.View());
        if (w.hasPending) w.pending.assign(host.View());
        return host.length != 0 && !w.hasPending;
    }
    void Complete(int window, std::string_view url) {
        Window& w = windows[static_cast<std::size_t>(window)];
        PlainHost host;
        w.hasCurrent = PlainHttpHost(url, host);
        if (w.hasCurrent) w.current.assign(host.View());
    }
    // True when refused.
    bool Request(std::string_view url) const {
        PlainHost host;
        if (!PlainHttpHost(url, host)) return false;
        for (const Window& w : windows) {
            if ((w.hasPending && PlainSameSite(w.pending, host.View())) ||
                (w.hasCurrent && PlainSameSite(w.current, host.View())))
                return false;
        }
        return true;
    }
};

// ---------------------------------------------------------------- the filter's process

// The browser's side of a request as lean as a browser's own would be: the bind flags and
// an empty BINDINFO, and a protocol sink that only notes the result (the tests' scripted
// ones record more, with atomic counters, which is not the filter's cost).
class BenchBindInfo final : public platform::ComObject<IInternetBindInfo> {
public:
    HRESULT GetBindInfo(DWORD* grfBINDF, BINDINFO* pbindinfo) override {
        if (!grfBINDF || !pbindinfo || pbindinfo->cbSize < BINDINFO_FIRST_LAYOUT_SIZE)
            return E_INVALIDARG;
        *grfBINDF = BINDF_DIRECT_READ;
        const ULONG size = pbindinfo->cbSize;
        *pbindinfo = BINDINFO{};
        pbindinfo->cbSize = size;
        pbindinfo->dwBindVerb = BINDVERB_GET;
        return S_OK;
    }
    HRESULT GetBindString(ULONG, LPOLESTR*, ULONG, ULONG*) override { return E_NOTIMPL; }

private:
    ~BenchBindInfo() override = default;
};

class BenchProtocolSink final : public platform::ComObject<IInternetProtocolSink> {
public:
    HRESULT Switch(PROTOCOLDATA*) override { return S_OK; }
    HRESULT ReportProgress(ULONG, LPCWSTR) override { return S_OK; }
    HRESULT ReportData(DWORD, ULONG, ULONG) override { return S_OK; }
    HRESULT ReportResult(HRESULT hrResult, DWORD, LPCWSTR) override {
        last = hrResult;
        return S_OK;
    }
    HRESULT last = E_FAIL;

private:
    ~BenchProtocolSink() override = default;
};

// One browser process: the filter object with its windows, window w on its own site.
struct Process {
    ComPtr<filter::Main> filter;
    std::vector<ComPtr<testsupport::ScriptedBrowser>> windows;
    std::vector<ComPtr<IDispatch>> sinks;
    ComPtr<IInternetProtocol> protocol;
    std::unique_ptr<PlainProcess> plain;
    ComPtr<BenchBindInfo> bindInfo = platform::MakeComObject<BenchBindInfo>();
    ComPtr<BenchProtocolSink> protocolSink = platform::MakeComObject<BenchProtocolSink>();

    Process(int hosts, const std::vector<std::string>& homes) {
        World& world = TheWorld();
        StoreDocument(hosts);
        filter = filter::Main::Create();
        plain = std::make_unique<PlainProcess>(hosts, static_cast<int>(homes.size()));
        for (std::size_t w = 0; w < homes.size(); ++w) {
            auto browser = platform::MakeComObject<testsupport::ScriptedBrowser>(world.host);
            filter->SetSite(static_cast<IWebBrowser2*>(browser.Get()));
            if (!browser->Navigate(homes[w])) std::abort();
            plain->Navigate(static_cast<int>(w), homes[w]);
            plain->Complete(static_cast<int>(w), homes[w]);
            sinks.push_back(browser->FirstSink());
            windows.push_back(browser);
        }
        const auto outer = testsupport::MakeOuterObject();
        filter->CreateInstance(outer.Get(), IID_IInternetProtocol, protocol.PutVoid());
        if (!protocol || !filter->Settings().IsActive()) std::abort();
    }
    // True when refused.
    bool Start(const char* url) {
        return protocol->Start(url, protocolSink.Get(), bindInfo.Get(), 0, 0) == S_OK;
    }
};

std::string SiteOf(int window) { return "site" + std::to_string(window) + ".example"; }
std::string HomeOf(int window) { return "http://www." + SiteOf(window) + "/index.html"; }

Process& ProcessWith(int hosts, int windowCount) {
    static std::map<std::pair<int, int>, std::unique_ptr<Process>> cache;
    auto& slot = cache[{hosts, windowCount}];
    if (!slot) {
        std::vector<std::string> homes;
        for (int w = 0; w < windowCount; ++w) homes.push_back(HomeOf(w));
        slot = std::make_unique<Process>(hosts, homes);
    }
    return *slot;
}

// A URL of about 60 to 90 bytes with a path and a query.
std::string UrlOf(const std::string& host, std::mt19937& random) {
    static const char* kinds[] = {".gif", ".js", ".png", ".css", ".jpg", ".html"};
    return std::string(random() % 10 < 7 ? "https://" : "http://") + host + "/" +
           RandomLabel(random, 3, 10) + "/" + RandomLabel(random, 4, 12) + kinds[random() % 6] +
           "?v=" + std::to_string(random() % 1000000) + "&r=" + RandomLabel(random, 4, 8);
}

// Raises a top-level BeforeNavigate2 as the browser does (WebBrowserObject::
// FireBeforeNavigate2): the values and the argument array are built on the caller's stack
// just before the call, each by-reference argument pointing at a value beside it; the URL
// is the caller's BSTR, not copied. True when cancelled.
bool FireBeforeNavigate2(IDispatch* sink, IWebBrowser2* browser, BSTR url) {
    static const ComVariant kEmptyText = ComVariant::String("");
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT urlValue{};
    urlValue.vt = VT_BSTR;
    urlValue.bstrVal = url;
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
    sink->Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                 nullptr);
    return cancel != VARIANT_FALSE;
}

// ---------------------------------------------------------------- the cached streams

// A prepared top-level navigation: its BSTR (the filter's) and its text (the reference's).
struct Navigation {
    int window;
    IWebBrowser2* browser;
    ComVariant url;
    std::string text;

    Navigation(int w, const std::string& u, IWebBrowser2* frame)
        : window(w), browser(frame), url(ComVariant::String(u)), text(u) {}
};

// A stream of decisions for one process, with the same ops for the filter and the
// reference. Navigations go to banned hosts (cancelled) or back to the window's own site,
// so the windows' sites, and with them the same-site share, stay as prepared.
struct Stream {
    Process& process;
    std::vector<std::unique_ptr<Navigation>> navigations;
    std::vector<std::string> requests;
    std::vector<int> ops;  // >= 0: navigation index; < 0: request -1-index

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
            return FireBeforeNavigate2(process.sinks[static_cast<std::size_t>(n.window)].Get(),
                                       n.browser, n.url.bstrVal);
        }
        return process.Start(requests[static_cast<std::size_t>(-1 - op)].c_str());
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
    if (!slot) slot = std::make_unique<Stream>(hosts, kWindows, 4, 17);
    return *slot;
}

Stream& SubResourceStream(int windowCount) {
    static std::map<int, std::unique_ptr<Stream>> cache;
    auto& slot = cache[windowCount];
    if (!slot) slot = std::make_unique<Stream>(100'000, windowCount, 0, 13);
    return *slot;
}

Stream& MixedStream() {
    static Stream stream(100'000, kWindows, 1, 19);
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

// ---------------------------------------------------------------- the headline: traffic

// The stream of the headline (see the top of the file), built once per list size. Each
// side has the URLs in memory of its own, laid out in the order they are read: the filter
// BSTRs for navigations and NUL-terminated texts for requests, the reference string views.
class Traffic {
public:
    // Navigations to banned and to allowed hosts; requests to a page's site and foreign ones.
    enum Kind : std::uint8_t { kBanned, kAllowed, kSameSite, kForeign };
    static bool IsNavigation(Kind kind) { return kind == kBanned || kind == kAllowed; }
    static constexpr const char* kKindNames[] = {"banned", "allowed", "same_site", "foreign"};

    explicit Traffic(int hosts) {
        std::mt19937 random(static_cast<unsigned>(hosts) * 31 + 5);
        std::unordered_set<std::string> banned(BannedHosts().begin(),
                                               BannedHosts().begin() + hosts);
        std::unordered_set<std::string> used;
        const auto freshHost = [&] {
            for (;;) {
                std::string host = RandomHost(random);
                if (!banned.count(host) && used.insert(host).second) return host;
            }
        };
        std::vector<std::string> homes;
        for (int w = 0; w < kWindows; ++w)
            homes.push_back("http://www." + RandomDomain(random) + "/");
        // Hosts of the windows' pages as the stream goes: what same-site requests go to.
        std::vector<std::string> current(kWindows), pending(kWindows);
        for (int w = 0; w < kWindows; ++w)
            current[w] = pending[w] = homes[w].substr(7, homes[w].size() - 8);
        // Banned navigations walk the list in an order of their own, so each goes to a host
        // not navigated to before while there are any.
        std::vector<int> bannedOrder(static_cast<std::size_t>(hosts));
        for (int i = 0; i < hosts; ++i) bannedOrder[static_cast<std::size_t>(i)] = i;
        std::shuffle(bannedOrder.begin(), bannedOrder.end(), random);
        std::size_t nextBanned = 0;
        // Foreign hosts of sub-resources: ad, tracker and content servers, a pool of them.
        std::vector<std::string> foreign;
        for (int i = 0; i < 50'000; ++i) foreign.push_back(freshHost());

        // Which ops are navigations (a quarter), then what each is.
        std::vector<bool> navigation(kTrafficOps, false);
        std::fill(navigation.begin(), navigation.begin() + kTrafficOps / 4, true);
        std::shuffle(navigation.begin(), navigation.end(), random);
        std::vector<std::string> urls;
        urls.reserve(kTrafficOps);
        ops_.reserve(kTrafficOps);
        std::size_t navigations = 0;
        for (const bool isNavigation : navigation) {
            Op op{kForeign, static_cast<std::uint8_t>(random() % kWindows), 0};
            if (isNavigation) {
                std::string host;
                if (navigations++ % 2 == 0) {
                    op.kind = kBanned;
                    host = BannedHosts()[static_cast<std::size_t>(bannedOrder[nextBanned])];
                    nextBanned = (nextBanned + 1) % bannedOrder.size();
                    pending[op.window].clear();  // refused: no page is being opened
                } else {
                    op.kind = kAllowed;
                    host = freshHost();
                    pending[op.window] = host;
                }
                urls.push_back(UrlOf(host, random));
            } else if (random() % 2 == 0) {
                op.kind = kSameSite;
                // To a page some window shows or opens, as it stands or with its W label
                // added or dropped.
                const std::size_t w = random() % kWindows;
                std::string host = !pending[w].empty() && random() % 2 ? pending[w] : current[w];
                if (random() % 2)
                    host = host.rfind("www.", 0) == 0 ? host.substr(4) : "www." + host;
                urls.push_back(UrlOf(host, random));
            } else {
                urls.push_back(UrlOf(foreign[random() % foreign.size()], random));
            }
            ops_.push_back(op);
        }
        process_ = std::make_unique<Process>(hosts, homes);
        // The filter's texts, then the reference's, each in one block in the order read.
        std::size_t total = 0;
        for (const std::string& url : urls) total += url.size() + 1;
        filterText_.resize(total);
        plainText_.resize(total);
        std::size_t at = 0;
        for (std::size_t i = 0; i < urls.size(); ++i) {
            std::memcpy(&filterText_[at], urls[i].c_str(), urls[i].size() + 1);
            std::memcpy(&plainText_[at], urls[i].data(), urls[i].size());
            ops_[i].offset = static_cast<std::uint32_t>(at);
            plainLength_.push_back(static_cast<std::uint16_t>(urls[i].size()));
            at += urls[i].size() + 1;
        }
        // Navigations get their BSTRs one after the other.
        bstrs_.assign(kTrafficOps, nullptr);
        for (std::size_t i = 0; i < urls.size(); ++i) {
            if (IsNavigation(ops_[i].kind)) bstrs_[i] = SysAllocString(urls[i]);
        }
        filterDecisions_.assign(kTurn, 0);
        plainDecisions_.assign(kTurn, 0);
    }
    ~Traffic() {
        for (BSTR b : bstrs_) SysFreeString(b);
    }
    Traffic(const Traffic&) = delete;
    Traffic& operator=(const Traffic&) = delete;

    Kind KindOf(std::size_t i) const { return ops_[i].kind; }

    // One side over ops [begin, end), the decisions recorded; `ticks` (when given) gets
    // each op's time, measured alone.
    template <bool kFilter>
    void Run(std::size_t begin, std::size_t end, std::uint32_t* ticks) {
        std::uint8_t* decisions = kFilter ? filterDecisions_.data() : plainDecisions_.data();
        for (std::size_t i = begin; i < end; ++i) {
            std::uint64_t t0 = 0;
            if (ticks) {
                _mm_lfence();
                t0 = __rdtsc();
                _mm_lfence();
            }
            decisions[i - begin] = Decide<kFilter>(i);
            if (ticks) {
                _mm_lfence();
                ticks[i] = static_cast<std::uint32_t>(__rdtsc() - t0);
            }
        }
    }
    // The first op in [begin, end) where the two sides decided differently, or end.
    std::size_t FirstDisagreement(std::size_t begin, std::size_t end) const {
        for (std::size_t i = begin; i < end; ++i) {
            if (filterDecisions_[i - begin] != plainDecisions_[i - begin]) return i;
        }
        return end;
    }

private:
    struct Op {
        Kind kind;
        std::uint8_t window;
        std::uint32_t offset;  // of the URL in each side's text
    };

    template <bool kFilter>
    bool Decide(std::size_t i) {
        const Op& op = ops_[i];
        if constexpr (kFilter) {
            if (IsNavigation(op.kind)) {
                return FireBeforeNavigate2(process_->sinks[op.window].Get(),
                                           process_->windows[op.window].Get(), bstrs_[i]);
            }
            return process_->Start(&filterText_[op.offset]);
        } else {
            const std::string_view url(&plainText_[op.offset], plainLength_[i]);
            if (IsNavigation(op.kind)) return process_->plain->Navigate(op.window, url);
            return process_->plain->Request(url);
        }
    }

    std::unique_ptr<Process> process_;
    std::vector<Op> ops_;
    std::vector<char> filterText_;
    std::vector<char> plainText_;
    std::vector<std::uint16_t> plainLength_;
    std::vector<BSTR> bstrs_;
    std::vector<std::uint8_t> filterDecisions_;
    std::vector<std::uint8_t> plainDecisions_;
};

Traffic& TrafficFor(int hosts) {
    static std::map<int, std::unique_ptr<Traffic>> cache;
    auto& slot = cache[hosts];
    if (!slot) slot = std::make_unique<Traffic>(hosts);
    return *slot;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// One pass over the whole stream, the two sides taking turns; false (with the error set)
// when they disagree. `ticks` as in Traffic::Run.
bool TrafficPass(benchmark::State& state, Traffic& traffic, double& filterSeconds,
                 double& plainSeconds, std::uint64_t& filterAllocations, std::uint32_t* filterTicks,
                 std::uint32_t* plainTicks) {
    using Clock = std::chrono::steady_clock;
    for (std::size_t begin = 0; begin < kTrafficOps; begin += kTurn) {
        const std::size_t end = begin + kTurn;
        const auto filterTurn = [&] {
            const std::uint64_t before = testsupport::ThreadAllocations();
            const auto t0 = Clock::now();
            traffic.Run<true>(begin, end, filterTicks);
            filterSeconds += Seconds(Clock::now() - t0);
            filterAllocations += testsupport::ThreadAllocations() - before;
        };
        const auto plainTurn = [&] {
            const auto t0 = Clock::now();
            traffic.Run<false>(begin, end, plainTicks);
            plainSeconds += Seconds(Clock::now() - t0);
        };
        // Each side goes first in every other turn.
        if ((begin / kTurn) % 2 == 0) {
            filterTurn();
            plainTurn();
        } else {
            plainTurn();
            filterTurn();
        }
        const std::size_t wrong = traffic.FirstDisagreement(begin, end);
        if (wrong != end) {
            const std::string text = "operation " + std::to_string(wrong) + " (" +
                                     Traffic::kKindNames[traffic.KindOf(wrong)] +
                                     "): the filter and the reference decide differently";
            state.SkipWithError(text.c_str());
            return false;
        }
    }
    return true;
}

void BM_Traffic(benchmark::State& state) {
    const int hosts = static_cast<int>(state.range(0));
    Traffic& traffic = TrafficFor(hosts);
    double filterSeconds = 0;
    double plainSeconds = 0;
    std::uint64_t allocations = 0;
    std::size_t passes = 0;
    for (auto _ : state) {
        double filterPass = 0;
        if (!TrafficPass(state, traffic, filterPass, plainSeconds, allocations, nullptr, nullptr))
            return;
        filterSeconds += filterPass;
        state.SetIterationTime(filterPass);
        ++passes;
    }
    const double ops = static_cast<double>(passes * kTrafficOps);
    state.counters["filter_ns"] = filterSeconds * 1e9 / ops;
    state.counters["reference_ns"] = plainSeconds * 1e9 / ops;
    state.counters["speedup"] = plainSeconds / filterSeconds;
    state.counters["allocs_per_op"] = static_cast<double>(allocations) / ops;
}
BENCHMARK(BM_Traffic)
    ->Name("Traffic")
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Percentile q of sorted ticks, in ns, less the timer's own cost.
double Percentile(const std::vector<std::uint32_t>& sorted, double q, double overhead) {
    const auto last = static_cast<double>(sorted.size() - 1);
    return (static_cast<double>(sorted[static_cast<std::size_t>(q * last)]) - overhead) /
           TscPerNanosecond();
}

// What one timed empty op costs in ticks (the median of many).
double TimerTicks() {
    static const double ticks = [] {
        std::vector<std::uint32_t> samples(100'000);
        for (std::uint32_t& sample : samples) {
            _mm_lfence();
            const std::uint64_t t0 = __rdtsc();
            _mm_lfence();
            benchmark::ClobberMemory();
            _mm_lfence();
            sample = static_cast<std::uint32_t>(__rdtsc() - t0);
        }
        std::sort(samples.begin(), samples.end());
        return static_cast<double>(samples[samples.size() / 2]);
    }();
    return ticks;
}

void BM_TrafficLatency(benchmark::State& state) {
    const int hosts = static_cast<int>(state.range(0));
    Traffic& traffic = TrafficFor(hosts);
    std::vector<std::uint32_t> filterTicks(kTrafficOps), plainTicks(kTrafficOps);
    double plainSeconds = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        double filterPass = 0;
        if (!TrafficPass(state, traffic, filterPass, plainSeconds, allocations, filterTicks.data(),
                         plainTicks.data()))
            return;
        state.SetIterationTime(filterPass);
    }
    const double overhead = TimerTicks();
    const double perNs = TscPerNanosecond();
    // Means and percentiles by kind, of the last pass.
    for (const char* side : {"filter", "reference"}) {
        const std::vector<std::uint32_t>& ticks =
            std::string(side) == "filter" ? filterTicks : plainTicks;
        std::vector<std::uint32_t> all, navigations, subResources;
        double navigationSum = 0, subResourceSum = 0;
        double kindSum[4] = {};
        double kindCount[4] = {};
        for (std::size_t i = 0; i < kTrafficOps; ++i) {
            all.push_back(ticks[i]);
            const Traffic::Kind kind = traffic.KindOf(i);
            kindSum[kind] += ticks[i];
            ++kindCount[kind];
            if (Traffic::IsNavigation(kind)) {
                navigations.push_back(ticks[i]);
                navigationSum += ticks[i];
            } else {
                subResources.push_back(ticks[i]);
                subResourceSum += ticks[i];
            }
        }
        for (auto* v : {&all, &navigations, &subResources}) std::sort(v->begin(), v->end());
        const std::string prefix = std::string(side) == "filter" ? "" : "ref_";
        state.counters[prefix + "nav_ns"] =
            (navigationSum / static_cast<double>(navigations.size()) - overhead) / perNs;
        state.counters[prefix + "sub_ns"] =
            (subResourceSum / static_cast<double>(subResources.size()) - overhead) / perNs;
        state.counters[prefix + "p50_ns"] = Percentile(all, 0.50, overhead);
        state.counters[prefix + "p99_ns"] = Percentile(all, 0.99, overhead);
        if (prefix.empty()) {
            for (int kind = 0; kind < 4; ++kind)
                state.counters[std::string(Traffic::kKindNames[kind]) + "_ns"] =
                    (kindSum[kind] / kindCount[kind] - overhead) / perNs;
            state.counters["p999_ns"] = Percentile(all, 0.999, overhead);
            state.counters["p99_over_p50"] =
                Percentile(all, 0.99, overhead) / Percentile(all, 0.50, overhead);
            state.counters["nav_p99_over_p50"] =
                Percentile(navigations, 0.99, overhead) / Percentile(navigations, 0.50, overhead);
            state.counters["sub_p99_over_p50"] =
                Percentile(subResources, 0.99, overhead) / Percentile(subResources, 0.50, overhead);
        }
    }
    state.counters["allocs_per_op"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * kTrafficOps);
}
BENCHMARK(BM_TrafficLatency)
    ->Name("TrafficLatency")
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
    const PlainProcess plain(count, 0);
    const std::vector<std::string> queries = HostQueries(count);
    std::size_t i = 0;
    int found = 0;
    for (auto _ : state) found += plain.IsBanned(queries[i++ & (kStreamLength - 1)]);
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

struct ProcessorTime {
    double user = 0;
    double kernel = 0;
    static ProcessorTime Now() {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        const auto seconds = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
        };
        return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
    }
};

// The first load of a size in the run (into fresh memory, as the start-up gate's), then
// reloads (each into the memory the one before kept, as the reload thread's).
void BM_LoadSettings(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TheWorld();
    StoreDocument(count);
    filter::FilterSettings settings;
    // What the process holds before the first load, with the heap given back.
    malloc_trim(0);
    const std::size_t baseline = ResidentBytes();
    const ProcessorTime firstBefore = ProcessorTime::Now();
    const auto firstStart = std::chrono::steady_clock::now();
    if (!settings.LoadSettings()) state.SkipWithError("load failed");
    const double firstMs = Seconds(std::chrono::steady_clock::now() - firstStart) * 1e3;
    const ProcessorTime firstAfter = ProcessorTime::Now();
    const ProcessorTime before = ProcessorTime::Now();
    for (auto _ : state) {
        if (!settings.LoadSettings()) state.SkipWithError("load failed");
    }
    const ProcessorTime after = ProcessorTime::Now();
    const double user = after.user - before.user;
    const double kernel = after.kernel - before.kernel;
    const double lists = static_cast<double>(settings.ListHeapBytes());
    const double text = HostTextBytes(count);
    state.counters["kernel_share"] = kernel / (user + kernel);
    state.counters["first_load_ms"] = firstMs;
    state.counters["first_kernel_share"] =
        (firstAfter.kernel - firstBefore.kernel) /
        (firstAfter.kernel - firstBefore.kernel + firstAfter.user - firstBefore.user);
    state.counters["list_MB"] = lists / 1e6;
    state.counters["host_text_MB"] = text / 1e6;
    state.counters["list_over_text"] = lists / text;
    state.counters["kept_MB"] =
        (static_cast<double>(ResidentBytes()) - static_cast<double>(baseline)) / 1e6;
    settings.ReleaseSpareMemory();
    state.counters["kept_after_release_MB"] =
        (static_cast<double>(ResidentBytes()) - static_cast<double>(baseline)) / 1e6;
}
BENCHMARK(BM_LoadSettings)
    ->Name("LoadSettings")
    ->Unit(benchmark::kMillisecond)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(5);

// ---------------------------------------------------------------- the table of ratios

// The console report, then one table of every filter/reference pair of the run and of the
// headline's runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate;
            if (median && run.aggregate_name != "median") continue;
            const std::string name = run.run_name.str();
            if (!median && name.rfind("Traffic", 0) == 0) {
                headline_.push_back(name + "  " + HeadlineRow(run));
                continue;
            }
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
        if (!headline_.empty()) {
            std::printf("\nheadline runs (ns per operation, filter / reference = speed-up):\n");
            for (const std::string& row : headline_) std::printf("%s\n", row.c_str());
        }
    }

private:
    static std::string HeadlineRow(const Run& run) {
        const auto counter = [&run](const char* name) {
            const auto found = run.counters.find(name);
            return found == run.counters.end() ? -1.0 : static_cast<double>(found->second);
        };
        char row[256];
        if (counter("filter_ns") >= 0) {
            std::snprintf(row, sizeof row, "mixed %.1f / %.1f = %.2fx", counter("filter_ns"),
                          counter("reference_ns"), counter("speedup"));
        } else {
            std::snprintf(row, sizeof row,
                          "navigations %.1f / %.1f = %.2fx, sub-resources %.1f / %.1f = %.2fx, "
                          "p99/p50 %.2f",
                          counter("nav_ns"), counter("ref_nav_ns"),
                          counter("ref_nav_ns") / counter("nav_ns"), counter("sub_ns"),
                          counter("ref_sub_ns"), counter("ref_sub_ns") / counter("sub_ns"),
                          counter("p99_over_p50"));
        }
        return row;
    }

    std::map<std::string, double> times_;
    std::set<std::string> medians_;
    std::vector<std::string> order_;
    std::vector<std::string> headline_;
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
