// The site list exchange files: an XML document built and saved by the XML service, an
// HTML page and a text file written byte for byte.
//
// Every export goes to a temporary file in the target's folder that is renamed over the
// target only once it is complete, so a failed export leaves an existing file as it was
// instead of a partial one. Names are written whole, however long they are.
#include "config/ConfigDocument.h"

#include "platform/AtomicFile.h"

#include <string>

namespace config {

namespace {

constexpr std::string_view kUrlPrefix = "http://";

constexpr std::string_view kHtmlHeader =
    "<html>\r\n<head>\r\n<title>sitelist</title>\r\n</head>\r\n<body>\r\n";
constexpr std::string_view kHtmlFooter = "</body>\r\n</html>\r\n";

// One line per site; the lines of both text formats are short, so one pass to size the
// buffer saves the copies of a growing string on long lists.
template <typename Line>
std::string WriteLines(platform::XmlNode list, std::string_view header, std::string_view footer,
                       std::size_t fixedPerLine, std::size_t namesPerLine, Line&& line) {
    std::size_t size = header.size() + footer.size();
    for (platform::XmlNode site = list.FirstChild(); site; site = site.NextSibling())
        size += fixedPerLine + namesPerLine * site.Name().size();
    std::string out;
    out.reserve(size);
    out.append(header);
    for (platform::XmlNode site = list.FirstChild(); site; site = site.NextSibling())
        line(out, site.Name());
    out.append(footer);
    return out;
}

}  // namespace

bool ConfigDocument::ExportXml(std::string_view listPath, const std::string& path) const {
    platform::XmlDocument exchange;
    if (!exchange.LoadXml("<domains/>\r\n")) return false;
    const platform::XmlNode list = document.SelectSingleNode(listPath);
    if (!list) return false;
    const platform::XmlNode domains = exchange.DocumentElement();
    for (platform::XmlNode site = list.FirstChild(); site; site = site.NextSibling()) {
        // What was built up to a failed step is still saved.
        const platform::XmlNode domain =
            exchange.AppendChild(domains, exchange.CreateElement("domain"));
        if (!domain) break;
        const platform::XmlNode name = exchange.AppendChild(domain, exchange.CreateElement("name"));
        if (!name) break;
        std::string url;
        url.reserve(kUrlPrefix.size() + site.Name().size());
        url.append(kUrlPrefix).append(site.Name());
        if (!exchange.SetText(name, url)) break;
    }
    return static_cast<bool>(exchange.Save(path));
}

bool ConfigDocument::ExportHtml(std::string_view listPath, const std::string& path) const {
    const platform::XmlNode list = document.SelectSingleNode(listPath);
    if (!list) return false;
    constexpr std::string_view kBeforeLink = "<p><a href=\"http://";
    constexpr std::string_view kBeforeText = "\">http://";
    constexpr std::string_view kAfterText = "</a></p>\r\n";
    const std::string page = WriteLines(list, kHtmlHeader, kHtmlFooter,
                                        kBeforeLink.size() + kBeforeText.size() + kAfterText.size(),
                                        2, [&](std::string& out, std::string_view name) {
                                            out.append(kBeforeLink).append(name);
                                            out.append(kBeforeText).append(name).append(kAfterText);
                                        });
    return platform::WriteFileAtomically(path, page);
}

bool ConfigDocument::ExportText(std::string_view listPath, const std::string& path) const {
    const platform::XmlNode list = document.SelectSingleNode(listPath);
    if (!list) return false;
    const std::string text = WriteLines(list, {}, {}, kUrlPrefix.size() + 2, 1,
                                        [](std::string& out, std::string_view name) {
                                            out.append(kUrlPrefix).append(name).append("\r\n");
                                        });
    return platform::WriteFileAtomically(path, text);
}

}  // namespace config
