/*
 * Asks libcurl for a URL's host and decides whether two spellings name the same host. CurlHost
 * gives libcurl's reading, and SameHost compares another reader's host with it. SameHost tries
 * equal text first, then the numeric IPv4 form through CurlIpv4Address, then both texts as IPv6
 * addresses. Nothing is kept between calls.
 */
#include "CurlUrlHost.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace testsupport {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

}  // namespace

std::optional<std::string> CurlHost(const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    // Flags 0 ask for no default or guessed scheme, so a text without a scheme is refused here.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    char* raw = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_HOST, &raw, 0) != CURLUE_OK) return std::nullopt;
    // curl_url_get hands over an allocated string. Owning it before the copy frees it even if
    // building the std::string throws.
    const std::unique_ptr<char, CurlTextDeleter> host(raw);
    std::string text(host.get());
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    return text;
}

bool SameHost(const std::string& ours, const std::string& theirs) {
    if (ours == theirs) return true;
    if (const auto dotted = CurlIpv4Address(ours)) return *dotted == theirs;
    if (ours.find(':') == std::string::npos) return false;
    in6_addr a{};
    in6_addr b{};
    return inet_pton(AF_INET6, ours.c_str(), &a) == 1 &&
           inet_pton(AF_INET6, theirs.c_str(), &b) == 1 && std::memcmp(&a, &b, sizeof a) == 0;
}

std::optional<std::string> CurlIpv4Address(const std::string& host) {
    std::vector<std::uint64_t> parts;
    std::size_t i = 0;
    for (;;) {
        if (i >= host.size() || host[i] < '0' || host[i] > '9') return std::nullopt;
        unsigned base = 10;
        // The prefix counts only when a hex digit follows. A bare "0x" falls to the octal branch,
        // where 'x' gets 99 and is refused.
        if (host[i] == '0' && i + 1 < host.size() && (host[i + 1] == 'x' || host[i + 1] == 'X') &&
            i + 2 < host.size() && std::isxdigit(static_cast<unsigned char>(host[i + 2]))) {
            base = 16;
            i += 2;
        } else if (host[i] == '0') {
            base = 8;
        }
        std::uint64_t value = 0;
        for (; i < host.size() && host[i] != '.'; ++i) {
            const int digit = std::isdigit(static_cast<unsigned char>(host[i]))
                                  ? host[i] - '0'
                                  : (std::isxdigit(static_cast<unsigned char>(host[i]))
                                         ? (host[i] | 0x20) - 'a' + 10
                                         : 99);
            if (digit >= static_cast<int>(base)) return std::nullopt;
            value = value * base + static_cast<std::uint64_t>(digit);
            // Checked after each digit, so value stays below 2^32 before the next multiplication
            // and cannot wrap 64 bits.
            if (value > 0xFFFFFFFFu) return std::nullopt;
        }
        parts.push_back(value);
        if (i == host.size()) break;
        // A fifth part is refused here. A trailing dot is refused by the digit check at the top of
        // the loop.
        if (parts.size() == 4) return std::nullopt;
        ++i;  // past '.'
    }
    // The last part fills what the others leave: 32, 24, 16 or 8 bits.
    const std::uint64_t lastLimit = 0xFFFFFFFFu >> (8 * (parts.size() - 1));
    for (std::size_t k = 0; k + 1 < parts.size(); ++k)
        if (parts[k] > 0xFF) return std::nullopt;
    if (parts.back() > lastLimit) return std::nullopt;
    std::uint64_t address = parts.back();
    // "1.2.3" gives 1 << 24, 2 << 16 and the last part 3, so 1.2.0.3.
    for (std::size_t k = 0; k + 1 < parts.size(); ++k) address |= parts[k] << (8 * (3 - k));
    char dotted[16];
    std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", static_cast<unsigned>(address >> 24),
                  static_cast<unsigned>((address >> 16) & 0xFF),
                  static_cast<unsigned>((address >> 8) & 0xFF),
                  static_cast<unsigned>(address & 0xFF));
    return std::string(dotted);
}

}  // namespace testsupport
