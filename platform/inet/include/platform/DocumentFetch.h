// Reading a document from a location, as the XML engine's load did: a local path or a
// file: URL is read from disk by us; only http and https URLs go to the network, through
// libcurl, synchronously.
//
// Network requests are restricted to http and https for the request and every redirect,
// follow at most kMaxRedirects redirects, keep TLS verification on, and are bounded in
// time and size (FetchLimits), so a server that never answers, stalls or streams forever
// fails the fetch within the bound instead of hanging the caller. A body larger than
// maxBytes fails the fetch (checked in the write callback, so it is never buffered whole);
// so does any HTTP status other than 2xx.
//
// Results: NotFound for a missing file and for HTTP 404 / 410; TooLarge past maxBytes;
// BadLocation for a location holding a NUL, a scheme other than file, http and https, a
// file URL naming another host than "localhost", a local name that is not a regular file (a folder,
// a pipe: never opened for a blocking read), and a redirect to a refused protocol; NetworkError for
// everything else on the network (no connection, TLS failure, timeouts, other statuses,
// too many redirects). body is replaced only on Ok.
//
// The Result form says why in plain words, without the location (the caller adds it):
// "No such file or directory", "HTTP 404", "larger than 64 MiB", curl's own text for a
// network failure. A failure that is the server's answer (any status other than 2xx) carries
// that status as the error's HttpStatus(). The FetchResult form stays for callers that
// decide by the outcome alone.
#pragma once

#include "platform/Result.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

struct FetchLimits {
    std::chrono::milliseconds connectTimeout{10'000};
    // A transfer slower than lowSpeedBytes per second for lowSpeedTime is abandoned.
    long lowSpeedBytes = 1;
    std::chrono::seconds lowSpeedTime{15};
    std::chrono::milliseconds totalTimeout{60'000};
    std::size_t maxBytes = std::size_t{64} * 1024 * 1024;
    long maxRedirects = 5;
};

enum class FetchResult { Ok, NotFound, TooLarge, NetworkError, BadLocation };

// Converts a file: URL to a local path ("file:///a/b%20c.xml" -> "/a/b c.xml").
// Accepts an empty host, "localhost" (any case) or no authority ("file:/a.xml"); a query
// or fragment is not part of the path. Returns false for a file URL naming another host,
// a path that is not absolute, malformed escapes and a NUL, escaped or not; path is then
// untouched.
bool FileUrlToPath(std::string_view url, std::string& path);

Result<std::string> FetchDocument(std::string_view location, const FetchLimits& limits = {});

// The same, as one of the FetchResult outcomes: the error kinds NotFound, TooLarge and
// Network map to theirs, every other to BadLocation.
FetchResult FetchDocument(std::string_view location, std::string& body,
                          const FetchLimits& limits = {});

// "larger than 64 MiB" for a limit of 64 MiB (bytes when it is no whole number of MiB).
std::string LargerThan(std::size_t maxBytes);

}  // namespace platform
