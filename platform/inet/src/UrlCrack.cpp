#include "platform/UrlCrack.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct KnownScheme {
    std::string_view name;  // lower case
    INTERNET_SCHEME number;
    bool opaque;  // cracks without an authority and names no host
};

constexpr KnownScheme kKnownSchemes[] = {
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

constexpr std::size_t kLongestKnownScheme = 10;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSchemeChar(char c) { return IsLetter(c) || IsDigit(c) || c == '+' || c == '-' || c == '.'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const KnownScheme* FindScheme(std::string_view name) {
    if (name.size() > kLongestKnownScheme) return nullptr;
    // Setting bit 5 lower-cases the letters and leaves digits, '+', '-' and '.' as they are.
    char lower[kLongestKnownScheme];
    for (std::size_t i = 0; i < name.size(); ++i) lower[i] = static_cast<char>(name[i] | 0x20);
    for (const KnownScheme& known : kKnownSchemes) {
        if (known.name.size() != name.size()) continue;
        std::size_t i = 0;
        while (i < name.size() && known.name[i] == lower[i]) ++i;
        if (i == name.size()) return &known;
    }
    return nullptr;
}

// A dotted IPv4 address as the last two pieces of an IPv6 literal: four decimal numbers
// up to 255 without leading zeros.
bool IsDottedQuad(std::string_view text) {
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        const std::size_t start = i;
        unsigned value = 0;
        while (i < text.size() && IsDigit(text[i]) && i - start < 3)
            value = value * 10 + static_cast<unsigned>(text[i++] - '0');
        const std::size_t digits = i - start;
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) return false;
        if (++parts == 4) return i == text.size();
        if (i == text.size() || text[i] != '.') return false;
        ++i;
    }
}

// The text between the brackets of an IPv6 host: eight pieces of one to four hex digits
// separated by ':', or fewer with one "::" standing for the missing ones; the last two may
// be written as a dotted IPv4 address. No zone id ("%25eth0"): the engine and libcurl read
// what follows the '%' differently, and a zone names nothing a filter could judge.
bool IsIpv6Literal(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    int pieces = 0;
    bool compressed = false;
    if (n >= 2 && text[0] == ':' && text[1] == ':') {
        compressed = true;
        i = 2;
    }
    while (i < n) {
        std::size_t end = i;
        while (end < n && text[end] != ':') ++end;
        const std::string_view piece = text.substr(i, end - i);
        if (piece.find('.') != std::string_view::npos) {
            if (end != n || !IsDottedQuad(piece)) return false;
            pieces += 2;
            break;
        }
        if (piece.empty() || piece.size() > 4) return false;
        for (char c : piece)
            if (HexValue(c) < 0) return false;
        ++pieces;
        if (end == n) break;
        if (end + 1 < n && text[end + 1] == ':') {
            if (compressed) return false;
            compressed = true;
            i = end + 2;
        } else {
            i = end + 1;
            if (i == n) return false;  // a single ':' at the end
        }
    }
    if (n > 0 && text[0] == ':' && !compressed) return false;
    return compressed ? pieces <= 7 : pieces == 8;
}

// Bytes that may not appear in a host, raw or escaped: '[' and ']' belong only around an
// IPv6 literal and '@' only after user info. A host holding one is read differently by
// the engine and by libcurl ("http://u@[::1%@evil.example]/" is "::1" to libcurl), and a
// host that two readers name differently is how a filter is bypassed.
bool IsHostSeparator(int c) { return c == '[' || c == ']' || c == '@'; }

// What each byte means inside an authority, so the scan is one table look-up per byte.
enum AuthorityClass : unsigned char { kPlain, kEnd, kAt, kColon, kPercent, kForbidden };

constexpr std::array<unsigned char, 256> MakeAuthorityClasses() {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c <= 0x20; ++c) classes[static_cast<std::size_t>(c)] = kForbidden;
    classes[0x7F] = kForbidden;
    for (unsigned char c : {'/', '?', '#', '\\'}) classes[c] = kEnd;
    classes['@'] = kAt;
    classes[':'] = kColon;
    classes['%'] = kPercent;
    return classes;
}
constexpr std::array<unsigned char, 256> kAuthorityClasses = MakeAuthorityClasses();

// Position of the first byte at or after i that is not kPlain, or n. Sixteen bytes at a
// time where the processor has SSE2 (every x86-64 does), else byte by byte.
std::size_t SkipPlain(const char* p, std::size_t i, std::size_t n) {
#if defined(__SSE2__)
    const __m128i blankOrControl = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i question = _mm_set1_epi8('?');
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i at = _mm_set1_epi8('@');
    const __m128i colon = _mm_set1_epi8(':');
    const __m128i percent = _mm_set1_epi8('%');
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // x <= 0x20 as unsigned bytes: the minimum of the two is x itself.
        __m128i special = _mm_cmpeq_epi8(_mm_min_epu8(x, blankOrControl), x);
        special = _mm_or_si128(special, _mm_cmpeq_epi8(x, del));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(x, slash));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(x, question));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(x, hash));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(x, backslash));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(x, at));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(x, colon));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(x, percent));
        const int mask = _mm_movemask_epi8(special);
        if (mask != 0)
            return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    }
#endif
    while (i < n && kAuthorityClasses[static_cast<unsigned char>(p[i])] == kPlain) ++i;
    return i;
}

// The byte of the %XX escape at position i, or -1 when none starts there.
int EscapeAt(std::string_view text, std::size_t i) {
    if (text[i] != '%' || i + 2 >= text.size()) return -1;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return -1;
    return high * 16 + low;
}

// Length of the decoded host; -1 when it would hold a NUL byte or a host separator.
long DecodedLength(std::string_view host) {
    long length = static_cast<long>(host.size());
    for (std::size_t at = host.find('%'); at != std::string_view::npos;
         at = host.find('%', at + 1)) {
        const int escaped = EscapeAt(host, at);
        if (escaped == 0 || IsHostSeparator(escaped)) return -1;
        if (escaped > 0) {
            length -= 2;
            at += 2;
        }
    }
    return length;
}

// Copies the host with its escapes decoded, a run of plain bytes at a time.
void Decode(std::string_view host, char* out) {
    std::size_t from = 0;
    for (std::size_t at = host.find('%'); at != std::string_view::npos;
         at = host.find('%', at + 1)) {
        const int escaped = EscapeAt(host, at);
        if (escaped < 0) continue;
        std::memcpy(out, host.data() + from, at - from);
        out += at - from;
        *out++ = static_cast<char>(escaped);
        at += 2;
        from = at + 1;
    }
    std::memcpy(out, host.data() + from, host.size() - from);
}

// The port after the host: nothing, or ':' and a number up to 65535 (leading zeros allowed).
bool IsPort(std::string_view rest) {
    if (rest.empty()) return true;
    if (rest.front() != ':') return false;
    unsigned value = 0;
    for (char c : rest.substr(1)) {
        if (!IsDigit(c)) return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 65535) return false;
    }
    return true;
}

// Splits "host[:port]" or "[v6][:port]"; colon is the first ':' of hostPort, if any.
bool SplitHostPort(std::string_view hostPort, std::size_t colon, std::string_view& host) {
    if (!hostPort.empty() && hostPort.front() == '[') {
        const std::size_t close = hostPort.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        host = hostPort.substr(1, close - 1);
        return IsIpv6Literal(host) && IsPort(hostPort.substr(close + 1));
    }
    host = hostPort.substr(0, colon);
    if (host.find_first_of("[]") != std::string_view::npos) return false;
    return colon == std::string_view::npos || IsPort(hostPort.substr(colon));
}

}  // namespace

BOOL InternetCrackUrlA(std::string_view url, DWORD flags, URL_COMPONENTSA* components) {
    if (components == nullptr) return 0;
    const std::size_t n = url.size();

    // Scheme.
    if (n == 0 || !IsLetter(url[0])) return 0;
    std::size_t i = 1;
    while (i < n && IsSchemeChar(url[i])) ++i;
    if (i == n || url[i] != ':' || i < 2) return 0;
    const KnownScheme* known = FindScheme(url.substr(0, i));
    const INTERNET_SCHEME scheme = known ? known->number : INTERNET_SCHEME_UNKNOWN;
    ++i;  // past ':'

    std::string_view host;
    bool escaped = false;
    if (!(known && known->opaque)) {
        if (n - i < 2 || url[i] != '/' || url[i + 1] != '/') return 0;
        i += 2;
        // Authority: one scan to its end. The host starts after the last '@'; its first
        // ':' and whether it holds a '%' are noted on the way.
        std::size_t hostStart = i;
        std::size_t colon = std::string_view::npos;
        for (;; ++i) {
            i = SkipPlain(url.data(), i, n);
            if (i == n) break;
            const unsigned char kind = kAuthorityClasses[static_cast<unsigned char>(url[i])];
            if (kind == kEnd) break;
            if (kind == kForbidden) return 0;
            if (kind == kAt) {
                hostStart = i + 1;
                colon = std::string_view::npos;
                escaped = false;
            } else if (kind == kColon) {
                if (colon == std::string_view::npos) colon = i;
            } else {
                escaped = true;
            }
        }
        if (colon != std::string_view::npos) colon -= hostStart;
        if (!SplitHostPort(url.substr(hostStart, i - hostStart), colon, host)) return 0;
        // Only a file URL may leave out the host ("file:///home/u/a.xml" is this machine).
        if (host.empty() && scheme != INTERNET_SCHEME_FILE) return 0;
    }

    const bool decode = escaped && (flags & ICU_DECODE) != 0;
    const long length = decode ? DecodedLength(host) : static_cast<long>(host.size());
    if (length < 0) return 0;
    if (components->lpszHostName != nullptr) {
        if (static_cast<unsigned long>(length) + 1 > components->dwHostNameLength) return 0;
        char* out = components->lpszHostName;
        if (decode)
            Decode(host, out);
        else if (!host.empty())  // an opaque scheme's host has no data at all
            std::memcpy(out, host.data(), host.size());
        out[length] = '\0';
        components->dwHostNameLength = static_cast<DWORD>(length);
    }
    components->nScheme = scheme;
    return 1;
}
