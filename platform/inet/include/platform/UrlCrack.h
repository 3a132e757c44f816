// Stand-in for WinINet's URL cracking (InternetCrackUrlA / InternetCrackUrlW) as the system
// uses it: with or without ICU_DECODE, asking for the scheme number and the host name only.
//
// Kept: whether a text cracks; the scheme number as the original numbers its schemes
// (INTERNET_SCHEME_*; an unrecognised scheme with an authority cracks as
// INTERNET_SCHEME_UNKNOWN); the host name (user info and port removed) with %XX escapes
// decoded under ICU_DECODE; failure when the host does not fit the caller's buffer
// (the system always passes 260 characters, so a host of 260 or more fails). Plain paths
// ("/home/u/a.xml", "a.xml", "C:\a.xml") and bare host names ("example.com") do not crack.
//
// Not kept: the other URL components, ICU_ESCAPE and the other flags, canonicalisation.
// Text is UTF-8 on this platform, so the A and W forms are the same function.
//
// The cracker allocates nothing and copies only the host, so the filter may call it per
// request.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <string_view>

enum INTERNET_SCHEME : int {
    INTERNET_SCHEME_PARTIAL = -2,
    INTERNET_SCHEME_UNKNOWN = -1,
    INTERNET_SCHEME_DEFAULT = 0,
    INTERNET_SCHEME_FTP = 1,
    INTERNET_SCHEME_GOPHER = 2,
    INTERNET_SCHEME_HTTP = 3,
    INTERNET_SCHEME_HTTPS = 4,
    INTERNET_SCHEME_FILE = 5,
    INTERNET_SCHEME_NEWS = 6,
    INTERNET_SCHEME_MAILTO = 7,
    INTERNET_SCHEME_SOCKS = 8,
    INTERNET_SCHEME_JAVASCRIPT = 9,
    INTERNET_SCHEME_VBSCRIPT = 10,
    INTERNET_SCHEME_RES = 11,
};

constexpr DWORD ICU_DECODE = 0x10000000;
// The host buffer every caller of the system passes.
constexpr std::size_t kCrackHostBufferChars = 260;

struct URL_COMPONENTSA {
    INTERNET_SCHEME nScheme = INTERNET_SCHEME_UNKNOWN;
    char* lpszHostName = nullptr;  // caller's buffer, may be nullptr to skip the host
    DWORD dwHostNameLength = 0;    // in: buffer size in chars (with NUL); out: host length
};
using URL_COMPONENTSW = URL_COMPONENTSA;

BOOL InternetCrackUrlA(std::string_view url, DWORD flags, URL_COMPONENTSA* components);
inline BOOL InternetCrackUrlW(std::string_view url, DWORD flags, URL_COMPONENTSW* components) {
    return InternetCrackUrlA(url, flags, components);
}
