#include "filter/UrlHost.h"

#include "platform/TextCase.h"
#include "platform/UrlCrack.h"
#include "platform/Urlmon.h"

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

// Step 4 of the rule: drop `withW` up to and including its first '.', compare the rest.
bool RestEquals(std::string_view withW, std::size_t dot, std::string_view other) {
    if (dot == std::string_view::npos) return false;
    const std::string_view rest = withW.substr(dot + 1);
    return rest.size() == other.size() && std::memcmp(rest.data(), other.data(), rest.size()) == 0;
}

// Both arguments are NUL-terminated: a HostBuffer and a std::string.
bool HostsEqual(const char* a, const char* b) { return CoInternetCompareUrl(a, b, 1) == S_OK; }

}  // namespace

int GetUrlScheme(std::string_view url) {
    char buffer[kHostChars];
    URL_COMPONENTSW parts;
    parts.lpszHostName = buffer;
    parts.dwHostNameLength = static_cast<DWORD>(kHostChars);
    if (!InternetCrackUrlW(url, ICU_DECODE, &parts)) return -1;
    return parts.nScheme;
}

std::string UpperCaseHost(std::string_view text) { return platform::UpperCase(text); }

bool ExtractHost(std::string_view url, std::string& host) {
    char buffer[kHostChars];
    std::size_t length = 0;
    if (!CrackHost(url, buffer, length, nullptr)) return false;
    host = UpperCaseHost(std::string_view(buffer, length));
    return true;
}

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Upper-cases eight ASCII bytes at once: 0x20 comes off each byte in 'a'..'z'.
std::uint64_t UpperAscii8(std::uint64_t x) {
    const std::uint64_t atLeastA = x + kOnes * (0x80 - 'a');
    const std::uint64_t aboveZ = x + kOnes * (0x80 - 'z' - 1);
    return x - ((atLeastA & ~aboveZ & kHighBits) >> 2);
}

bool HasZeroByte(std::uint64_t x) { return ((x - kOnes) & ~x & kHighBits) != 0; }

bool UpperCaseInto(std::string_view raw, HostBuffer& host) {
    const std::size_t n = raw.size();
    const char* source = raw.data();
    std::uint64_t seen = 0;
    bool nul = false;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, source + i, 8);
        seen |= x;
        nul |= HasZeroByte(x);
        x = UpperAscii8(x);  // meaningless for non-ASCII words, which are redone below
        std::memcpy(host.text + i, &x, 8);
    }
    for (; i < n; ++i) {
        const char c = source[i];
        seen |= static_cast<unsigned char>(c);
        nul |= c == '\0';
        host.text[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
    }
    host.length = n;
    if (seen & kHighBits) {
        // Rare (most non-ASCII hosts travel in their ASCII form); the copy dies here.
        const std::string upper = platform::UpperCase(raw);
        if (upper.size() >= sizeof host.text) return false;
        std::memcpy(host.text, upper.data(), upper.size());
        host.length = upper.size();
        host.text[host.length] = '\0';
        host.facts = HostFacts::Of(host.View());
        return true;
    }
    host.text[n] = '\0';
    // ASCII: every byte is a character.
    host.facts.ascii = true;
    host.facts.hasNul = nul;
    host.facts.longerThanFour = n > 4;
    const void* dot = std::memchr(host.text, '.', n);
    host.facts.dot = dot ? static_cast<std::size_t>(static_cast<const char*>(dot) - host.text)
                         : std::string_view::npos;
    return true;
}

}  // namespace

bool ExtractHost(std::string_view url, HostBuffer& host) {
    char buffer[kHostChars];
    std::size_t length = 0;
    if (!CrackHost(url, buffer, length, nullptr)) return false;
    return UpperCaseInto(std::string_view(buffer, length), host);
}

int ParseUrl(std::string_view url, HostBuffer& host) {
    char buffer[kHostChars];
    std::size_t length = 0;
    int scheme = -1;
    if (!CrackHost(url, buffer, length, &scheme)) return -1;
    if (!UpperCaseInto(std::string_view(buffer, length), host)) {
        host.length = 0;
        host.text[0] = '\0';
    }
    return scheme;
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

bool IsSameSiteHost(const PageHost* pageHost, const HostBuffer& requestHost) {
    if (!pageHost) return false;  // an absent host is never the same, and counts as short
    const std::string_view h = requestHost.View();
    const std::string_view s = pageHost->Text();
    const HostFacts& hf = requestHost.facts;
    const HostFacts& sf = pageHost->Facts();
    // CoInternetCompareUrl compares the texts up to a NUL with CompareNoCase. Without a NUL
    // inside that is CompareNoCase on the whole hosts, and two ASCII texts of different
    // lengths are never equal under it.
    bool equal;
    if (hf.hasNul || sf.hasNul)
        equal = HostsEqual(requestHost.text, s.data());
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

bool IsSameSite(const std::optional<std::string>& pageHost, std::string_view url) {
    HostBuffer host;
    if (!ExtractHost(url, host)) return false;
    if (!pageHost) return false;
    const PageHost page = PageHost::From(*pageHost);
    return IsSameSiteHost(&page, host);
}

}  // namespace filter
