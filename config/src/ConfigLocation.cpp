#include "config/ConfigLocation.h"

#include "platform/NamedEvent.h"
#include "platform/Registry.h"
#include "platform/UrlCrack.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace config {

bool ReadConfiguredLocation(std::string& location) {
    return static_cast<bool>(ConfiguredLocation(location));
}

platform::Result<void> ConfiguredLocation(std::string& location) {
    const platform::Unexpected none(platform::ErrorKind::NotFound,
                                    "no settings document is configured");
    UniqueHKey key;
    if (const LSTATUS opened =
            RegOpenKeyExA(HKEY_CURRENT_USER, ConfigKey, 0, KEY_QUERY_VALUE, key.put());
        opened != ERROR_SUCCESS) {
        if (opened != ERROR_BADDB) return none;
        const auto damage = platform::FindRegistryDamage(HKEY_CURRENT_USER);
        return platform::Unexpected(
            platform::ErrorKind::Malformed,
            damage ? platform::DescribeRegistryDamage(*damage) : "the registry file is damaged");
    }
    std::array<BYTE, kLocationBufferBytes> buffer{};
    DWORD size = buffer.size();
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key.get(), ConfigValueName, &type, buffer.data(), &size) !=
        ERROR_SUCCESS) {
        return none;
    }
    // Whatever bytes the value holds are taken as text, up to the first NUL. A value
    // that fills the whole buffer without one is longer than a location may be.
    const auto* text = reinterpret_cast<const char*>(buffer.data());
    const std::size_t length = strnlen(text, size);
    if (length > kMaxLocationChars) return none;
    location.assign(text, length);
    return platform::Ok();
}

void NormalizeLocation(std::string& location) {
    if (location.empty()) return;
    std::array<char, kCrackHostBufferChars> host{};
    URL_COMPONENTSA parts;
    parts.lpszHostName = host.data();
    parts.dwHostNameLength = host.size();
    if (!InternetCrackUrlA(location, ICU_DECODE, &parts)) return;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return;
    // The slash is added only while the location still fits its 259 characters; past that
    // the original overran its buffer, here the location is left as it is.
    if (location.back() != '/' && location.size() < kMaxLocationChars) location.push_back('/');
}

namespace {

bool CracksAsUrl(std::string_view location) {
    std::array<char, kCrackHostBufferChars> host{};
    URL_COMPONENTSA parts;
    parts.lpszHostName = host.data();
    parts.dwHostNameLength = host.size();
    return InternetCrackUrlA(std::string(location), 0, &parts);
}

bool EqualAsciiNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// A URL as scheme, user part, host and the rest (port, path, query, fragment), as written.
struct UrlParts {
    std::string_view scheme, user, host, rest;
};

UrlParts SplitUrl(std::string_view url) {
    UrlParts parts;
    const std::size_t colon = url.find(':');
    parts.scheme = url.substr(0, colon);
    std::string_view after = url.substr(colon + 1);
    if (after.substr(0, 2) != "//") {
        parts.rest = after;
        return parts;
    }
    after.remove_prefix(2);
    std::string_view authority = after.substr(0, after.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        parts.user = authority.substr(0, at + 1);
        authority.remove_prefix(at + 1);
    }
    // A port follows the last colon that is not inside an IPv6 literal; it compares exactly
    // with the rest.
    std::size_t hostLength = authority.size();
    const std::size_t bracket = authority.rfind(']');
    const std::size_t portColon = authority.rfind(':');
    if (portColon != std::string_view::npos &&
        (bracket == std::string_view::npos || portColon > bracket)) {
        hostLength = portColon;
    }
    parts.host = authority.substr(0, hostLength);
    parts.rest = url.substr(static_cast<std::size_t>(parts.host.data() - url.data()) + hostLength);
    return parts;
}

}  // namespace

bool SameLocation(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (!CracksAsUrl(a) || !CracksAsUrl(b)) return false;
    const UrlParts x = SplitUrl(a);
    const UrlParts y = SplitUrl(b);
    return EqualAsciiNoCase(x.scheme, y.scheme) && x.user == y.user &&
           EqualAsciiNoCase(x.host, y.host) && x.rest == y.rest;
}

void SignalReload() {
    if (auto event = platform::NamedEvent::OpenForSetting(ReloadEventName)) event->Set();
}

}  // namespace config
