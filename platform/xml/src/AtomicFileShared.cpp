// The atomic whole-file write of the XML service, offered to other writers of whole files.
#include "platform/AtomicFile.h"

#include "AtomicFile.h"

namespace platform {

bool WriteFileAtomically(const std::string& path, std::string_view data) {
    return static_cast<bool>(xml_detail::WriteFileAtomically(path, data));
}

}  // namespace platform
