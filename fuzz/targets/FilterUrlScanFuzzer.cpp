// The filter's one-pass URL scan against the URL parser and the system's upper-casing it
// stands in for: for any text, ParseUrl (of a known length, and NUL-terminated right before
// a page no process may read) gives the parser's scheme and upper-cased host, or its
// failure, with the facts the same-site rule and the lookups rely on; ExtractHost agrees.
#include "FuzzSupport.h"
#include "filter/HostHash.h"
#include "filter/UrlHost.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

using palisar::fuzz::AsText;

struct Expected {
    int scheme = -1;
    bool hostFits = false;
    std::string host;
};

Expected ByParser(std::string_view url) {
    Expected expected;
    char buffer[filter::kHostChars];
    URL_COMPONENTSW parts;
    parts.lpszHostName = buffer;
    parts.dwHostNameLength = static_cast<DWORD>(filter::kHostChars);
    if (!InternetCrackUrlW(url, ICU_DECODE, &parts)) return expected;
    expected.scheme = parts.nScheme;
    expected.host = filter::UpperCaseHost(std::string_view(buffer, parts.dwHostNameLength));
    expected.hostFits = expected.host.size() < sizeof(filter::HostBuffer::text);
    return expected;
}

void Check(const filter::HostBuffer& host, int scheme, const Expected& expected, const char* form) {
    FUZZ_CHECK(scheme == expected.scheme, std::string(form) + " scheme");
    if (scheme == -1) return;
    const std::string want = expected.hostFits ? expected.host : std::string();
    FUZZ_CHECK(host.View() == want,
               std::string(form) + " host '" + std::string(host.View()) + "', not '" + want + "'");
    FUZZ_CHECK(host.text[host.length] == '\0', form);
    const filter::HostFacts facts = filter::HostFacts::Of(host.View());
    const filter::HostFacts& got = host.facts;
    FUZZ_CHECK(got.ascii == facts.ascii && got.hasNul == facts.hasNul &&
                   got.longerThanFour == facts.longerThanFour && got.dot == facts.dot &&
                   got.hash == filter::HashHost(host.View()) && got.restHash == facts.restHash,
               std::string(form) + " facts");
}

// Room for a URL of any size the fuzzer gives, ending right before an unreadable page.
char* EndOfReadable(std::size_t bytes) {
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    static std::size_t size = 0;
    static char* memory = nullptr;
    const std::size_t need = (bytes + page - 1) / page * page + page;
    if (need > size) {
        if (memory) munmap(memory, size);
        void* mapped =
            mmap(nullptr, need, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        FUZZ_CHECK(mapped != MAP_FAILED, "mmap");
        memory = static_cast<char*>(mapped);
        size = need;
        FUZZ_CHECK(mprotect(memory + size - page, page, PROT_NONE) == 0, "mprotect");
    }
    return memory + size - page - bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url(AsText(data, size));
    const Expected expected = ByParser(url);
    filter::HostBuffer sized;
    Check(sized, filter::ParseUrl(std::string_view(url), sized), expected, "sized");

    const std::string terminated = url.substr(0, url.find('\0'));
    char* placed = EndOfReadable(terminated.size() + 1);
    std::memcpy(placed, terminated.c_str(), terminated.size() + 1);
    filter::HostBuffer host;
    Check(host, filter::ParseUrl(placed, host), ByParser(terminated), "terminated");

    filter::HostBuffer extracted;
    FUZZ_CHECK(filter::ExtractHost(url, extracted) == (expected.scheme != -1 && expected.hostFits),
               "ExtractHost");
    std::string kept = "KEPT";
    const bool keptOk = filter::ExtractHost(url, kept);
    FUZZ_CHECK(keptOk == (expected.scheme != -1), "ExtractHost(string)");
    FUZZ_CHECK(kept == (keptOk ? expected.host : "KEPT"), "ExtractHost(string) host");
    return 0;
}
