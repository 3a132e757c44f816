/*
 * Hashes key and value names for lookup and cuts key paths into length-checked steps.
 */
#include "RegistryNames.h"

#include <cstdint>

namespace platform::registry {

std::size_t NameHash(std::string_view name) {
    // FNV-1a over the case rule's unit keys (ASCII, nearly every name, without decoding).
    std::uint64_t hash = 14695981039346656037ull;
    // NoCaseKey itself moves pos past the unit it reads, so the loop has no step of its own.
    for (std::size_t pos = 0; pos < name.size();)
        hash = (hash ^ platform::NoCaseKey(name, pos)) * 1099511628211ull;
    return static_cast<std::size_t>(hash);
}

LSTATUS SplitKeyPath(const char* path, std::vector<std::string>& steps) {
    steps.clear();
    if (path == nullptr) return ERROR_SUCCESS;
    std::string_view rest(path);
    // A lone backslash is kept and then fails as an empty step. "A\" becomes "A", while a second
    // trailing backslash still leaves an empty step.
    if (rest.size() > 1 && rest.back() == '\\') rest.remove_suffix(1);
    if (rest.empty()) return ERROR_SUCCESS;
    while (true) {
        std::size_t cut = rest.find('\\');
        std::string_view step = rest.substr(0, cut);
        if (step.empty() || step.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
        steps.emplace_back(step);
        if (steps.size() > kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
        if (cut == std::string_view::npos) return ERROR_SUCCESS;
        rest.remove_prefix(cut + 1);
    }
}

}  // namespace platform::registry
