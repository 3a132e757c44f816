/*
 * Keeps a list of hosts without repeats; Remove gathers the matching positions before its single
 * Erase, so the search runs on an unchanged list.
 */
#include "quillet/core/FailedHosts.h"

#include <vector>

namespace quillet::core {

void FailedHosts::Add(std::string_view host) {
    if (!hosts_.Contains(host)) hosts_.Append(std::string(host));
}

void FailedHosts::Remove(std::string_view host) {
    using exchange::SiteNameList;
    std::vector<std::size_t> equal;
    for (std::size_t at = hosts_.Find(host); at != SiteNameList::npos;
         at = hosts_.FindAfter(host, at))
        equal.push_back(at);
    hosts_.Erase(equal);
}

}  // namespace quillet::core
