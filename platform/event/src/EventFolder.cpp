// Where the events' files live, private to the user.
#include "EventFiles.h"
#include "platform/LogFailure.h"
#include "platform/NamedEvent.h"
#include "platform/RuntimeFolder.h"

#include <atomic>
#include <string>

namespace platform {

Result<std::string> EventFolder() { return EventFolderIn(RuntimeBases()); }

Result<std::string> EventFolderIn(const std::vector<RuntimeBase>& bases) {
    Result<std::string> folder = PrivateRuntimeFolderIn(bases, "palisar-events");
    if (!folder) {
        // Loudly, once: without a folder no save reaches a browser.
        static std::atomic<bool> told{false};
        if (!told.exchange(true)) LogFailure("no folder for the reload signal", folder.error());
        return folder;
    }
    // Opening checks that it is our own real folder and takes away group and other rights.
    if (!event::OpenEventFolder(*folder)) {
        return Unexpected(ErrorKind::Refused, *folder + ": not a private folder of this user");
    }
    return folder;
}

std::string NamedEventFolder() { return EventFolder().value_or(std::string()); }

}  // namespace platform
