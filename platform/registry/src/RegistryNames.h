// Name rules shared by the registry's parts: case-insensitive comparison that keeps the
// stored case, and the splitting of backslash-separated key paths.
#pragma once

#include "platform/TextCase.h"
#include "platform/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// Longest key name (one path step) and deepest key path the store accepts.
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxKeyDepth = 512;

// Every comparison of two names counts itself here, so that a test can hold a lookup among
// thousands of siblings to one probe without timing it (a scan of the siblings per lookup
// made reading a hive quadratic once). Relaxed: a count, not a synchronisation.
inline std::atomic<std::uint64_t> gNameComparisons{0};
inline void CountNameComparison() { gNameComparisons.fetch_add(1, std::memory_order_relaxed); }
inline std::uint64_t NameComparisons() { return gNameComparisons.load(std::memory_order_relaxed); }

// Names match by the platform's one case-insensitive rule (platform/TextCase.h): upper-cased
// code points, bytes that are not UTF-8 as themselves.
inline bool NamesEqual(std::string_view a, std::string_view b) {
    CountNameComparison();
    return platform::EqualNoCase(a, b);
}
// A hash that agrees with NamesEqual: names it calls equal hash alike (it hashes the same
// unit keys of the rule), so keys and values can be found in a hash index.
std::size_t NameHash(std::string_view name);

// Splits "A\B\C" into its steps. nullptr and "" give no steps; one trailing backslash is
// allowed. Empty steps (leading or doubled backslashes) and over-long names are
// ERROR_INVALID_PARAMETER.
LSTATUS SplitKeyPath(const char* path, std::vector<std::string>& steps);

}  // namespace platform::registry
