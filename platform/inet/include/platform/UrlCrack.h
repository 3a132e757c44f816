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
// So a numeric IPv4 host stays as written ("http://0xa/" gives "0xa", "http://127.1/"
// gives "127.1"), where libcurl and the engine read the dotted address they connect to
// (0.0.0.10, 127.0.0.1): such a host, starting with a digit, can be no site name of the
// settings document, and the engine hands the filter its URLs in the dotted form.
// Text is UTF-8 on this platform, so the A and W forms are the same function.
//
// The cracker allocates nothing and copies only the host, so the filter may call it per
// request.
//
// The rules, in the order the text is read (one pass):
// - Scheme: a letter, then letters, digits, '+', '-' or '.', then ':'; compared without
//   regard to case. A one-letter scheme is a drive letter ("C:\dir", "C:/dir"): no crack.
//   No blanks are trimmed: " http://x" does not crack.
// - "mailto:", "news:", "javascript:" and "vbscript:" crack whatever follows the colon,
//   with an empty host (they name no server).
// - Every other scheme needs "//" right after the colon, else the text does not crack:
//   "about:blank", "data:...", "http:x", "file:/x" and "localhost:8080" fail.
// - The authority runs to the first '/', '?', '#' or '\' (browsers read '\' as '/' in such
//   URLs, so "http://a.example\@b.example" names a.example, as the browser will connect
//   to it). A blank or control character in it fails the crack.
// - User info is everything up to the last '@' of the authority and is dropped.
// - Host: an IPv6 literal "[...]" gives the text inside the brackets ("::1"). It must be a
//   valid IPv6 address: eight groups of one to four hex digits, or fewer with one "::",
//   the last two groups optionally as a dotted IPv4 address; no zone id. Otherwise the
//   host runs to the first ':', and a '[' or ']' in it fails the crack. Only a file URL
//   may have an empty host ("file:///home/u/a.xml"); "http://", "http:///x" and
//   "ftp://user@/" do not crack.
// - Port: after the host, ':' and digits of a number up to 65535, or nothing; any
//   other text after the host fails the crack.
// - ICU_DECODE turns each %XX (two hex digits) of the host into its byte; a '%' without
//   two hex digits stays as it is. A host holding a NUL byte (raw or "%00") fails the crack:
//   callers treat the host as C text, and a cut-off name would be judged as another site.
//   So does a decoded host holding '[', ']' or '@' ("http://%5b%3a%3a1%5d/"): readers
//   that decode before they split (libcurl, the engine) would take it for an IPv6 literal
//   or user info and name another host than the one judged.
// - The host and its NUL must fit lpszHostName's dwHostNameLength characters, else the
//   crack fails. On failure nothing in *components changes; on success nScheme is set and
//   the host written with dwHostNameLength its length. A null lpszHostName skips the host
//   (dwHostNameLength then stays as it is).
//
// Why not libcurl's URL API: curl_url() allocates a handle and copies every part on each
// parse, far more than the per-request budget of the filter allows; it knows nothing of
// WinINet's scheme numbers or its opaque schemes (it refuses "mailto:x@y" and
// "javascript:..." which the system must crack), reads "http:///x" as host "x" and
// "http://a\@b" as host "b", keeps IPv6 brackets, and cannot decode into the caller's
// fixed buffer with its size rule. The tests check that both agree on the
// host of every http and https URL that both accept.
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
