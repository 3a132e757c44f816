#include "LibXmlSetup.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <mutex>

namespace platform::xml_detail {
namespace {

xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

}  // namespace

void EnsureLibXmlReady() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(&RefuseExternalEntity);
    });
}

}  // namespace platform::xml_detail
