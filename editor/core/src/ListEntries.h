// One site list of the settings document as the list editor's steps need it beyond the
// document's own operations: how many entries it holds, the names of its last entries,
// and where the entries that a series of removals takes out stand.
//
// Entries are matched as the document matches them (ConfigDocument: the first entry whose
// name equals the text, a namespace prefix aside), so the places found here are the ones
// the removals take.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigDocument.h"

namespace quillet::core {

// The number of entries of the list (0 when it is missing).
std::size_t EntryCount(const config::ConfigDocument& document, std::string_view listPath);

// The names of the list's last `count` entries, in document order.
std::vector<std::string> LastEntryNames(const config::ConfigDocument& document,
                                        std::string_view listPath, std::size_t count);

// For names removed one after another in this order, each removal taking the first entry
// of its name that is left: the place of the entry each removal takes, counted among the
// entries before any of them went; none for a removal that finds no entry.
std::vector<std::optional<std::size_t>> RemovalPlaces(const config::ConfigDocument& document,
                                                      std::string_view listPath,
                                                      std::span<const std::string_view> names);

}  // namespace quillet::core
