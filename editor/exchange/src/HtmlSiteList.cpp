#include "ImportFile.h"
#include "exchange/SiteListReaders.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <climits>
#include <cstring>
#include <memory>

namespace quillet::exchange {
namespace {

struct ContextFree {
    void operator()(htmlParserCtxt* context) const { htmlFreeParserCtxt(context); }
};
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// HTML's white space around an attribute value that holds an address.
std::string_view TrimHtmlSpace(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\f\r";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The parser reports every element it opens, in document order, with its attributes as
// name/value pairs; tag and attribute names arrive in lower case.
void OnStartElement(void* user, const xmlChar* name, const xmlChar** attributes) {
    if (attributes == nullptr || xmlStrcmp(name, BAD_CAST "a") != 0) return;
    for (const xmlChar** pair = attributes; pair[0] != nullptr; pair += 2) {
        if (xmlStrcmp(pair[0], BAD_CAST "href") != 0) continue;
        if (pair[1] != nullptr) {
            auto& names = *static_cast<ImportNameList*>(user);
            AddHostOfUrl(TrimHtmlSpace(reinterpret_cast<const char*>(pair[1])), names);
        }
        return;  // the first href counts, as the element's attribute
    }
}

}  // namespace

bool ParseHtmlSiteList(std::string_view bytes, ImportNameList& names) {
    if (bytes.size() > kMaxImportBytes || bytes.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    const std::unique_ptr<htmlParserCtxt, ContextFree> context(htmlNewParserCtxt());
    if (!context || context->sax == nullptr) return false;
    // No tree: the parser hands each element to OnStartElement and keeps only its stack of
    // open elements, so memory stays small however many links the page holds.
    std::memset(context->sax, 0, sizeof(htmlSAXHandler));
    context->sax->startElement = &OnStartElement;
    context->userData = &names;
    // The file's bytes are text in the system code page (UTF-8 here) whatever the page
    // declares.
    const std::unique_ptr<xmlDoc, DocFree> doc(
        htmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr,
                           "UTF-8", HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
    return true;
}

bool ReadHtmlSiteList(const std::string& path, ImportNameList& names) {
    std::string bytes;
    return ReadImportFile(path, bytes) && ParseHtmlSiteList(bytes, names);
}

}  // namespace quillet::exchange
