/*
 * Hands out the maker's site address, host and feedback address as compiled-in constants; leaving
 * any one macro undefined stops the build.
 */
#include "editor/BuildSettings.h"

#if !defined(QUILLET_SITE_ADDRESS) || !defined(QUILLET_SITE_HOST) || \
    !defined(QUILLET_FEEDBACK_ADDRESS)
#error "the maker's addresses are set by the build"
#endif

namespace editor {

const char* SiteAddress() { return QUILLET_SITE_ADDRESS; }
const char* SiteHost() { return QUILLET_SITE_HOST; }
const char* FeedbackAddress() { return QUILLET_FEEDBACK_ADDRESS; }

}  // namespace editor
