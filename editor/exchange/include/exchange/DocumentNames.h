// Adding a names text (pasted, or dropped from a site list) to one list of the settings
// document, with the line ends of the names text (NamesText.h: CR, LF and CR LF alike).
// ConfigDocument::AddSites itself cuts at CR only, so a text with LF line ends would reach
// it as one name that no element can have; the paste and the drop use this instead.
#pragma once

#include "config/ConfigDocument.h"

#include <string_view>

namespace quillet::exchange {

// Adds every name of the text that the list does not hold yet (letter case counts in the
// document); names that cannot be element names are skipped without notice. False only
// when the list is missing.
bool AddNamesText(config::ConfigDocument& document, std::string_view listPath,
                  std::string_view text);

}  // namespace quillet::exchange
