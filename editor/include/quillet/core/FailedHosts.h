// failedHosts of the frame: the host names whose last hyperlink check failed, for the whole
// run. Entries are compared as the system's lstrcmpiA compares (platform::EqualNoCase), and
// found through a case-insensitive index, so filling a list of 100,000 sites asks it once
// per failed host instead of once per site. Frame thread only.
#pragma once

#include <string>
#include <string_view>

#include "exchange/SiteNameList.h"

namespace quillet::core {

class FailedHosts {
public:
    // IsFailedHost: an entry equals the name without regard to letter case.
    bool Contains(std::string_view name) const { return hosts_.Contains(name); }
    // Appends the host unless an entry equals it (as OnCheckResult does for a failure).
    void Add(std::string_view host);
    // Removes every entry equal to the host (as OnCheckResult does for a success).
    void Remove(std::string_view host);
    std::size_t Size() const { return hosts_.Size(); }
    bool Empty() const { return hosts_.Empty(); }
    const std::vector<std::string>& Hosts() const { return hosts_.Names(); }

private:
    exchange::SiteNameList hosts_;
};

}  // namespace quillet::core
