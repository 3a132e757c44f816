// Where the events' files live, private to the user.
#include "EventFiles.h"
#include "platform/NamedEvent.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string NamedEventFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string path = runtime != nullptr && runtime[0] == '/'
                           ? std::string(runtime) + "/palisar-events"
                           : "/tmp/palisar-" + std::to_string(geteuid());
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {};
    // Opening checks that it is our own real folder and takes away group and other rights.
    return event::OpenEventFolder(path) ? path : std::string();
}

}  // namespace platform
