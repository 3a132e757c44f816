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
// lower-cases the hex digits); a host libcurl reads as a numeric IPv4 address ("0xa",
// "127.1", "2130706433", which the cracker keeps as written, as the original did) compares
// as the dotted address libcurl writes for it ("0.0.0.10"); every other host byte for byte.
bool SameHost(const std::string& ours, const std::string& theirs);

// The dotted address libcurl makes of a host it reads as a numeric IPv4 address: one to
// four parts separated by '.', each a number as strtoul reads it with base 0 (decimal, "0x"
// hex, leading-0 octal) that must end at the '.' or the end, the last part filling the bits
// the others leave ("1.2" is 1.0.0.2). nullopt for any other host.
std::optional<std::string> CurlIpv4Address(const std::string& host);

}  // namespace testsupport
