// What may stand as a name or as text in a document.
#pragma once

#include "platform/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::xml_detail {

// An element name the service creates: an XML name without a namespace prefix (an
// NCName), by the fourth edition's letter classes. "1abc", "a b", "a:b" and "" are not
// names; "www.example.com" and "caf\u00e9.fr" are.
bool IsValidNcName(std::string_view name);

// A name as a document may spell it (elements, attributes, processing instruction
// targets): an XML 1.0 Name by the fifth edition's classes, colons allowed. The text must
// already be well-formed UTF-8.
bool IsXmlName(std::string_view name);

// Decodes one UTF-8 sequence at text[i] (by platform::utf8, the decoder every layer uses)
// and moves i past it; false for an invalid byte (i is then untouched).
inline bool DecodeUtf8(std::string_view text, std::size_t& i, std::uint32_t& cp) {
    char32_t decoded = 0;
    const int length = utf8::Decode(text, i, decoded);
    if (length == 0) return false;
    cp = static_cast<std::uint32_t>(decoded);
    i += static_cast<std::size_t>(length);
    return true;
}

// A character XML 1.0 allows in a document: tab, LF and CR among the controls; no
// surrogates, U+FFFE or U+FFFF.
constexpr bool IsXmlChar(std::uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Well-formed UTF-8 made only of XML characters. Text outside that could be written but
// never read back.
bool IsValidXmlText(std::string_view text);

}  // namespace platform::xml_detail
