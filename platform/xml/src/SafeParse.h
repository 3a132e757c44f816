// Turning bytes from outside (a file, a server, a caller's text) into a document tree.
#pragma once

#include "Encoding.h"

#include "platform/Result.h"

#include <cstddef>
#include <memory>
#include <string>

namespace pugi {
class xml_document;
}

namespace platform::xml_detail {

// A parsed tree and the buffer its names and values live in (it was parsed in place; the
// buffer is held by pointer so that moving the pair never moves the characters).
struct ParsedDocument {
    ParsedDocument();
    ~ParsedDocument();
    ParsedDocument(ParsedDocument&&) noexcept;
    ParsedDocument& operator=(ParsedDocument&&) noexcept;

    std::unique_ptr<pugi::xml_document> tree;
    std::unique_ptr<std::string> buffer;
};

// Parses a whole document, or says why not ("line 3, column 7: mismatched tag </b>").
// Refused: more than maxBytes, an encoding that cannot be read, text that is not UTF-8 of
// XML characters, anything not well-formed (see CheckTree for what the parser leaves to
// us), and any document type declaration, so no entity is ever declared, expanded or
// fetched. pugixml reads no other file and no network, and expands only the predefined
// entities and character references. Blank text beside elements is removed; a leaf
// keeps its text, blanks included.
Result<ParsedDocument> ParseUntrusted(std::string bytes, DeclaredEncoding encoding,
                                      std::size_t maxBytes);

}  // namespace platform::xml_detail
