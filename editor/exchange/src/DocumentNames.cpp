#include "exchange/DocumentNames.h"

#include "exchange/NamesText.h"

namespace quillet::exchange {

bool AddNamesText(config::ConfigDocument& document, std::string_view listPath,
                  std::string_view text) {
    if (!document.Document().SelectSingleNode(listPath)) return false;
    // A piece holds no CR, so AddSites takes it as the one name it is.
    ForEachName(text, [&](std::string_view name) { document.AddSites(listPath, name); });
    return true;
}

}  // namespace quillet::exchange
