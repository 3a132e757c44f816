// Tandrel's string table.
#include "locator/LocatorResources.h"

namespace locator {

const char* LoadLocatorString(UINT id) {
    switch (id) {
        case IDS_CAPTION:
            return "Set Palisar Config file URL";
        case IDS_INVALID_CONFIG:
            // Two blanks before "XML": the message has always read so.
            return "Invalid structure of Palisar XML file or invalid path to Palisar  XML file\n";
        case IDS_ERROR:
            return "Error";
        default:
            return nullptr;
    }
}

}  // namespace locator
