#include "config/DefaultDocument.h"

namespace config {

namespace {
// Three blanks per level, one element per line, LF only, no declaration.
constexpr char kDefaultDocument[] =
    "<Palisar>\n"
    "   <general>\n"
    "      <enable>1</enable>\n"
    "      <mode>0</mode>\n"
    "      <banners>1</banners>\n"
    "      <popup>1</popup>\n"
    "      <password>\n"
    "         <text/>\n"
    "         <enable>0</enable>\n"
    "      </password>\n"
    "      <disbanned>1</disbanned>\n"
    "   </general>\n"
    "   <sites>\n"
    "      <Allowed/>\n"
    "      <Banned/>\n"
    "   </sites>\n"
    "   <schedule>\n"
    "      <ie>\n"
    "         <mode>0</mode>\n"
    "         <interval>\n"
    "            <from>\n"
    "               <Hour>0</Hour>\n"
    "               <Min>0</Min>\n"
    "            </from>\n"
    "            <to>\n"
    "               <Hour>0</Hour>\n"
    "               <Min>0</Min>\n"
    "            </to>\n"
    "         </interval>\n"
    "      </ie>\n"
    "      <self>\n"
    "         <mode>0</mode>\n"
    "         <interval>\n"
    "            <from>\n"
    "               <Hour>0</Hour>\n"
    "               <Min>0</Min>\n"
    "            </from>\n"
    "            <to>\n"
    "               <Hour>0</Hour>\n"
    "               <Min>0</Min>\n"
    "            </to>\n"
    "         </interval>\n"
    "      </self>\n"
    "   </schedule>\n"
    "</Palisar>\n";

// sizeof counts the closing NUL too, so the limit covers the text plus its terminator.
static_assert(sizeof(kDefaultDocument) <= kDefaultDocumentBufferBytes,
              "the default document must fit the resource buffer");
}  // namespace

// One less than sizeof leaves the NUL out; the view points at static storage and stays valid.
std::string_view DefaultDocumentText() { return {kDefaultDocument, sizeof(kDefaultDocument) - 1}; }

}  // namespace config
