// A hash of a name that ignores letter case the way platform::EqualNoCase does: names that
// compare equal get the same hash.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillet::exchange {

// SipHash of the upper-cased name (platform::UpperCase), keyed once per process from the
// system's random source, so the values cannot be predicted from outside.
//
// Why the upper-cased text decides equality as EqualNoCase does: the comparison reads both
// texts as units (an ASCII byte, a valid UTF-8 sequence, or an invalid byte) and compares
// each unit's upper-cased code point (an invalid byte stands for itself); UpperCase writes
// exactly those units, each upper-cased code point encoded again and each invalid byte as
// it is. So texts whose unit sequences compare equal produce the same bytes. The index
// confirms every hash hit with EqualNoCase, so the converse is not needed.
std::uint32_t NoCaseHash(std::string_view name);

}  // namespace quillet::exchange
