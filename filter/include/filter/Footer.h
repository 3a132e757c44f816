// The footer appended to every finished top-level http(s) page: one centred paragraph with
// one link to the maker's site, whose address is fixed when the library is built
// (PALISAR_SITE_ADDRESS).
#pragma once

#include <string_view>

namespace filter {

std::string_view SiteAddress();
std::string_view FooterHtml();

}  // namespace filter
