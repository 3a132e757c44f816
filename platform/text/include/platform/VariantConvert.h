// Stand-in for OLE Automation's text conversions as VariantChangeType applies them to a
// string variant (VarBoolFromStr, VarI4FromStr), which is how the system reads the
// boolean and integer values of its XML documents.
//
// Kept: surrounding blanks ignored; an optional sign; decimal digits with an optional
// fraction and exponent; "&H" hexadecimal and "&O" octal forms; a number converts to a
// boolean as "zero is false, anything else true", and to a 32-bit integer rounded to the
// nearest value, halves to even, failing when it does not fit. For booleans the words
// "True" and "False" in any letter case also convert. Anything else fails.
//
// Not kept: locale-dependent decimal and thousands separators (the '.' is the separator),
// currency symbols, other variant types.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

bool VarBoolFromStr(std::string_view text, bool& value);
bool VarI4FromStr(std::string_view text, std::int32_t& value);

}  // namespace platform
