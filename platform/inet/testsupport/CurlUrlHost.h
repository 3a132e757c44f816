// libcurl's URL parser as a second reader of http(s) URLs, for the tests and the fuzz target
// that check the URL cracker against it: the fetch goes through libcurl, so wherever both
// accept a URL they must name the same host, or the filter would judge one host while the
// document comes from another.
#pragma once

#include <optional>
#include <string>

namespace testsupport {

// libcurl's decoded host, without the brackets it keeps around an IPv6 literal; nullopt
// when libcurl refuses the URL or it names no host. libcurl decodes the host's escapes
// once when it parses the URL; asking for the host with CURLU_URLDECODE as well would
// decode a second time ("%259e" would come out as byte 0x9E, not "%9e"), so the host is
// asked for as it was stored.
std::optional<std::string> CurlHost(const std::string& url);

// The same host: IPv6 literals compare as addresses (libcurl writes "0:0" as "::" and
// lower-cases the hex digits), every other host byte for byte.
bool SameHost(const std::string& ours, const std::string& theirs);

// libcurl canonicalises numeric IPv4 forms ("9" becomes "0.0.0.9"); the cracker keeps the
// host as written, as the original did, so such hosts are not compared.
bool IsNumericAddress(const std::string& host);

}  // namespace testsupport
