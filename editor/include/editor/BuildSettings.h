// The maker's addresses, set when the program is built (CMake: PALISAR_SITE_ADDRESS, which
// the filter's page footer links to as well, and PALISAR_FEEDBACK_ADDRESS).
#pragma once

namespace editor {

// The site-address setting: the maker's web site, an absolute http(s) address ("On the
// Web", the About box's site link).
const char* SiteAddress();
// Its host name: the text of the About box's site link.
const char* SiteHost();
// The feedback-address setting: an e-mail address (the About box's "Feedback" link).
const char* FeedbackAddress();

}  // namespace editor
