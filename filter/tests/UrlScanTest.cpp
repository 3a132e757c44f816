// The one-pass URL scan against the URL parser and the system's upper-casing it stands in
// for: on the parser's own table of URLs and on generated ones, ParseUrl must give the same
// scheme and host, or the same failure, with the facts the same-site rule relies on.
#include "filter/HostHash.h"
#include "filter/UrlHost.h"
#include "UrlCrackCases.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct Expected {
    int scheme = -1;
    bool hostFits = false;
    std::string host;  // upper-cased
};

// What the parser and the upper-casing give, the way the filter used them before the scan.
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

// Empty when the scan agrees; else what differs. The NUL-terminated form reads `placed`
// when given (the same text, wherever the caller put it).
std::string Compare(const std::string& url, const char* placed = nullptr) {
    const Expected expected = ByParser(url);
    std::string wrong;
    const auto check = [&](const filter::HostBuffer& host, int scheme, const char* form) {
        if (scheme != expected.scheme) {
            wrong += std::string(form) + " scheme " + std::to_string(scheme) + " not " +
                     std::to_string(expected.scheme) + "; ";
            return;
        }
        if (scheme == -1) return;
        const std::string want = expected.hostFits ? expected.host : std::string();
        if (host.View() != want)
            wrong += std::string(form) + " host '" + std::string(host.View()) + "'; ";
        if (host.text[host.length] != '\0') wrong += std::string(form) + " no NUL; ";
        const filter::HostFacts facts = filter::HostFacts::Of(host.View());
        const filter::HostFacts& got = host.facts;
        if (got.ascii != facts.ascii || got.hasNul != facts.hasNul ||
            got.longerThanFour != facts.longerThanFour || got.dot != facts.dot ||
            got.hash != filter::HashHost(host.View()) || got.restHash != facts.restHash)
            wrong += std::string(form) + " facts; ";
    };
    filter::HostBuffer sized;
    check(sized, filter::ParseUrl(std::string_view(url), sized), "sized");
    // The NUL-terminated form sees the URL up to its first NUL.
    const std::string terminated = url.substr(0, url.find('\0'));
    if (terminated == url) {
        filter::HostBuffer host;
        check(host, filter::ParseUrl(placed ? placed : url.c_str(), host), "terminated");
    }
    filter::HostBuffer extracted;
    const bool ok = filter::ExtractHost(url, extracted);
    if (ok != (expected.scheme != -1 && expected.hostFits)) wrong += "ExtractHost; ";
    std::string kept = "KEPT";
    const bool keptOk = filter::ExtractHost(url, kept);
    if (keptOk != (expected.scheme != -1) || kept != (keptOk ? expected.host : "KEPT"))
        wrong += "ExtractHost(string); ";
    return wrong;
}

class UrlScanTableTest : public ::testing::TestWithParam<CrackCase> {};

TEST_P(UrlScanTableTest, AgreesWithTheParser) { EXPECT_EQ(Compare(GetParam().url), ""); }

INSTANTIATE_TEST_SUITE_P(CrackCases, UrlScanTableTest, ::testing::ValuesIn(CrackCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// URLs built from the pieces where a quick scan could go wrong: scheme spellings, user
// info, ports (empty, leading zeros, too large), escapes, brackets, blanks, non-ASCII
// letters, every end of an authority, and hosts right at the parser's length limit.
std::string RandomUrl(std::mt19937& random) {
    static const std::vector<std::string> schemes = {
        "http://", "https://",    "HTTP://",  "hTtPs://", "http:/",
        "http:",   "https:///",   "httpx://", "ftp://",   "file://",
        "ws://",   "javascript:", "http//",   "htt://",   "h"};
    static const std::vector<std::string> pieces = {"www",    "WWW",    "w",
                                                    "ex",     "ample",  ".",
                                                    ".",      "-",      "_",
                                                    "a",      "Z",      "9",
                                                    "é",      "ß",      "ı",
                                                    "\xff",   "%41",    "%2e",
                                                    "%00",    "%zz",    "%",
                                                    "@",      "u:p@",   ":",
                                                    ":80",    ":0080",  ":65535",
                                                    ":65536", ":99999", ":x",
                                                    "[",      "]",      "[::1]",
                                                    " ",      "\t",     "~",
                                                    "!",      "\x7f",   std::string(1, '\0')};
    static const std::vector<std::string> ends = {"", "/", "/p?q", "?x", "#f", "\\x", "/@b"};
    std::uniform_int_distribution<std::size_t> pick(0, 1 << 20);
    std::string url = schemes[pick(random) % schemes.size()];
    const std::size_t count = pick(random) % 9;
    for (std::size_t i = 0; i < count; ++i) url += pieces[pick(random) % pieces.size()];
    if (pick(random) % 16 == 0) {
        // Near the 260-character host limit.
        const std::size_t length = 250 + pick(random) % 20;
        url += std::string(length, pick(random) % 2 ? 'a' : 'W');
        if (pick(random) % 3 == 0) url += "@short.example";
    }
    url += ends[pick(random) % ends.size()];
    return url;
}

TEST(UrlScanTest, AgreesWithTheParserOnGeneratedUrls) {
    std::mt19937 random(20240611);
    int differing = 0;
    for (int i = 0; i < 60000 && differing < 10; ++i) {
        const std::string url = RandomUrl(random);
        const std::string wrong = Compare(url);
        if (!wrong.empty()) {
            ++differing;
            ADD_FAILURE() << "'" << url << "': " << wrong;
        }
    }
}

// Every host length against every short end of the URL: the scan reads the host in blocks
// of sixteen bytes, the last one ending with the URL, so each place a host may end relative
// to a block and to the URL's end is tried, and a byte the blocks leave to the rest of the
// pass at each place of the host.
TEST(UrlScanTest, HostsOfEveryLengthAndEveryPlaceOfItsEnd) {
    static const std::vector<std::string> ends = {
        "", "/", "?q", "#", "\\", ":8080", ":8080/x", ":99999", ":", "/a/path/longer/than/a/block"};
    static const std::vector<std::string> odd = {"_", "%41", "\xc3\xa9", "@", "~", " "};
    const std::string letters = "Ab-9.cD.e-F0g.H";
    int differing = 0;
    for (const char* scheme : {"http://", "HTTPS://"}) {
        for (std::size_t length = 1; length <= 70 && differing < 10; ++length) {
            std::string host;
            for (std::size_t i = 0; i < length; ++i) host += letters[i % letters.size()];
            std::vector<std::string> hosts = {host};
            for (std::size_t at = 0; at < length; at += 7)
                hosts.push_back(host.substr(0, at) + odd[at % odd.size()] + host.substr(at));
            for (const std::string& h : hosts) {
                for (const std::string& end : ends) {
                    const std::string url = scheme + h + end;
                    const std::string wrong = Compare(url);
                    if (!wrong.empty()) {
                        ++differing;
                        ADD_FAILURE() << "'" << url << "': " << wrong;
                    }
                }
            }
        }
    }
}

// A NUL-terminated URL is read in blocks only where a block stays within one page: URLs
// that end right before a page no process may read, at every distance from it, scan
// without a fault and agree with the parser.
TEST(UrlScanTest, TerminatedUrlsThatEndBeforeAnUnreadablePage) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* memory =
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    char* const first = static_cast<char*>(memory);
    ASSERT_EQ(mprotect(first + page, page, PROT_NONE), 0);
    int differing = 0;
    for (const std::string host : {"a.example", "www.an-example-host-name.example", "WWW.B.C"}) {
        for (const std::string end : {"", "/", "/p?q=1", ":8080"}) {
            const std::string url = "http://" + host + end;
            // The URL and its NUL end `gap` bytes before the unreadable page.
            for (std::size_t gap = 0; gap < 40 && differing < 10; ++gap) {
                char* const at = first + page - gap - url.size() - 1;
                std::memcpy(at, url.c_str(), url.size() + 1);
                const std::string wrong = Compare(url, at);
                if (!wrong.empty()) {
                    ++differing;
                    ADD_FAILURE() << "'" << url << "' " << gap << " bytes before: " << wrong;
                }
            }
        }
    }
    munmap(memory, 2 * page);
}

TEST(UrlScanTest, LimitsOfTheHost) {
    // 259 characters fit the parser's buffer with their NUL; 260 do not, unless user info
    // ends before the host.
    for (const std::string& url :
         {"http://" + std::string(259, 'a') + "/", "http://" + std::string(260, 'a') + "/",
          "http://" + std::string(300, 'a') + "@b.example/", "http://" + std::string(259, 'W'),
          "https://www." + std::string(250, 'b') + ".c:8080/", "http://" + std::string(259, 'a'),
          "http://" + std::string(260, 'a'), "http://" + std::string(244, 'a') + ".example",
          "http://" + std::string(245, 'a') + ".example"}) {
        EXPECT_EQ(Compare(url), "") << url.size();
    }
}

}  // namespace
