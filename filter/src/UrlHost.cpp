#include "filter/UrlHost.h"

#include "filter/HostHash.h"
#include "platform/TextCase.h"
#include "platform/Urlmon.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace filter {
namespace {

// Parses into a buffer of the parser's size; the host lands in `buffer`.
bool CrackHost(std::string_view url, char (&buffer)[kHostChars], std::size_t& length, int* scheme) {
    URL_COMPONENTSW parts;
    parts.lpszHostName = buffer;
    parts.dwHostNameLength = static_cast<DWORD>(kHostChars);
    if (!InternetCrackUrlW(url, ICU_DECODE, &parts)) return false;
    length = parts.dwHostNameLength;
    if (scheme) *scheme = parts.nScheme;
    return true;
}

// The rule's 'W' case: drop `withW` up to and including its first '.', compare the rest
// with the other host exactly.
bool RestEquals(std::string_view withW, std::size_t dot, std::string_view other) {
    if (dot == std::string_view::npos) return false;
    const std::string_view rest = withW.substr(dot + 1);
    return rest.size() == other.size() && std::memcmp(rest.data(), other.data(), rest.size()) == 0;
}

// Both arguments are NUL-terminated.
bool HostsEqual(const char* a, const char* b) { return CoInternetCompareUrl(a, b, 1) == S_OK; }

void FinishFacts(std::string_view host, HostFacts& facts) {
    facts.hash = HashHost(host);
    facts.restHash = facts.dot == std::string_view::npos ? 0 : HashHost(host.substr(facts.dot + 1));
}

// Upper-cases a host the parser gave into the buffer, with its facts; false when the
// capitals do not fit.
bool UpperCaseInto(std::string_view raw, HostBuffer& host) {
    const std::size_t n = raw.size();
    bool ascii = true;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = raw[i];
        ascii &= static_cast<unsigned char>(c) < 0x80;
        host.text[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
    }
    host.length = n;
    if (!ascii) {
        // Rare (most non-ASCII hosts travel in their ASCII form); the copy dies here.
        const std::string upper = platform::UpperCase(raw);
        if (upper.size() >= sizeof host.text) return false;
        std::memcpy(host.text, upper.data(), upper.size());
        host.length = upper.size();
    }
    host.text[host.length] = '\0';
    host.facts = HostFacts::Of(host.View());
    return true;
}

// The parser's way, for every URL the quick pass leaves to it. `hostOk` is false when the
// URL parsed but its host could not be upper-cased into the buffer.
int ParseByCracker(std::string_view url, HostBuffer& host, bool& hostOk) {
    char buffer[kHostChars];
    std::size_t length = 0;
    int scheme = -1;
    hostOk = false;
    if (!CrackHost(url, buffer, length, &scheme)) return -1;
    hostOk = UpperCaseInto(std::string_view(buffer, length), host);
    return scheme;
}

// What a byte of an authority means to the quick pass. Host bytes are the printable ASCII
// bytes the parser copies as they stand; anything it treats otherwise (user info, escapes,
// IPv6 brackets, blanks and controls, non-ASCII bytes, NUL) hands the URL to the parser.
enum QuickClass : unsigned char { kHostByte, kLower, kDot, kEnd, kColon, kOther };

constexpr std::array<unsigned char, 256> MakeQuickClasses() {
    std::array<unsigned char, 256> classes{};
    for (auto& c : classes) c = kOther;
    for (int c = 0x21; c < 0x7F; ++c) classes[static_cast<std::size_t>(c)] = kHostByte;
    for (int c = 'a'; c <= 'z'; ++c) classes[static_cast<std::size_t>(c)] = kLower;
    classes['.'] = kDot;
    for (unsigned char c : {'/', '?', '#', '\\'}) classes[c] = kEnd;
    classes[':'] = kColon;
    for (unsigned char c : {'@', '%', '[', ']'}) classes[c] = kOther;
    return classes;
}
constexpr std::array<unsigned char, 256> kQuickClasses = MakeQuickClasses();

// A URL as a string_view: its end is its size, and a NUL inside is a byte like others.
struct SizedUrl {
    std::string_view url;
    unsigned char At(std::size_t i) const {
        return i < url.size() ? static_cast<unsigned char>(url[i]) : 0;
    }
    bool AtEnd(std::size_t i) const { return i >= url.size(); }
    std::string_view Whole() const { return url; }
};

// A NUL-terminated URL: its end is its NUL, found by reading no further than needed.
struct TerminatedUrl {
    const char* url;
    unsigned char At(std::size_t i) const { return static_cast<unsigned char>(url[i]); }
    bool AtEnd(std::size_t i) const { return url[i] == '\0'; }
    std::string_view Whole() const { return url; }
};

bool IsLetterPair(unsigned char c, char lower) { return (c | 0x20) == lower; }

// The quick pass. Returns the scheme, or -1 when the URL certainly does not parse, or -2
// when the parser must decide. On success the host is in `host` with its facts.
template <class Url>
int QuickParse(const Url& url, HostBuffer& host) {
    // "http://" or "https://", any letter case.
    if (!IsLetterPair(url.At(0), 'h') || !IsLetterPair(url.At(1), 't') ||
        !IsLetterPair(url.At(2), 't') || !IsLetterPair(url.At(3), 'p'))
        return -2;
    std::size_t i = 4;
    int scheme = INTERNET_SCHEME_HTTP;
    if (IsLetterPair(url.At(i), 's')) {
        scheme = INTERNET_SCHEME_HTTPS;
        ++i;
    }
    if (url.At(i) != ':' || url.At(i + 1) != '/' || url.At(i + 2) != '/') return -2;
    i += 3;

    // The host, straight into the buffer: capitals, the first '.', the hash a word at a time.
    char* out = host.text;
    std::size_t n = 0;
    std::size_t dot = std::string_view::npos;
    HostHasher hasher;
    for (;; ++i) {
        if (url.AtEnd(i)) break;
        const unsigned char c = url.At(i);
        const unsigned char kind = kQuickClasses[c];
        if (kind == kHostByte) {
            out[n++] = static_cast<char>(c);
        } else if (kind == kLower) {
            out[n++] = static_cast<char>(c - 0x20);
        } else if (kind == kDot) {
            if (dot == std::string_view::npos) dot = n;
            out[n++] = '.';
        } else if (kind == kEnd || kind == kColon) {
            break;
        } else {
            return -2;
        }
        // A host too long for the parser's buffer fails there, unless user info follows:
        // the parser decides.
        if (n >= kHostChars) return -2;
        if ((n & 7) == 0) {
            std::uint64_t word;
            std::memcpy(&word, out + n - 8, 8);
            hasher.Word(word);
        }
    }
    if (n == 0) return -2;
    if (!url.AtEnd(i) && url.At(i) == ':') {
        // The port: digits up to 65535 until the authority ends.
        unsigned port = 0;
        for (++i; !url.AtEnd(i); ++i) {
            const unsigned char c = url.At(i);
            if (c >= '0' && c <= '9') {
                port = port * 10 + (c - '0');
                if (port > 65535) port = 65536;  // stays too large
            } else if (kQuickClasses[c] == kEnd) {
                break;
            } else {
                return -2;  // user info after all, or something the parser refuses
            }
        }
        if (port > 65535) return -1;
    }
    if (n & 7) {
        std::uint64_t word = 0;
        std::memcpy(&word, out + (n & ~std::size_t{7}), n & 7);
        hasher.Word(word);
    }
    out[n] = '\0';
    host.length = n;
    HostFacts& facts = host.facts;
    facts.ascii = true;
    facts.hasNul = false;
    facts.longerThanFour = n > 4;
    facts.dot = dot;
    facts.hash = hasher.Finish(n);
    // The rest after the first '.' is only ever compared when the host begins with 'W'.
    facts.restHash = dot != std::string_view::npos && out[0] == 'W'
                         ? HashHost(std::string_view(out + dot + 1, n - dot - 1))
                         : 0;
    return scheme;
}

template <class Url>
int Parse(const Url& url, HostBuffer& host, bool& hostOk) {
    const int quick = QuickParse(url, host);
    if (quick != -2) {
        hostOk = quick != -1;
        return quick;
    }
    return ParseByCracker(url.Whole(), host, hostOk);
}

int ParseInto(int scheme, bool hostOk, HostBuffer& host) {
    if (scheme != -1 && !hostOk) {
        host.length = 0;
        host.text[0] = '\0';
        host.facts = HostFacts::Of({});
    }
    return scheme;
}

}  // namespace

int GetUrlScheme(std::string_view url) {
    HostBuffer host;
    return ParseUrl(url, host);
}

std::string UpperCaseHost(std::string_view text) { return platform::UpperCase(text); }

bool ExtractHost(std::string_view url, std::string& host) {
    HostBuffer buffer;
    bool hostOk = false;
    if (Parse(SizedUrl{url}, buffer, hostOk) == -1) return false;
    if (hostOk) {
        host.assign(buffer.View());
        return true;
    }
    // Upper-casing only fails for the buffer; a kept host has no such limit.
    char raw[kHostChars];
    std::size_t length = 0;
    if (!CrackHost(url, raw, length, nullptr)) return false;
    host = UpperCaseHost(std::string_view(raw, length));
    return true;
}

bool ExtractHost(std::string_view url, HostBuffer& host) {
    bool hostOk = false;
    return Parse(SizedUrl{url}, host, hostOk) != -1 && hostOk;
}

int ParseUrl(std::string_view url, HostBuffer& host) {
    bool hostOk = false;
    const int scheme = Parse(SizedUrl{url}, host, hostOk);
    return ParseInto(scheme, hostOk, host);
}

int ParseUrl(const char* url, HostBuffer& host) {
    bool hostOk = false;
    const int scheme = Parse(TerminatedUrl{url}, host, hostOk);
    return ParseInto(scheme, hostOk, host);
}

HostFacts HostFacts::Of(std::string_view host) {
    HostFacts facts;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < host.size(); ++i) {
        const auto c = static_cast<unsigned char>(host[i]);
        if (c >= 0x80) facts.ascii = false;
        if (c == 0) facts.hasNul = true;
        if (c == '.' && facts.dot == std::string_view::npos) facts.dot = i;
        if ((c & 0xC0) != 0x80) ++characters;  // continuation bytes do not count
    }
    facts.longerThanFour = characters > 4;
    FinishFacts(host, facts);
    return facts;
}

PageHost PageHost::From(std::string text) {
    PageHost host;
    host.facts_ = HostFacts::Of(text);
    host.text_ = std::move(text);
    host.present_ = true;
    return host;
}

void PageHost::Assign(const HostBuffer& host) {
    text_.assign(host.View());  // reuses the string's storage
    facts_ = host.facts;
    present_ = true;
}

bool IsSameSiteText(std::string_view s, const HostFacts& sf, std::string_view h,
                    const HostFacts& hf) {
    // CoInternetCompareUrl compares the texts up to a NUL with CompareNoCase. Without a NUL
    // inside that is CompareNoCase on the whole hosts, and two ASCII texts of different
    // lengths are never equal under it.
    bool equal;
    if (hf.hasNul || sf.hasNul)
        equal = HostsEqual(h.data(), s.data());
    else if (hf.ascii && sf.ascii && h.size() != s.size())
        equal = false;
    else
        equal = platform::EqualNoCase(h, s);
    if (equal) return true;
    if (!hf.longerThanFour || !sf.longerThanFour) return false;
    const bool hW = h.front() == 'W';
    const bool sW = s.front() == 'W';
    if (hW && !sW) return RestEquals(h, hf.dot, s);
    if (sW && !hW) return RestEquals(s, sf.dot, h);
    return false;
}

bool IsSameSiteHost(const PageHost* pageHost, const HostBuffer& requestHost) {
    if (!pageHost) return false;  // an absent host is never the same, and counts as short
    return IsSameSiteText(pageHost->Text(), pageHost->Facts(), requestHost.View(),
                          requestHost.facts);
}

bool IsSameSite(const std::optional<std::string>& pageHost, std::string_view url) {
    HostBuffer host;
    if (!ExtractHost(url, host)) return false;
    if (!pageHost) return false;
    const PageHost page = PageHost::From(*pageHost);
    return IsSameSiteHost(&page, host);
}

}  // namespace filter
