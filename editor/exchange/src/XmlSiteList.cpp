#include "ImportFile.h"
#include "exchange/SiteListReaders.h"
#include "platform/XmlDocument.h"

namespace quillet::exchange {
namespace {

std::string_view TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool ReadDomains(const platform::XmlDocument& document, ImportNameList& names) {
    const platform::XmlNode root = document.DocumentElement();
    if (!root || !root.HasChildNodes()) return false;
    for (platform::XmlNode child = root.FirstChild(); child; child = child.NextSibling()) {
        // The exported form holds the address in a `name` element; a hand-written file
        // may hold it as the child's own text.
        const platform::XmlNode first = child.FirstChild();
        const std::string text = first ? first.Text() : child.Text();
        AddHostOfUrl(TrimBlanks(text), names);
    }
    return true;
}

}  // namespace

bool ParseXmlSiteList(std::string_view bytes, ImportNameList& names) {
    if (bytes.size() > kMaxImportBytes) return false;
    platform::XmlDocument document;
    if (!document.LoadXml(bytes)) return false;
    return ReadDomains(document, names);
}

bool ReadXmlSiteList(const std::string& path, ImportNameList& names) {
    if (path.empty()) return false;
    // Load honours the file's declared encoding; it reads a local path from disk.
    platform::XmlDocument document;
    if (!document.Load(LocalPath(path))) return false;
    return ReadDomains(document, names);
}

}  // namespace quillet::exchange
