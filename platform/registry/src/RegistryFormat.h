// The text form of a hive file (layout described in platform/Registry.h).
#pragma once

#include "RegistryTree.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::registry {

std::string SerializeHive(const RegKey& root, std::string_view hiveName);

// Fills the empty root from the text; false when the text is not a well-formed hive file of
// that hive (the root is then in an unspecified state and must not be written back), with
// *badLine (when given) the number, from 1, of the first line that breaks the layout.
// Linear in the text: every key looks up its subkeys and values by hash.
bool ParseHive(std::string_view text, std::string_view hiveName, RegKey& root,
               std::size_t* badLine = nullptr);

}  // namespace platform::registry
