// What every import reader must give for any bytes: a list of host names, each non-empty,
// without a NUL, short enough for the host buffer, no two alike ignoring case, and the
// same list when the same bytes are read again.
#pragma once

#include "FuzzSupport.h"
#include "exchange/SiteListReaders.h"
#include "platform/TextCase.h"
#include "platform/UrlCrack.h"

#include <algorithm>
#include <string>
#include <vector>

namespace palisar::fuzz {

template <typename Parse>
void CheckImportReader(Parse parse, std::string_view bytes) {
    quillet::exchange::ImportNameList names;
    (void)parse(bytes, names);
    std::vector<std::string> sorted = names.Names();
    for (const std::string& name : sorted) {
        FUZZ_CHECK(!name.empty(), "an empty name");
        FUZZ_CHECK(name.find('\0') == std::string::npos, "a name holding a NUL");
        FUZZ_CHECK(name.size() < kCrackHostBufferChars, "a name longer than a host can be");
    }
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return platform::CompareNoCase(a, b) < 0;
    });
    for (std::size_t i = 1; i < sorted.size(); ++i)
        FUZZ_CHECK(!platform::EqualNoCase(sorted[i - 1], sorted[i]), "a name twice: " + sorted[i]);
    quillet::exchange::ImportNameList again;
    (void)parse(bytes, again);
    FUZZ_CHECK(again.Names() == names.Names(), "the same bytes read differently");
}

}  // namespace palisar::fuzz
