#include "config/ConfigLocation.h"

#include "platform/NamedEvent.h"
#include "platform/Registry.h"
#include "platform/UrlCrack.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace config {

bool ReadConfiguredLocation(std::string& location) {
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, ConfigKey, 0, KEY_QUERY_VALUE, key.put()) !=
        ERROR_SUCCESS) {
        return false;
    }
    std::array<BYTE, kLocationBufferBytes> buffer{};
    DWORD size = buffer.size();
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key.get(), ConfigValueName, &type, buffer.data(), &size) !=
        ERROR_SUCCESS) {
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

void SignalReload() {
    if (auto event = platform::NamedEvent::OpenForSetting(ReloadEventName)) event->Set();
}

}  // namespace config
