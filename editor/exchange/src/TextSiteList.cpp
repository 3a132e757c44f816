/*
 * Reads hosts from a list of URLs: the bytes are loaded whole, cut at line ends, and each line's
 * host goes into the caller's list.
 */
#include "ImportFile.h"
#include "exchange/NamesText.h"
#include "exchange/SiteListReaders.h"

namespace quillet::exchange {

bool AddHostOfUrl(std::string_view url, ImportNameList& names) {
    const std::optional<std::string> host = HostOfUrl(url);
    return host && names.Add(*host);
}

bool ParseTextSiteList(std::string_view bytes, ImportNameList& names) {
    if (bytes.size() > kMaxImportBytes) return false;
    // The result is dropped because a line that adds no name is not an error.
    ForEachName(bytes, [&](std::string_view line) { AddHostOfUrl(line, names); });
    return true;
}

bool ReadTextSiteList(const std::string& path, ImportNameList& names) {
    std::string bytes;
    return ReadImportFile(path, bytes) && ParseTextSiteList(bytes, names);
}

}  // namespace quillet::exchange
