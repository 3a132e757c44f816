#include "filter/Footer.h"

#ifndef PALISAR_SITE_ADDRESS
#error "PALISAR_SITE_ADDRESS is set by the build"
#endif

namespace filter {

std::string_view SiteAddress() { return PALISAR_SITE_ADDRESS; }

std::string_view FooterHtml() {
    // The address is checked at configure time to hold no quote or angle bracket.
    return "<p align=\"center\"><a href=\"" PALISAR_SITE_ADDRESS "\">With Palisar</a></p>";
}

}  // namespace filter
