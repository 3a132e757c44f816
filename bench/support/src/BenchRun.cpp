/*
 * The path and file helpers go through one scratch user made on first use, while RegisterDocument
 * does not make it, so a program calls RunScratch first for the location to be stored in the
 * scratch environment.
 */
#include "benchsupport/BenchRun.h"

#include <cstdlib>
#include <fstream>

#include "testsupport/ConfiguredLocation.h"

namespace benchsupport {

const testsupport::ScratchUser& RunScratch() {
    static const testsupport::ScratchUser user("palisar-bench");
    if (!user.Ok()) std::abort();
    return user;
}

std::string RunFile(std::string_view name) { return RunScratch().PathOf(name); }

std::string WriteRunFile(std::string_view name, std::string_view content) {
    std::string path = RunScratch().WriteFile(name, content);
    if (path.empty()) std::abort();
    return path;
}

void RegisterDocument(std::string_view location) {
    if (!testsupport::StoreLocation(location)) std::abort();
}

std::size_t StatusKilobytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matches at the start of a line only. strtoull skips the blanks after the field and stops
        // at the unit, so "VmRSS:   5120 kB" gives 5120.
        if (line.rfind(field, 0) == 0)
            return std::strtoull(line.c_str() + field.size(), nullptr, 10);
    }
    return 0;
}

std::string SiteName(std::string_view prefix, int i) {
    std::string name(prefix);
    name += std::to_string(i);
    name += ".example.com";
    return name;
}

std::string SiteNames(std::string_view prefix, int first, int count) {
    std::string text;
    // 22 covers ".example.com" (12), CR LF (2) and a number of up to 8 digits.
    text.reserve(static_cast<std::size_t>(count) * (prefix.size() + 22));
    for (int i = first; i < first + count; ++i) {
        text += SiteName(prefix, i);
        text += "\r\n";
    }
    return text;
}

}  // namespace benchsupport
