// What the benchmark programs share: the run's own scratch user environment (so the
// registry stand-in, the named events and the documents are never the real user's), files
// in it, the configured location, generated site names, and the process's memory. A benchmark has
// nothing to measure when one of these fails, so each aborts the run instead of returning an error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "testsupport/ScratchUser.h"

namespace benchsupport {

// The run's scratch user environment (HOME and the XDG folders), made on the first call
// and removed at exit. Call it before anything reads those variables (Qt reads
// XDG_RUNTIME_DIR when its application object is made).
const testsupport::ScratchUser& RunScratch();

// The path of `name` in the run's scratch folder.
std::string RunFile(std::string_view name);

// Writes `content` to `name` in the run's scratch folder; returns the file's path.
std::string WriteRunFile(std::string_view name, std::string_view content);

// Stores `location` as the configured location of the settings document, as the locator
// does.
void RegisterDocument(std::string_view location);

// A field of /proc/self/status in kB ("VmRSS:" the resident set now, "VmHWM:" its peak
// since the last reset); 0 when it is missing.
std::size_t StatusKilobytes(std::string_view field);

// "<prefix><i>.example.com", and `count` of them from `first` on, one a line ending in
// CR LF, as a site list's text.
std::string SiteName(std::string_view prefix, int i);
std::string SiteNames(std::string_view prefix, int first, int count);

}  // namespace benchsupport
