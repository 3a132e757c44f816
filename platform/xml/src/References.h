// Character and entity references in text and attribute values, and line ends: the parse
// leaves them as written; they are checked, then replaced, here.
#pragma once

#include "platform/Result.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::xml_detail {

// What a raw text or attribute value holds, as far as the checks need to know.
struct RawTextFacts {
    bool blank = false;  // only blanks, written or as references (&#32; and the like)
    bool needsDecoding =
        false;  // holds a reference, a CR, or (in an attribute) a blank to normalise
};

// Checks the references of a raw value: every "&" starts one of the five predefined
// entities or a character reference to an XML character. In text "]]>" is refused, in an
// attribute value "<". On failure, errorAt is the offset of the fault within raw.
Result<RawTextFacts> CheckRawValue(std::string_view raw, bool attribute, std::size_t& errorAt);

// The value as the document means it: references replaced, CR LF and CR as LF, and in an
// attribute value every tab, LF and CR as a blank. The value must have passed CheckRawValue.
std::string DecodeValue(std::string_view raw, bool attribute);

// CR LF and CR as LF (for comments, CDATA sections and processing instructions).
std::string NormalizeLineEnds(std::string_view raw);

}  // namespace platform::xml_detail
