// The URL helpers every filter decision uses: the scheme of a URL, its upper-cased host,
// and the same-site rule that tells a page's own resources from foreign ones.
//
// Two forms of ExtractHost: one into a std::string (for hosts the filter keeps), and one
// into a HostBuffer on the caller's stack, so a request decision parses its URL once and
// allocates nothing that outlives it.
//
// ParseUrl reads an http(s) URL once, from its first byte to the end of its host: it checks
// the scheme, upper-cases the host straight into the HostBuffer, notes its first '.' and
// folds its hash (HostHash.h) on the way, and never measures the rest of the URL. Whatever
// that pass does not decide on its own (user info, escapes, IPv6 literals, non-ASCII
// letters, other schemes, anything malformed) goes to the URL parser and the system's
// upper-casing, so every URL gives the very scheme and host (or the very failure) that
// they give.
#pragma once

#include "platform/UrlCrack.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace filter {

// The URL parser's host buffer: a host of 260 or more characters does not parse.
inline constexpr std::size_t kHostChars = 260;

// What the same-site rule asks of a host, found once when the host is taken rather than
// again for every window it is compared with: its first '.', its length in characters, its
// hash, and for a host that begins with 'W' the hash of what the rule compares once the
// leading label is dropped.
struct HostFacts {
    bool ascii = true;
    bool hasNul = false;                       // a decoded %00 inside the host
    bool longerThanFour = false;               // in characters
    std::size_t dot = std::string_view::npos;  // the first '.'
    std::uint64_t hash = 0;                    // HashHost of the host
    // HashHost of the text after the first '.' when the host begins with 'W' and has one;
    // 0 for any other host.
    std::uint64_t restHash = 0;

    static HostFacts Of(std::string_view host);
};

// An upper-cased host held on the caller's stack. Upper-casing can lengthen a UTF-8 text
// by at most half (a two-byte letter whose capital takes three bytes), so twice the parser's
// buffer always suffices.
struct HostBuffer {
    char text[2 * kHostChars];
    std::size_t length = 0;  // text[length] is NUL
    HostFacts facts;

    std::string_view View() const { return {text, length}; }
};

// A page's upper-cased host as a window keeps it. The first Assign makes room for any host
// and Reset keeps the storage, so a window that navigates on allocates nothing.
class PageHost {
public:
    static PageHost From(std::string text);

    void Assign(const HostBuffer& host);
    void Reset() { present_ = false; }
    bool Present() const { return present_; }
    // Null when absent.
    const PageHost* Get() const { return present_ ? this : nullptr; }
    const std::string& Text() const { return text_; }
    const HostFacts& Facts() const { return facts_; }
    // The same text (the hash decides quickly, the bytes for certain).
    bool SameTextAs(const HostBuffer& host) const {
        return present_ && facts_.hash == host.facts.hash && text_ == host.View();
    }
    bool SameTextAs(const PageHost& other) const {
        if (present_ != other.present_) return false;
        return !present_ || (facts_.hash == other.facts_.hash && text_ == other.text_);
    }

private:
    std::string text_;
    HostFacts facts_;
    bool present_ = false;
};

// The parser's scheme number (3 http, 4 https, ...), or -1 when the URL does not parse.
int GetUrlScheme(std::string_view url);
constexpr bool IsHttpScheme(int scheme) {
    return scheme == INTERNET_SCHEME_HTTP || scheme == INTERNET_SCHEME_HTTPS;
}

// The host with escapes decoded, upper-cased. On failure a string keeps its previous value
// (a HostBuffer's content is then undefined).
bool ExtractHost(std::string_view url, std::string& host);
bool ExtractHost(std::string_view url, HostBuffer& host);

// GetUrlScheme and ExtractHost from one pass: the scheme number (-1 when the URL does not
// parse) and, when it parses, the upper-cased host with its facts (empty when it cannot be
// upper-cased into the buffer). The second form takes a NUL-terminated URL and reads no
// further than the end of its host unless the URL needs the parser.
int ParseUrl(std::string_view url, HostBuffer& host);
int ParseUrl(const char* url, HostBuffer& host);

// The system's upper-casing (its code page is UTF-8 here, so nothing is lost on the way).
std::string UpperCaseHost(std::string_view text);

// Whether a request goes to the page's site: equal hosts, or equal once a leading label of
// the one host that begins with 'W' is dropped (WWW.EXAMPLE.COM and EXAMPLE.COM), provided
// both hosts are longer than four characters. An absent page host is never the same.
bool IsSameSite(const std::optional<std::string>& pageHost, std::string_view url);
// The same rule for a request host already taken by ExtractHost; pageHost may be null.
// Equivalent to IsSameSite on the page host's text and the request's URL.
bool IsSameSiteHost(const PageHost* pageHost, const HostBuffer& requestHost);
// The rule on two present hosts and their facts. Both texts are followed by a NUL.
bool IsSameSiteText(std::string_view pageHost, const HostFacts& pageFacts,
                    std::string_view requestHost, const HostFacts& requestFacts);

}  // namespace filter
