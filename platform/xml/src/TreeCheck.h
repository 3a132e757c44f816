// What the parser leaves to us: it builds the tree without checking everything the XML
// rules require and without replacing references. This walk refuses what is not
// well-formed or not accepted, applies the whitespace rule, and then decodes values.
#pragma once

#include "TextScan.h"

#include "platform/Result.h"

#include <string_view>

namespace pugi {
class xml_document;
}

namespace platform::xml_detail {

// Elements nested deeper than this are refused (the limit the system's engine kept).
inline constexpr int kMaxDepth = 256;

// Checks a freshly parsed tree over text (the buffer it was parsed in, as the parse left
// it). Refused: a document type declaration, no root element or more than one, text
// outside the root element, an XML declaration that does not come first or is malformed,
// undefined entities and bad character references, "]]>" in text, "<" in attribute
// values, an attribute given twice, invalid names, "--" in a comment, the reserved
// processing instruction name "xml", elements nested deeper than kMaxDepth. Removes every
// blank text (after its references) whose parent also holds an element, but for one
// between two CDATA sections. On success tells whether some value still needs DecodeTree.
// Time: linear in the text's size, but for the attributes of an element with more than a
// few, which are sorted to find one given twice (O(a log a) for a attributes).
Result<bool> CheckTree(pugi::xml_document& document, std::string_view text, const TextFacts& facts);

// Replaces references and line ends in every value (after a successful CheckTree).
void DecodeTree(pugi::xml_document& document);

}  // namespace platform::xml_detail
