// Bringing the bytes of a document to UTF-8 before they are parsed.
#pragma once

#include "platform/Result.h"

#include <string>

namespace platform::xml_detail {

enum class DeclaredEncoding {
    Honour,  // bytes from a file or a server: a byte order mark or the declaration names them
    Ignore,  // text handed over in memory is UTF-8 whatever its declaration says
};

// Replaces bytes with their UTF-8 form. With Honour: a UTF-16 or UTF-32 byte order mark
// (or the "<?" of such a text) decides; otherwise the XML declaration's encoding does,
// UTF-8 when it names none. UTF-8 text is left as it is (a UTF-8 byte order mark
// included); a declaration of UTF-16 on 8-bit text is taken as UTF-8, as the system's
// engine did. Fails for an encoding the platform cannot convert and for bytes that are
// not valid in the named one.
Result<void> ConvertToUtf8(std::string& bytes, DeclaredEncoding encoding);

}  // namespace platform::xml_detail
