// Turning bytes from outside (a file, a server, a caller's text) into a document tree.
#pragma once

#include <cstddef>
#include <string_view>

struct _xmlDoc;

namespace platform::xml_detail {

enum class DeclaredEncoding {
    Honour,  // bytes from a file or a server: the declaration names their encoding
    Ignore,  // text handed over in memory is UTF-8 whatever its declaration says
};

// Parses a whole document from memory, or returns nullptr. Refused: more than maxBytes,
// anything not well-formed, a document without a root element, and any document type
// declaration (the parse stops at "<!DOCTYPE", before an entity is declared, so no
// entity is ever expanded and no external subset or entity is fetched). Network access
// is off, libxml2's size and depth limits stay on and XInclude is never processed.
// Whitespace-only text beside elements is removed (see StripInterElementWhitespace).
// The caller owns the result (xmlFreeDoc).
_xmlDoc* ParseUntrusted(std::string_view bytes, DeclaredEncoding encoding, std::size_t maxBytes);

// Removes every whitespace-only text node whose parent also holds an element, so a list
// presents only its elements; a leaf keeps its text, blanks included.
void StripInterElementWhitespace(_xmlDoc* doc);

}  // namespace platform::xml_detail
