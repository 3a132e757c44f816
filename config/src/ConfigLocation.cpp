#include "config/ConfigLocation.h"

#include "platform/NamedEvent.h"
#include "platform/Registry.h"
#include "platform/UrlCrack.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace config {

bool ReadConfiguredLocation(std::string& location) {
    return static_cast<bool>(ConfiguredLocation(location));
}

namespace {

platform::Unexpected NoLocation() {
    return platform::Unexpected(platform::ErrorKind::NotFound,
                                "no settings document is configured");
}

// A hive whose file cannot be read as one: which file, which line.
platform::Unexpected DamagedHive(HKEY root, LSTATUS status) {
    if (status == ERROR_BADDB) {
        if (const auto damage = platform::FindRegistryDamage(root))
            return platform::Unexpected(platform::ErrorKind::Malformed,
                                        platform::DescribeRegistryDamage(*damage));
        return platform::Unexpected(platform::ErrorKind::Malformed, "the registry file is damaged");
    }
    return platform::Unexpected(platform::ErrorKind::Io, "a registry file cannot be read");
}

bool Unreadable(LSTATUS status) { return status == ERROR_BADDB || status == ERROR_CANTREAD; }

// ConfigKey under root, opened for reading its values; empty when the key is missing,
// the reason when the hive cannot be read.
platform::Result<UniqueHKey> OpenConfigKey(HKEY root) {
    UniqueHKey key;
    const LSTATUS opened = RegOpenKeyExA(root, ConfigKey, 0, KEY_QUERY_VALUE, key.put());
    if (opened == ERROR_SUCCESS) return platform::Result<UniqueHKey>(std::move(key));
    if (Unreadable(opened)) return DamagedHive(root, opened);
    return UniqueHKey();
}

// The "config" value of an open ConfigKey, read as every reader does: into 260 bytes.
bool ReadLocationValue(HKEY key, std::string& location) {
    std::array<BYTE, kLocationBufferBytes> buffer{};
    DWORD size = buffer.size();
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key, ConfigValueName, &type, buffer.data(), &size) != ERROR_SUCCESS) {
        return false;
    }
    // Whatever bytes the value holds are taken as text, up to the first NUL. A value
    // that fills the whole buffer without one is longer than a location may be.
    const auto* text = reinterpret_cast<const char*>(buffer.data());
    const std::size_t length = strnlen(text, size);
    if (length > kMaxLocationChars) return false;
    location.assign(text, length);
    return true;
}

bool ReadLock(HKEY key) {
    DWORD lock = 0;
    DWORD size = sizeof lock;
    DWORD type = REG_NONE;
    return RegQueryValueExA(key, LockConfigValueName, &type, reinterpret_cast<BYTE*>(&lock),
                            &size) == ERROR_SUCCESS &&
           type == REG_DWORD && lock != 0;
}

}  // namespace

platform::Result<void> UserLocation(std::string& location) {
    platform::Result<UniqueHKey> key = OpenConfigKey(HKEY_CURRENT_USER);
    if (!key) return platform::Unexpected(std::move(key).error());
    if (!*key || !ReadLocationValue(key->get(), location)) return NoLocation();
    return platform::Ok();
}

platform::Result<void> ConfiguredLocation(std::string& location, LocationSource* source) {
    // The machine's values first: a lock decides before the user's value is looked at,
    // and a machine store that cannot be read leaves the lock unknown, so nothing is used.
    platform::Result<UniqueHKey> machineKey = OpenConfigKey(HKEY_LOCAL_MACHINE);
    if (!machineKey) return platform::Unexpected(std::move(machineKey).error());
    std::string machine;
    const bool hasMachine = *machineKey && ReadLocationValue(machineKey->get(), machine);
    if (hasMachine && ReadLock(machineKey->get())) {
        location = std::move(machine);
        if (source != nullptr) *source = LocationSource::MachineLocked;
        return platform::Ok();
    }
    std::string user;
    platform::Result<void> own = UserLocation(user);
    if (own) {
        location = std::move(user);
        if (source != nullptr) *source = LocationSource::User;
        return platform::Ok();
    }
    if (own.error().Kind() != platform::ErrorKind::NotFound) return own;
    if (!hasMachine) return NoLocation();
    location = std::move(machine);
    if (source != nullptr) *source = LocationSource::Machine;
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

platform::Result<void> SignalReload() {
    if (auto signalled = platform::NamedEvent::Signal(ReloadEventName); !signalled) {
        return platform::Unexpected(std::move(signalled).error());
    }
    return platform::Ok();
}

}  // namespace config
