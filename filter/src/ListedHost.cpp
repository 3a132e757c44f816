#include "filter/ListedHost.h"

#include "platform/TextCase.h"

namespace filter {

// A list keeps each name upper-cased and compares it with CompareNoCase, unit by unit by
// the units' keys. An ASCII host's keys are its capitals, so it equals a name exactly when
// every unit of the name has an ASCII key and those keys spell the host's capitals.
bool AppendAsciiHostOfListedName(std::string_view name, std::string& out) {
    if (name.empty()) return false;
    const std::size_t start = out.size();
    // The usual name: ASCII already, its keys its capitals.
    bool ascii = true;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            ascii = false;
            break;
        }
        out.push_back(static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 0x20 : byte));
    }
    if (ascii) return true;
    out.resize(start);
    const std::string upper = platform::UpperCase(name);
    for (std::size_t pos = 0; pos < upper.size();) {
        const std::uint32_t key = platform::NoCaseKey(upper, pos);
        if (key >= 0x80) {
            out.resize(start);
            return false;
        }
        out.push_back(static_cast<char>(key));
    }
    return true;
}

std::optional<std::string> AsciiHostOfListedName(std::string_view name) {
    std::string host;
    if (!AppendAsciiHostOfListedName(name, host)) return std::nullopt;
    return host;
}

}  // namespace filter
