// What may stand as an element name or as text in a document.
#pragma once

#include <string_view>

namespace platform::xml_detail {

// An XML element name without a namespace prefix (an NCName): the document format uses
// no namespaces, so a colon is refused. "1abc", "a b" and "" are not names;
// "www.example.com" is.
bool IsValidNcName(std::string_view name);

// Well-formed UTF-8 made only of characters XML 1.0 allows in content (tab, LF and CR
// among the controls; no surrogates, U+FFFE or U+FFFF). Text outside that could be
// written but never read back.
bool IsValidXmlText(std::string_view text);

}  // namespace platform::xml_detail
