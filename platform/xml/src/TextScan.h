// One pass over a document's text before it is parsed: it checks that the text is
// well-formed UTF-8 made of XML characters, and notes the few facts the parse and its
// error messages need.
#pragma once

#include "platform/Result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::xml_detail {

struct TextFacts {
    // Some byte is not ASCII (names then need the full name check).
    bool nonAscii = false;
    // "<!" or "<?" past a leading XML declaration: a comment, a CDATA section, a
    // processing instruction or a document type declaration.
    bool markupDeclarations = false;
    // The line breaks that follow a name character. The parse works in place and ends
    // each name with a NUL written over the byte after it, so these are the only line
    // breaks it may overwrite; error positions are counted with them put back. Each
    // entry is an offset, with kCarriageReturn set for a CR.
    std::vector<std::uint32_t> breaksAfterNames;
    static constexpr std::uint32_t kCarriageReturn = 0x80000000u;
};

// Where the text of a document begins: after a UTF-8 byte order mark, if any.
std::size_t TextStart(std::string_view text);

// Fails with "line L, column C: not valid UTF-8" or "... character U+0001 is not allowed".
// The text is at most 2 GiB (offsets are 31 bits).
Result<TextFacts> ScanDocumentText(std::string_view text);

// "line L, column C" for a byte offset into text as the parse left it (see
// breaksAfterNames); both count from 1, columns in characters. CR LF, CR and LF each end
// a line.
std::string DescribePosition(std::string_view text, std::size_t offset,
                             const std::vector<std::uint32_t>& breaksAfterNames = {});

}  // namespace platform::xml_detail
