// The per-request and per-navigation costs of the filter's text pieces: cracking a URL,
// upper-casing a host, comparing hosts, and the whole lookup of a navigation's host in a
// sorted site list of 10^5 or 10^6 entries.
#include "platform/TextCase.h"
#include "platform/UrlCrack.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// 61 bytes, the shape of a typical resource request.
const std::string kUrl = "https://user@www.some-example-host.com:8443/path/file.html?q=1";
// %65 is an escaped "e", so ICU_DECODE has a sequence to decode inside the host itself, which kUrl
// does not have.
const std::string kEscapedUrl = "http://www.%65xample-host.com/images/banner-468x60.gif?id=77";

void CrackUrl(benchmark::State& state, const std::string& url) {
    char host[kCrackHostBufferChars];
    for (auto _ : state) {
        // Made anew for each call because dwHostNameLength goes in as the buffer's size and comes
        // back as the host's length; kept from the last call, it would understate the buffer.
        URL_COMPONENTSA components;
        components.lpszHostName = host;
        components.dwHostNameLength = kCrackHostBufferChars;
        benchmark::DoNotOptimize(InternetCrackUrlA(url, ICU_DECODE, &components));
        benchmark::DoNotOptimize(host);
    }
}
void BM_CrackUrl(benchmark::State& state) { CrackUrl(state, kUrl); }
void BM_CrackUrlWithEscape(benchmark::State& state) { CrackUrl(state, kEscapedUrl); }
BENCHMARK(BM_CrackUrl);
BENCHMARK(BM_CrackUrlWithEscape);

void UpperCaseInto(benchmark::State& state, const std::string& text) {
    std::string target;
    target.reserve(64);
    for (auto _ : state) {
        // Puts the original text back, since the previous pass left capitals in target. The 64
        // reserved bytes hold both hosts passed in (25 and 30 bytes), so this assignment does not
        // allocate inside the loop.
        target.assign(text);
        platform::UpperCaseInPlace(target);
        benchmark::DoNotOptimize(target.data());
    }
}
void BM_UpperCaseAsciiHost(benchmark::State& state) {
    UpperCaseInto(state, "www.some-example-host.com");
}
void BM_UpperCaseNonAsciiHost(benchmark::State& state) {
    UpperCaseInto(state,
                  "www.caf\xC3\xA9-\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.example");
}
void BM_UpperCaseCopy(benchmark::State& state) {
    const std::string text = "www.some-example-host.com";
    for (auto _ : state) benchmark::DoNotOptimize(platform::UpperCase(text));
}
BENCHMARK(BM_UpperCaseAsciiHost);
BENCHMARK(BM_UpperCaseNonAsciiHost);
BENCHMARK(BM_UpperCaseCopy);

void Compare(benchmark::State& state, const std::string& a, const std::string& b) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::CompareNoCase(a, b));
}
void BM_CompareEqualIgnoringCase(benchmark::State& state) {
    Compare(state, "www.some-example-host.com", "WWW.SOME-EXAMPLE-HOST.COM");
}
// Only the last letter differs, M against N, after 24 equal bytes.
void BM_CompareSameCaseDifferAtEnd(benchmark::State& state) {
    Compare(state, "WWW.SOME-EXAMPLE-HOST.COM", "WWW.SOME-EXAMPLE-HOST.CON");
}
void BM_CompareDifferEarly(benchmark::State& state) {
    Compare(state, "ADS.EXAMPLE.NET", "WWW.SOME-EXAMPLE-HOST.COM");
}
// The pair é and É (bytes C3 A9 and C3 89) comes ahead of the last letters, e against F, which
// differ even with case ignored.
void BM_CompareNonAscii(benchmark::State& state) {
    Compare(state, "www.caf\xC3\xA9.example", "WWW.CAF\xC3\x89.EXAMPLF");
}
BENCHMARK(BM_CompareEqualIgnoringCase);
BENCHMARK(BM_CompareSameCaseDifferAtEnd);
BENCHMARK(BM_CompareDifferEarly);
BENCHMARK(BM_CompareNonAscii);

// The fixed seed gives the same list for the same count in every run. Duplicates can occur and are
// kept, so the result has exactly count entries.
std::vector<std::string> MakeSortedHosts(std::size_t count) {
    std::mt19937 rng(5);
    const char* const tlds[] = {".COM", ".NET", ".ORG", ".DE", ".EXAMPLE"};
    std::vector<std::string> hosts;
    hosts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string host = (rng() % 3 == 0) ? "WWW." : "";
        // rng() % 10 adds 0 to 9, so a name has 6 to 15 letters.
        for (int n = 6 + static_cast<int>(rng() % 10); n > 0; --n)
            host += static_cast<char>('A' + rng() % 26);
        host += tlds[rng() % 5];
        hosts.push_back(std::move(host));
    }
    std::sort(hosts.begin(), hosts.end(), [](const std::string& l, const std::string& r) {
        return platform::CompareNoCase(l, r) < 0;
    });
    return hosts;
}

// One top-level navigation decision: crack the URL, upper-case its host (into a reused
// string, as the sink keeps its host), binary-search the sorted list.
void BM_NavigationDecision(benchmark::State& state) {
    const std::vector<std::string> hosts =
        MakeSortedHosts(static_cast<std::size_t>(state.range(0)));
    std::vector<std::string> urls;
    for (std::size_t i = 0; i < 64; ++i) {
        // The multiplier scatters the picks over the sorted list instead of taking its first 64
        // entries: with 100,000 hosts, i = 1 picks index 35761 and i = 2 picks 71522. An odd i
        // then gets an ending such as ".COMX", which MakeSortedHosts cannot produce.
        std::string host = hosts[(i * 2654435761u) % hosts.size()];
        if (i % 2) host += "X";  // half of them are not in the list
        // The list is in capitals; lowering the host leaves UpperCaseInPlace letters to change in
        // the timed loop.
        std::transform(host.begin(), host.end(), host.begin(),
                       [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
        urls.push_back("http://" + host + "/path/to/page.html?query=1");
    }
    // Must give the same order as the sort in MakeSortedHosts, or the binary search has no valid
    // result.
    const auto less = [](std::string_view l, std::string_view r) {
        return platform::CompareNoCase(l, r) < 0;
    };
    char buffer[kCrackHostBufferChars];
    std::string host;
    host.reserve(kCrackHostBufferChars);
    std::size_t i = 0;
    for (auto _ : state) {
        URL_COMPONENTSA components;
        components.lpszHostName = buffer;
        components.dwHostNameLength = kCrackHostBufferChars;
        // The mask cycles through the 64 URLs (i = 64 is index 0 again), so it has to change
        // together with their number, which must stay a power of two.
        InternetCrackUrlA(urls[i++ & 63], ICU_DECODE, &components);
        host.assign(buffer, components.dwHostNameLength);
        platform::UpperCaseInPlace(host);
        benchmark::DoNotOptimize(std::binary_search(hosts.begin(), hosts.end(), host, less));
    }
}
// Ten times the entries add only three or so halvings to the search, about 17 against 20.
BENCHMARK(BM_NavigationDecision)->Arg(100000)->Arg(1000000);

}  // namespace

BENCHMARK_MAIN();
