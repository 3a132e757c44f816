// The table of texts the cracker is pinned to, shared by the behaviour test, the libcurl
// agreement test and the fuzz test (as seeds).
#pragma once

#include "platform/UrlCrack.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// One text with the outcome the cracker must give for it. A row either cracks, with a scheme and a
// possibly empty host, or does not crack at all; the scheme field alone tells which. Users of the
// table therefore look at scheme first and read host only if it is set.
struct CrackCase {
    // Identifies the row in test output. The libcurl agreement test also looks for the name
    // BackslashEndsHost to treat that row as its one expected difference, so renaming the row here
    // would make that test demand equal hosts and fail.
    const char* name;
    std::string url;
    std::optional<INTERNET_SCHEME> scheme;  // nullopt: does not crack
    std::string host;                       // with ICU_DECODE
    friend void PrintTo(const CrackCase& c, std::ostream* os) { *os << c.name; }
};

// The static inside an inline function gives the whole program one table, however many sources
// include this header. It is built on the first call, in a thread-safe way, so it can be used even
// while other static objects are still being set up. The reference stays valid until static
// objects are destroyed at exit.
inline const std::vector<CrackCase>& CrackCases() {
    static const std::vector<CrackCase> cases = {
        // What the system relies on.
        {"HttpWithPath", "http://www.example.com/a/b.xml", INTERNET_SCHEME_HTTP, "www.example.com"},
        {"HttpsFolder", "https://cfg.example.org/palisar/", INTERNET_SCHEME_HTTPS,
         "cfg.example.org"},
        {"HttpNoPath", "http://example.com", INTERNET_SCHEME_HTTP, "example.com"},
        {"SchemeInCapitals", "HTTP://X", INTERNET_SCHEME_HTTP, "X"},
        {"SchemeMixedCase", "hTtPs://Host.Example/", INTERNET_SCHEME_HTTPS, "Host.Example"},
        {"UserInfoAndPortDropped", "http://user:pw@host.example:8080/p?q#f", INTERNET_SCHEME_HTTP,
         "host.example"},
        {"EmptyUserInfo", "http://@host.example/", INTERNET_SCHEME_HTTP, "host.example"},
        {"LastAtStartsHost", "http://a@b@c.example/", INTERNET_SCHEME_HTTP, "c.example"},
        {"EmptyPort", "http://host.example:/", INTERNET_SCHEME_HTTP, "host.example"},
        {"PortLeadingZeros", "http://host.example:000080/", INTERNET_SCHEME_HTTP, "host.example"},
        {"HighestPort", "https://host.example:65535/", INTERNET_SCHEME_HTTPS, "host.example"},
        {"QueryEndsHost", "http://host.example?x=1", INTERNET_SCHEME_HTTP, "host.example"},
        {"FragmentEndsHost", "http://host.example#top", INTERNET_SCHEME_HTTP, "host.example"},
        {"AtInPathIsNotUserInfo", "http://host.example/a@b.example", INTERNET_SCHEME_HTTP,
         "host.example"},
        {"BackslashEndsHost", "http://a.example\\@b.example/", INTERNET_SCHEME_HTTP, "a.example"},
        {"EscapesDecoded", "http://a%2Eexample%2ecom/", INTERNET_SCHEME_HTTP, "a.example.com"},
        {"EscapedUtf8Host", "http://caf%C3%A9.example/", INTERNET_SCHEME_HTTP,
         "caf\xC3\xA9.example"},
        {"RawUtf8Host",
         "http://\xC3\xA9"
         "cole.example/",
         INTERNET_SCHEME_HTTP,
         "\xC3\xA9"
         "cole.example"},
        {"BrokenEscapeKept", "http://a%zzb%4/", INTERNET_SCHEME_HTTP, "a%zzb%4"},
        {"EscapedBlankDecoded", "http://a%20b/", INTERNET_SCHEME_HTTP, "a b"},
        {"TrailingDotKept", "http://host.example.:80/", INTERNET_SCHEME_HTTP, "host.example."},
        {"Ipv6Literal", "http://[::1]:8080/", INTERNET_SCHEME_HTTP, "::1"},
        {"Ipv6WithUserInfo", "https://u@[2001:db8::7]/", INTERNET_SCHEME_HTTPS, "2001:db8::7"},
        {"Ipv6AllGroups", "http://[2001:DB8:0:0:8:800:200C:417A]/", INTERNET_SCHEME_HTTP,
         "2001:DB8:0:0:8:800:200C:417A"},
        {"Ipv6CompressedAtEnd", "http://[1:2:3:4:5:6:7::]/", INTERNET_SCHEME_HTTP,
         "1:2:3:4:5:6:7::"},
        {"Ipv6Unspecified", "http://[::]/", INTERNET_SCHEME_HTTP, "::"},
        {"Ipv6EmbeddedIpv4", "http://[::ffff:192.0.2.128]:80/", INTERNET_SCHEME_HTTP,
         "::ffff:192.0.2.128"},
        {"Ipv4", "http://127.0.0.1:8080/", INTERNET_SCHEME_HTTP, "127.0.0.1"},
        {"NumericHostAsWritten", "http://2130706433/", INTERNET_SCHEME_HTTP, "2130706433"},
        {"FileEmptyHost", "file:///home/u/a.xml", INTERNET_SCHEME_FILE, ""},
        {"FileWithServer", "file://server/share/a.xml", INTERNET_SCHEME_FILE, "server"},
        {"Ftp", "ftp://ftp.example.com/pub/", INTERNET_SCHEME_FTP, "ftp.example.com"},
        {"Gopher", "gopher://hole.example/", INTERNET_SCHEME_GOPHER, "hole.example"},
        {"Res", "res://viewer.dll/page.htm", INTERNET_SCHEME_RES, "viewer.dll"},
        {"UnknownSchemeWithAuthority", "ws://chat.example/", INTERNET_SCHEME_UNKNOWN,
         "chat.example"},
        {"UnknownSchemeWithDash", "chrome-extension://abc/x", INTERNET_SCHEME_UNKNOWN, "abc"},
        {"Mailto", "mailto:x@y.example", INTERNET_SCHEME_MAILTO, ""},
        {"Javascript", "javascript:alert(1)", INTERNET_SCHEME_JAVASCRIPT, ""},
        {"JavascriptWithSlashes", "javascript://host.example/%0Aalert(1)",
         INTERNET_SCHEME_JAVASCRIPT, ""},
        {"Vbscript", "vbscript:msgbox", INTERNET_SCHEME_VBSCRIPT, ""},
        {"News", "news:comp.lang.c", INTERNET_SCHEME_NEWS, ""},
        // Texts that do not crack.
        {"Empty", "", std::nullopt, ""},
        {"AbsolutePath", "/home/u/a.xml", std::nullopt, ""},
        {"RelativePath", "a.xml", std::nullopt, ""},
        {"DotPath", "./conf/a.xml", std::nullopt, ""},
        {"DrivePath", "C:\\dir\\a.xml", std::nullopt, ""},
        {"DrivePathForwardSlashes", "C:/dir/a.xml", std::nullopt, ""},
        {"SchemeRelative", "//example.com/a.xml", std::nullopt, ""},
        {"UncPath", "\\\\server\\share\\a.xml", std::nullopt, ""},
        {"BareHost", "example.com", std::nullopt, ""},
        {"BareHostWithPath", "example.com/path", std::nullopt, ""},
        {"BareHostWithPort", "localhost:8080", std::nullopt, ""},
        {"BareHostWithPortAndQuery", "localhost:8080?", std::nullopt, ""},
        {"BareHostWithPortAndPath", "example.com:80/a.xml", std::nullopt, ""},
        {"About", "about:blank", std::nullopt, ""},
        {"Data", "data:text/plain,hi", std::nullopt, ""},
        {"HttpWithoutSlashes", "http:example.com", std::nullopt, ""},
        {"HttpOneSlash", "http:/example.com", std::nullopt, ""},
        {"FileOneSlash", "file:/home/u/a.xml", std::nullopt, ""},
        {"HttpEmptyHost", "http://", std::nullopt, ""},
        {"HttpThreeSlashes", "http:///x", std::nullopt, ""},
        {"HttpOnlyUserInfo", "http://user@/", std::nullopt, ""},
        {"HttpOnlyPort", "http://:80/", std::nullopt, ""},
        {"LeadingBlank", " http://example.com/", std::nullopt, ""},
        {"SchemeStartsWithDigit", "1http://example.com/", std::nullopt, ""},
        {"BlankInHost", "http://exa mple.com/", std::nullopt, ""},
        {"TabInUserInfo", "http://a\tb@example.com/", std::nullopt, ""},
        {"RawNulInHost", std::string("http://a\0b.example/", 19), std::nullopt, ""},
        {"EscapedNulInHost", "http://good.example%00.evil.example/", std::nullopt, ""},
        {"PortNotNumber", "http://host.example:abc/", std::nullopt, ""},
        {"PortTooLarge", "http://host.example:65536/", std::nullopt, ""},
        {"TwoPorts", "http://host.example:80:81/", std::nullopt, ""},
        {"Ipv6Unclosed", "http://[::1/", std::nullopt, ""},
        {"Ipv6Empty", "http://[]/", std::nullopt, ""},
        {"Ipv6WithName", "http://[evil.example]/", std::nullopt, ""},
        {"Ipv6WithZone", "http://[fe80::1%25eth0]/", std::nullopt, ""},
        {"Ipv6TextAfterBracket", "http://[::1]x/", std::nullopt, ""},
        // Hosts that libcurl or the engine would read as another host than ours.
        {"Ipv6ZoneHoldingAt", "http://u@[::1%@evil.example]/", std::nullopt, ""},
        {"Ipv6ZoneHoldingAtNoUser", "http://[::1%@evil.example]/", std::nullopt, ""},
        {"EscapedBrackets", "http://%5b%3a%3a%7a/", std::nullopt, ""},
        {"EscapedIpv6Literal", "http://%5B::1%5D/", std::nullopt, ""},
        {"EscapedCloseBracket", "http://a%5dx.example/", std::nullopt, ""},
        {"EscapedAt", "http://evil.example%40good.example/", std::nullopt, ""},
        {"RawCloseBracketInHost", "http://evil.example]/", std::nullopt, ""},
        {"RawBracketsInsideHost", "http://a[::1]/", std::nullopt, ""},
        {"Ipv6DoubledClose", "http://[::1]]/", std::nullopt, ""},
        {"Ipv6OneGroup", "http://[1]/", std::nullopt, ""},
        {"Ipv6TripleColon", "http://[:::]/", std::nullopt, ""},
        {"Ipv6TwoCompressions", "http://[1::2::3]/", std::nullopt, ""},
        {"Ipv6NineGroups", "http://[1:2:3:4:5:6:7:8:9]/", std::nullopt, ""},
        {"Ipv6SevenGroups", "http://[1:2:3:4:5:6:7]/", std::nullopt, ""},
        {"Ipv6LongGroup", "http://[12345::1]/", std::nullopt, ""},
        {"Ipv6LeadingSingleColon", "http://[:1:2:3:4:5:6:7]/", std::nullopt, ""},
        {"Ipv6TrailingSingleColon", "http://[1:2:3:4:5:6:7:]/", std::nullopt, ""},
        {"Ipv6ShortIpv4", "http://[::1.2.3]/", std::nullopt, ""},
        {"Ipv6Ipv4LeadingZero", "http://[::01.2.3.4]/", std::nullopt, ""},
        {"Ipv6Ipv4NotLast", "http://[::1.2.3.4:1]/", std::nullopt, ""},
        {"Ipv6OnlyDots", "http://[...]/", std::nullopt, ""},
    };
    return cases;
}
