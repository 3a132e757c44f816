#include "filter/ListedHost.h"

#include "platform/TextCase.h"

namespace filter {

// A list keeps each name upper-cased and compares it with CompareNoCase, unit by unit by
// the units' keys. An ASCII host's keys are its capitals, so it equals a name exactly when
// every unit of the name has an ASCII key and those keys spell the host's capitals.
std::optional<std::string> AsciiHostOfListedName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    const std::string upper = platform::UpperCase(name);
    std::string host;
    host.reserve(upper.size());
    for (std::size_t pos = 0; pos < upper.size();) {
        const std::uint32_t key = platform::NoCaseKey(upper, pos);
        if (key >= 0x80) return std::nullopt;
        host.push_back(static_cast<char>(key));
    }
    return host;
}

}  // namespace filter
