// The filter's two host sets against the plain rules they stand in for. The input's lines
// up to the first empty one are names, the rest are hosts to ask about:
//   - a site list (packed table, membership filter, sorted rest) built from the names
//     finds a host exactly as a binary search of the sorted upper-cased names under
//     CompareNoCase does, in each form it is asked (any text, capitals with their hash, a
//     scanned host);
//   - a page-host table given the upper-cased names as windows' hosts, some of them
//     changed and published in between, answers each host as the same-site rule over
//     every page host does.
#include "FuzzSupport.h"
#include "filter/HostNameSet.h"
#include "filter/PageHostTable.h"
#include "filter/UrlHost.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using palisar::fuzz::AsText;
using palisar::fuzz::SplitLines;

bool NoCaseLess(const std::string& a, const std::string& b) {
    return platform::CompareNoCase(a, b) < 0;
}

bool ToBuffer(const std::string& upper, filter::HostBuffer& buffer) {
    if (upper.size() >= sizeof buffer.text) return false;
    std::memcpy(buffer.text, upper.data(), upper.size());
    buffer.text[upper.size()] = '\0';
    buffer.length = upper.size();
    buffer.facts = filter::HostFacts::Of(upper);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return 0;
    const std::vector<std::string_view> lines = SplitLines(AsText(data, size));
    std::vector<std::string> names;
    std::vector<std::string> hosts;
    bool asking = false;
    for (const std::string_view line : lines) {
        if (line.empty() && !asking) {
            asking = true;
            continue;
        }
        (asking ? hosts : names).emplace_back(line);
    }
    for (const std::string& name : names) hosts.push_back(name);

    filter::HostNameSet::Builder builder;
    std::vector<std::string> sorted;
    for (const std::string& name : names) {
        if (name.empty()) continue;  // the document holds no element without a name
        builder.Add(name);
        sorted.push_back(platform::UpperCase(name));
    }
    const filter::HostNameSet set = builder.Build();
    std::sort(sorted.begin(), sorted.end(), NoCaseLess);
    FUZZ_CHECK(set.Size() == sorted.size(), "size");

    filter::PageHostTable table;
    std::vector<filter::PageHost> pages;
    std::vector<std::size_t> places;
    for (const std::string& name : sorted) {
        filter::HostBuffer buffer;
        if (pages.size() == 24 || !ToBuffer(name, buffer)) continue;
        filter::PageHost page;
        page.Assign(buffer);
        pages.push_back(page);
        places.push_back(table.AddPlace());
    }
    // Published with each page set in turn, so the table is brought up to date from
    // tables some changes behind; the first two places are emptied and set again.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        table.Set(places[i], &pages[i]);
        if (i % 3 == 0) table.Publish();
    }
    for (std::size_t i = 0; i < pages.size() && i < 2; ++i) {
        table.Set(places[i], nullptr);
        table.Publish();
        table.Set(places[i], &pages[i]);
    }
    table.Publish();

    for (const std::string& host : hosts) {
        const bool expected =
            !host.empty() && std::binary_search(sorted.begin(), sorted.end(), host, NoCaseLess);
        FUZZ_CHECK(set.Contains(host) == expected, "text '" + host + "'");
        const std::string upper = platform::UpperCase(host);
        const filter::HostFacts facts = filter::HostFacts::Of(upper);
        FUZZ_CHECK(set.Contains(upper, facts.ascii, facts.hash) == expected,
                   "capitals '" + upper + "'");
        filter::HostBuffer buffer;
        if (!ToBuffer(upper, buffer)) continue;
        FUZZ_CHECK(set.Contains(buffer) == expected, "scanned '" + upper + "'");
        bool same = false;
        for (const filter::PageHost& page : pages) same = same || IsSameSiteHost(&page, buffer);
        FUZZ_CHECK(table.AnySameSite(buffer) == same, "same site '" + upper + "'");
    }
    return 0;
}
