// The text form of a document, as it is saved.
#pragma once

#include <string>

struct _xmlDoc;

namespace platform::xml_detail {

// UTF-8 with an XML declaration; one element per line, three blanks per level; empty
// elements self-closing; LF line ends. Empty when the document has no root element or
// libxml2 fails.
std::string SerializeDocument(_xmlDoc* doc);

}  // namespace platform::xml_detail
