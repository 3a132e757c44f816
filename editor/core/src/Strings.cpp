// Quillet's string table. The texts are the program's own and stand exactly as its users
// have always seen them, odd spacing and spelling included.
#include "quillet/core/Strings.h"

#include "quillet/core/CommandIds.h"
#include "quillet/core/CommandTable.h"

namespace quillet::core {

const char* LoadEditorString(std::uint32_t id) {
    switch (id) {
        case IDS_TITLE:
            return "Palisar config";
        case ATL_IDS_IDLEMESSAGE:
            return "Ready";
        case IDS_UNTITLED:
            return "Untitled";
        case IDS_RENAME_EXISTS:
            return "Cannot rename \"%s\" The specified name already exists.\n"
                   "Type another name and try again";
        case IDS_RENAME_CAPTION:
            return "Error Renaming";
        case IDS_DELETE_CAPTION:
            return "Confirn Site delete";  // "Confirn": as shipped
        case IDS_DELETE_QUESTION:
            return "Are you syre want to delete this Site(s)";  // "syre": as shipped
        case IDS_OFFLINE_PANE:
            return "Working Offline";
        case IDS_WORKING_ONLINE:
            return "Working Online";
        case IDS_WORKING_OFFLINE:
            return "Working Offline";
        case IDS_SAVE_CHANGES:
            // Two blanks before "changed" and no question mark: the question has always read so.
            return "The \"%s\" has  changed.\nDo you want to save the changes";
        case IDS_WARNING:
            return "Warning";
        case IDS_DID_YOU_KNOW:
            return "Did you know...";
        case IDS_TIPS_TROUBLE:
            return "Trouble reading the tips file";
        default:
            // The prompt strings are keyed by their command's identifier.
            if (const CommandSpec* command = FindCommand(static_cast<int>(id))) {
                return command->prompt;
            }
            return nullptr;
    }
}

std::string FormatEditorString(std::uint32_t id, std::string_view argument) {
    const char* format = LoadEditorString(id);
    if (format == nullptr) return {};
    std::string text(format);
    // The argument is put in as plain text: a "%s" inside it is not a place for another.
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, argument);
    return text;
}

}  // namespace quillet::core
