// Entries put back at their places in a site list, for the editor's Undo.
#include "config/ConfigDocument.h"

#include <vector>

namespace config {

bool ConfigDocument::InsertSites(std::string_view listPath, std::span<const SitePlacement> sites) {
    const platform::XmlNode list = document.SelectSingleNode(listPath);
    if (!list) return false;
    if (sites.empty()) return true;
    // The document appends only: the entries from the first place on are taken out in
    // order and appended again, with each new entry appended when its place comes. Moving
    // an entry keeps the entry itself, content and all; each step is one unlink and link.
    const std::size_t first = sites.front().position;
    std::vector<platform::XmlNode> after;
    std::size_t index = 0;
    for (platform::XmlNode child = list.FirstChild(); child; child = child.NextSibling(), ++index) {
        if (index >= first) after.push_back(child);
    }
    std::size_t next = 0;  // into `after`
    std::size_t position = std::min(first, index);
    bool ok = true;
    for (const SitePlacement& site : sites) {
        while (position < site.position && next < after.size()) {
            document.AppendChild(list, after[next++]);
            ++position;
        }
        const platform::XmlNode entry = document.CreateElement(site.name);
        if (!entry || !document.AppendChild(list, entry)) {
            ok = false;
            break;
        }
        ++position;
    }
    while (next < after.size()) document.AppendChild(list, after[next++]);
    return ok;
}

}  // namespace config
