// The text form of a document, as it is saved.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace platform::xml_detail {

// UTF-8 with an XML declaration (the loaded document's version and standalone, if it had
// them); one element per line, three blanks per level (at most 60); empty elements
// self-closing; LF line ends. An element that holds text is written as it is, without
// layout inside. "<", ">", "&" and CR in text are written as references, and in attribute
// values also '"', LF and tab. Top-level elements with an empty name (the holder of
// created elements) are skipped. Empty when the document has no root element. sizeHint
// reserves that much up front.
std::string SerializeDocument(const pugi::xml_document& document, std::size_t sizeHint = 0);

// SerializeDocument(document).size(), without making the text.
std::size_t SerializedSize(const pugi::xml_document& document);

// What appending an element named name without children to parent adds to the serialized
// size: exact where parent's children are laid out one per line (no text beside them),
// less elsewhere.
std::size_t SerializedSizeOfNewChild(const pugi::xml_node& parent, std::string_view name);

}  // namespace platform::xml_detail
