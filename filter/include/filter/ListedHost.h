// What a listed site name matches among the hosts a web browser asks for. A browser names
// every http(s) host in ASCII (international names in their xn-- form, lower case), so a
// peer that decides on the filter's behalf outside this process (the browser extension,
// through palisar-native-host) needs each name of a list as the one ASCII host it matches,
// or none.
//
// The answer is the filter's own: an ASCII host is in a list (HostNameSet) exactly when its
// capitals equal AsciiHostOfListedName of some name of that list. Whoever changes how the
// lists compare names (HostNameSet.h) changes this function with it; its test checks the
// two against each other.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace filter {

// The ASCII host, in capitals, that a listed name matches; nullopt when no ASCII host does
// (a name that keeps a non-ASCII letter after upper-casing, such as an accented one).
std::optional<std::string> AsciiHostOfListedName(std::string_view name);
// The same appended to `out` (false, and `out` unchanged, when there is none).
bool AppendAsciiHostOfListedName(std::string_view name, std::string& out);

}  // namespace filter
