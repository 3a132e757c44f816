#include "platform/ConnectionCheck.h"

#include "platform/UrlCrack.h"

#include <curl/curl.h>

#include <array>
#include <memory>
#include <mutex>
#include <string>

namespace platform {
namespace {

bool IsIpv6Char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
           c == '.';
}

// A decoded host may hold what an address cannot carry ("%2F" gives '/'); such a host
// names no server, and must not change the address handed to libcurl.
bool IsUsableHost(std::string_view host, bool& ipv6) {
    ipv6 = host.find(':') != std::string_view::npos;
    for (char c : host) {
        const auto byte = static_cast<unsigned char>(c);
        if (ipv6 ? !IsIpv6Char(c) : (byte <= 0x20 || byte == 0x7F)) return false;
        if (!ipv6 && std::string_view("/?#@\\[]%:").find(c) != std::string_view::npos) return false;
    }
    return !host.empty();
}

// The port an address that cracked names: the digits after the host, if any. The
// cracker has already checked the authority's form (scheme "//" [user "@"] host [":" port]).
std::string_view PortOf(std::string_view url) {
    const std::size_t slashes = url.find("//");
    if (slashes == std::string_view::npos) return {};
    std::string_view authority = url.substr(slashes + 2);
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::size_t colon;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        colon = close == std::string_view::npos ? close : authority.find(':', close);
    } else {
        colon = authority.find(':');
    }
    return colon == std::string_view::npos ? std::string_view() : authority.substr(colon + 1);
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

}  // namespace

bool CheckConnection(std::string_view url, const ConnectionCheckLimits& limits) {
    std::array<char, kCrackHostBufferChars> hostBuffer;
    URL_COMPONENTSA parts;
    parts.lpszHostName = hostBuffer.data();
    parts.dwHostNameLength = static_cast<DWORD>(hostBuffer.size());
    if (!InternetCrackUrlA(url, ICU_DECODE, &parts)) return false;
    const std::string_view host(hostBuffer.data(), parts.dwHostNameLength);
    bool ipv6 = false;
    if (!IsUsableHost(host, ipv6)) return false;
    std::string port(PortOf(url));
    if (port.empty()) port = parts.nScheme == INTERNET_SCHEME_HTTPS ? "443" : "80";

    // Whatever the scheme, libcurl is asked for a plain TCP connection: an http address
    // with CONNECT_ONLY stops once the connection stands.
    std::string target = "http://";
    target.append(ipv6 ? "[" : "").append(host).append(ipv6 ? "]" : "");
    target.append(":").append(port).append("/");

    InitCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return false;
    CURL* h = curl.get();
    const long timeout = static_cast<long>(limits.timeout.count());
    bool ok = curl_easy_setopt(h, CURLOPT_URL, target.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L) == CURLE_OK;
    // Straight to the host: a proxy from the environment would answer for every site.
    ok = ok && curl_easy_setopt(h, CURLOPT_PROXY, "") == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeout) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeout) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L) == CURLE_OK;
    if (!ok) return false;
    // The connection is closed when the handle goes.
    return curl_easy_perform(h) == CURLE_OK;
}

}  // namespace platform

BOOL InternetCheckConnectionA(std::string_view url, DWORD /*flags*/, DWORD /*reserved*/) {
    return platform::CheckConnection(url) ? 1 : 0;
}
