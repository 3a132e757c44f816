// The URL cracker against its documented rules (platform/UrlCrack.h), written here a second
// time the plain way, and against libcurl: wherever both accept an http or https URL they
// name the same host.
#include "CurlUrlHost.h"
#include "FuzzSupport.h"
#include "platform/UrlCrack.h"

#include <arpa/inet.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using palisar::fuzz::AsText;
using testsupport::CurlHost;
using testsupport::SameHost;

struct Cracked {
    INTERNET_SCHEME scheme;
    std::string host;
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int Hex(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<INTERNET_SCHEME> KnownScheme(const std::string& lower, bool& opaque) {
    struct Known {
        const char* name;
        INTERNET_SCHEME number;
        bool opaque;
    };
    static const Known kKnown[] = {
        {"http", INTERNET_SCHEME_HTTP, false},
        {"https", INTERNET_SCHEME_HTTPS, false},
        {"file", INTERNET_SCHEME_FILE, false},
        {"ftp", INTERNET_SCHEME_FTP, false},
        {"gopher", INTERNET_SCHEME_GOPHER, false},
        {"news", INTERNET_SCHEME_NEWS, true},
        {"mailto", INTERNET_SCHEME_MAILTO, true},
        {"socks", INTERNET_SCHEME_SOCKS, false},
        {"javascript", INTERNET_SCHEME_JAVASCRIPT, true},
        {"vbscript", INTERNET_SCHEME_VBSCRIPT, true},
        {"res", INTERNET_SCHEME_RES, false},
    };
    for (const Known& known : kKnown) {
        if (lower == known.name) {
            opaque = known.opaque;
            return known.number;
        }
    }
    opaque = false;
    return std::nullopt;
}

// The rules as the header states them, one after the other.
std::optional<Cracked> Reference(std::string_view url, bool decode) {
    if (url.empty() || !IsLetter(url[0])) return std::nullopt;
    std::size_t i = 1;
    while (i < url.size() &&
           (IsLetter(url[i]) || IsDigit(url[i]) || url[i] == '+' || url[i] == '-' || url[i] == '.'))
        ++i;
    if (i == url.size() || url[i] != ':' || i < 2) return std::nullopt;
    std::string lower;
    for (char c : url.substr(0, i)) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    bool opaque = false;
    const auto known = KnownScheme(lower, opaque);
    const INTERNET_SCHEME scheme = known ? *known : INTERNET_SCHEME_UNKNOWN;
    if (opaque) return Cracked{scheme, ""};
    std::string_view rest = url.substr(i + 1);
    if (rest.substr(0, 2) != "//") return std::nullopt;
    rest.remove_prefix(2);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
    for (char c : authority)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return std::nullopt;
    const std::size_t at = authority.rfind('@');
    const std::string_view hostPort =
        at == std::string_view::npos ? authority : authority.substr(at + 1);
    std::string_view host;
    std::string_view port;
    if (!hostPort.empty() && hostPort.front() == '[') {
        const std::size_t close = hostPort.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = hostPort.substr(1, close - 1);
        in6_addr address{};
        if (inet_pton(AF_INET6, std::string(host).c_str(), &address) != 1) return std::nullopt;
        port = hostPort.substr(close + 1);
    } else {
        const std::size_t colon = hostPort.find(':');
        host = hostPort.substr(0, colon);
        port = colon == std::string_view::npos ? std::string_view() : hostPort.substr(colon);
        if (host.find_first_of("[]") != std::string_view::npos) return std::nullopt;
    }
    if (!port.empty()) {
        if (port.front() != ':') return std::nullopt;
        unsigned long value = 0;
        for (char c : port.substr(1)) {
            if (!IsDigit(c)) return std::nullopt;
            value = value * 10 + static_cast<unsigned long>(c - '0');
            if (value > 65535) return std::nullopt;
        }
    }
    if (host.empty() && scheme != INTERNET_SCHEME_FILE) return std::nullopt;
    std::string out;
    for (std::size_t k = 0; k < host.size(); ++k) {
        if (decode && host[k] == '%' && k + 2 < host.size() && Hex(host[k + 1]) >= 0 &&
            Hex(host[k + 2]) >= 0) {
            out += static_cast<char>(Hex(host[k + 1]) * 16 + Hex(host[k + 2]));
            k += 2;
        } else {
            out += host[k];
        }
    }
    if (decode && out.find_first_of(std::string("[]@\0", 4)) != std::string::npos)
        return std::nullopt;
    return Cracked{scheme, out};
}

std::optional<Cracked> Ours(std::string_view url, DWORD flags,
                            DWORD buffer = kCrackHostBufferChars) {
    // One more byte than offered, to see that nothing is written past the end.
    std::vector<char> space(buffer + std::size_t{1}, '#');
    char* host = space.data();
    URL_COMPONENTSA components;
    components.lpszHostName = host;
    components.dwHostNameLength = buffer;
    if (!InternetCrackUrlA(url, flags, &components)) {
        FUZZ_CHECK(components.dwHostNameLength == buffer && host[0] == '#',
                   "a failed crack changed its output");
        return std::nullopt;
    }
    FUZZ_CHECK(components.dwHostNameLength < buffer && host[components.dwHostNameLength] == '\0',
               "the host and its NUL do not fit where they were put");
    FUZZ_CHECK(space.back() == '#', "written past the buffer");
    return Cracked{components.nScheme, std::string(host, components.dwHostNameLength)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view url = AsText(data, size);
    for (DWORD flags : {DWORD{0}, ICU_DECODE}) {
        const auto expected = Reference(url, flags == ICU_DECODE);
        // A buffer that holds any host of this text.
        const auto wide = Ours(url, flags, static_cast<DWORD>(url.size() + 1));
        FUZZ_CHECK(expected.has_value() == wide.has_value(),
                   std::string("the rules say ") + (expected ? "cracks" : "does not crack") + ": " +
                       std::string(url));
        if (!expected) continue;
        FUZZ_CHECK(
            wide->scheme == expected->scheme && wide->host == expected->host,
            "another scheme or host than the rules give: " + wide->host + " / " + expected->host);
        // The system's buffer: the host must fit with its NUL, exactly.
        const auto fitted = Ours(url, flags);
        FUZZ_CHECK(fitted.has_value() == (expected->host.size() + 1 <= kCrackHostBufferChars),
                   "the buffer rule");
        // The scheme alone needs no buffer.
        URL_COMPONENTSA schemeOnly;
        FUZZ_CHECK(
            InternetCrackUrlA(url, flags, &schemeOnly) && schemeOnly.nScheme == expected->scheme,
            "the scheme without a host buffer");
    }
    // libcurl names the same host wherever both accept an http or https URL. The one known
    // difference: a '\\' in the authority ends the host for the browser (and the cracker),
    // libcurl reads it as user info. Numeric IPv4 hosts, which the cracker keeps as written,
    // compare as the dotted address libcurl writes ("0xa" as "0.0.0.10", SameHost).
    const auto ours = Ours(url, ICU_DECODE);
    if (!ours || (ours->scheme != INTERNET_SCHEME_HTTP && ours->scheme != INTERNET_SCHEME_HTTPS) ||
        url.find('\\') != std::string_view::npos || url.find('\0') != std::string_view::npos)
        return 0;
    const auto theirs = CurlHost(std::string(url));
    if (theirs)
        FUZZ_CHECK(SameHost(ours->host, *theirs),
                   "libcurl names another host: " + *theirs + " for " + ours->host);
    return 0;
}
