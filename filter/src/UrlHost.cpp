#include "filter/UrlHost.h"

#include "platform/TextCase.h"
#include "platform/UrlCrack.h"
#include "platform/Urlmon.h"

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

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Characters, not bytes: a host of five two-byte letters is five characters long.
std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

bool LongerThanFour(std::string_view host) {
    if (host.size() <= 4) return false;
    if (host.size() > 16) return true;  // at most four bytes a character
    return CharacterCount(host) > 4;
}

// Step 4 of the rule: drop `withW` up to and including its first '.', compare the rest.
bool RestEquals(std::string_view withW, std::string_view other) {
    const std::size_t dot = withW.find('.');
    if (dot == std::string_view::npos) return false;
    return withW.substr(dot + 1) == other;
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

bool UpperCaseInto(std::string_view raw, HostBuffer& host) {
    const std::size_t length = raw.size();
    const char* buffer = raw.data();
    if (IsAscii(raw)) {
        for (std::size_t i = 0; i < length; ++i) {
            const char c = buffer[i];
            host.text[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
        }
        host.length = length;
    } else {
        // Rare (most non-ASCII hosts travel in their ASCII form); the copy dies here.
        const std::string upper = platform::UpperCase(raw);
        if (upper.size() >= sizeof host.text) return false;
        std::memcpy(host.text, upper.data(), upper.size());
        host.length = upper.size();
    }
    host.text[host.length] = '\0';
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

bool IsSameSiteHost(const std::string* pageHost, const HostBuffer& requestHost) {
    const std::string_view h = requestHost.View();
    const std::string_view s = pageHost ? std::string_view(*pageHost) : std::string_view();
    if (pageHost && HostsEqual(requestHost.text, pageHost->c_str())) return true;
    if (!LongerThanFour(h) || !LongerThanFour(s)) return false;
    const bool hW = h.front() == 'W';
    const bool sW = s.front() == 'W';
    if (hW && !sW) return RestEquals(h, s);
    if (sW && !hW) return RestEquals(s, h);
    return false;
}

bool IsSameSite(const std::optional<std::string>& pageHost, std::string_view url) {
    HostBuffer host;
    if (!ExtractHost(url, host)) return false;
    return IsSameSiteHost(pageHost ? &*pageHost : nullptr, host);
}

}  // namespace filter
