#include "filter/UrlHost.h"

#include "filter/HostHash.h"
#include "platform/TextCase.h"
#include "platform/Urlmon.h"
#include "platform/Utf8.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace filter {
namespace {

// Parses into a buffer of the parser's size; the host lands in `buffer`.
bool CrackHost(std::string_view url, char (&buffer)[kHostChars], std::size_t& length, int* scheme) {
    URL_COMPONENTSW parts;
    parts.lpszHostName = buffer;
    parts.dwHostNameLength = static_cast<DWORD>(kHostChars);
    if (!InternetCrackUrlW(url, ICU_DECODE, &parts)) return false;
    length = parts.dwHostNameLength;
    if (scheme) *scheme = parts.nScheme;
    return true;
}

// The rule's 'W' case: drop `withW` up to and including its first '.', compare the rest
// with the other host exactly.
bool RestEquals(std::string_view withW, std::size_t dot, std::string_view other) {
    if (dot == std::string_view::npos) return false;
    const std::string_view rest = withW.substr(dot + 1);
    return rest.size() == other.size() && std::memcmp(rest.data(), other.data(), rest.size()) == 0;
}

// Both arguments are NUL-terminated.
bool HostsEqual(const char* a, const char* b) { return CoInternetCompareUrl(a, b, 1) == S_OK; }

// Upper-cases a host the parser gave into the buffer, with its facts; false when the
// capitals do not fit.
bool UpperCaseInto(std::string_view raw, HostBuffer& host) {
    const std::size_t n = raw.size();
    bool ascii = true;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = raw[i];
        ascii &= static_cast<unsigned char>(c) < 0x80;
        host.text[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
    }
    host.length = n;
    if (!ascii) {
        // Rare (most non-ASCII hosts travel in their ASCII form); the copy dies here.
        const std::string upper = platform::UpperCase(raw);
        if (upper.size() >= sizeof host.text) return false;
        std::memcpy(host.text, upper.data(), upper.size());
        host.length = upper.size();
    }
    host.text[host.length] = '\0';
    host.facts = HostFacts::Of(host.View());
    return true;
}

// The parser's way, for every URL the quick pass leaves to it. `hostOk` is false when the
// URL parsed but its host could not be upper-cased into the buffer.
int ParseByCracker(std::string_view url, HostBuffer& host, bool& hostOk) {
    char buffer[kHostChars];
    std::size_t length = 0;
    int scheme = -1;
    hostOk = false;
    if (!CrackHost(url, buffer, length, &scheme)) return -1;
    hostOk = UpperCaseInto(std::string_view(buffer, length), host);
    return scheme;
}

// What a byte of an authority becomes in the quick pass: a host byte in capitals, or 0 for
// a byte that ends the host or that the pass leaves to the parser. Host bytes are the
// printable ASCII bytes the parser copies as they stand; anything it treats otherwise
// (user info, escapes, IPv6 brackets, blanks and controls, non-ASCII bytes, NUL) stops.
constexpr std::array<unsigned char, 256> MakeQuickHostBytes() {
    std::array<unsigned char, 256> bytes{};
    for (int c = 0x21; c < 0x7F; ++c)
        bytes[static_cast<std::size_t>(c)] =
            static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
    for (unsigned char c : {'/', '?', '#', '\\', ':', '@', '%', '[', ']'}) bytes[c] = 0;
    return bytes;
}
constexpr std::array<unsigned char, 256> kQuickHostBytes = MakeQuickHostBytes();

bool EndsAuthority(unsigned char c) { return c == '/' || c == '?' || c == '#' || c == '\\'; }

// A URL as a string_view: its end is its size, and a NUL inside is a byte like others.
struct SizedUrl {
    std::string_view url;
    unsigned char At(std::size_t i) const {
        return i < url.size() ? static_cast<unsigned char>(url[i]) : 0;
    }
    bool AtEnd(std::size_t i) const { return i >= url.size(); }
    bool Holds(std::size_t i, std::size_t count) const { return i + count <= url.size(); }
    const char* Data() const { return url.data(); }
    std::string_view Whole() const { return url; }
};

// A NUL-terminated URL: its end is its NUL, found by reading no further than needed.
struct TerminatedUrl {
    const char* url;
    unsigned char At(std::size_t i) const { return static_cast<unsigned char>(url[i]); }
    bool AtEnd(std::size_t i) const { return url[i] == '\0'; }
    // Its length is not known, and reading past its end is not allowed.
    bool Holds(std::size_t, std::size_t) const { return false; }
    const char* Data() const { return url; }
    std::string_view Whole() const { return url; }
};

#if defined(__SSE2__)
// One block of sixteen URL bytes of the host: the host bytes before the first byte that
// stops the quick pass, in capitals into `out` (all sixteen are written, the buffer has the
// room), the first '.', the hash of the whole words. Returns how many bytes were host bytes.
std::size_t QuickBlock(const char* in, char* out, std::size_t n, std::size_t& dot,
                       HostHasher& hasher) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    // Bytes up to 0x20 (blanks, controls, NUL) and from 0x7F (DEL, non-ASCII) as unsigned.
    __m128i stop = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(0x20)), x);
    stop = _mm_or_si128(stop, _mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(0x7F)), x));
    // The bytes that end the host or need the parser, each compared on its own (constants
    // the compiler keeps in registers or memory, not broadcast again for every block).
    const auto is = [&x](char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
    stop = _mm_or_si128(
        stop, _mm_or_si128(_mm_or_si128(is('/'), is('?')), _mm_or_si128(is('#'), is('\\'))));
    stop = _mm_or_si128(stop, _mm_or_si128(_mm_or_si128(is(':'), is('@')),
                                           _mm_or_si128(_mm_or_si128(is('%'), is('[')), is(']'))));
    const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(stop));
    const std::size_t count = stops ? static_cast<std::size_t>(std::countr_zero(stops)) : 16;
    // 'a'..'z' lose 0x20; bytes from 0x80 are negative as signed and never match.
    const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('a' - 1)),
                                        _mm_cmplt_epi8(x, _mm_set1_epi8('z' + 1)));
    __m128i upper = _mm_sub_epi8(x, _mm_and_si128(lower, _mm_set1_epi8(0x20)));
    if (count < 16) {
        // Bytes from the stop on are no part of the host: zero, as the hash pads.
        const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m128i keep = _mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(count)));
        upper = _mm_and_si128(upper, keep);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), upper);
    const unsigned dots =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('.')))) &
        ((1u << count) - 1u);
    if (dots != 0 && dot == std::string_view::npos)
        dot = n + static_cast<std::size_t>(std::countr_zero(dots));
    const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(upper));
    const auto high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(upper, 8)));
    if (count > 0) hasher.Word(low);
    if (count > 8) hasher.Word(high);
    return count;
}
#endif

bool IsLetterPair(unsigned char c, char lower) { return (c | 0x20) == lower; }

// HostFacts::restHash of a host whose first '.' is at `dot`.
std::uint64_t RestHashOf(std::string_view host, std::size_t dot) {
    if (host.empty() || host[0] != 'W' || dot == std::string_view::npos) return 0;
    return HashHost(host.substr(dot + 1));
}

// The port after the host's ':' at i: digits up to 65535 until the authority ends. Returns
// 0 with i at the authority's end, -1 for a port too large, -2 when the parser must decide.
template <class Url>
int ReadPort(const Url& url, std::size_t& i) {
    unsigned port = 0;
    for (++i; !url.AtEnd(i); ++i) {
        const unsigned char c = url.At(i);
        if (c >= '0' && c <= '9') {
            port = port * 10 + (c - '0');
            if (port > 65535) port = 65536;  // stays too large
        } else if (EndsAuthority(c)) {
            break;
        } else {
            return -2;  // user info after all, or something the parser refuses
        }
    }
    return port > 65535 ? -1 : 0;
}

// The quick pass. Returns the scheme, or -1 when the URL certainly does not parse, or -2
// when the parser must decide. On success the host is in `host` with its facts.
template <class Url>
int QuickParse(const Url& url, HostBuffer& host) {
    // "http://" or "https://", any letter case.
    if (!IsLetterPair(url.At(0), 'h') || !IsLetterPair(url.At(1), 't') ||
        !IsLetterPair(url.At(2), 't') || !IsLetterPair(url.At(3), 'p'))
        return -2;
    std::size_t i = 4;
    int scheme = INTERNET_SCHEME_HTTP;
    if (IsLetterPair(url.At(i), 's')) {
        scheme = INTERNET_SCHEME_HTTPS;
        ++i;
    }
    if (url.At(i) != ':' || url.At(i + 1) != '/' || url.At(i + 2) != '/') return -2;
    i += 3;

    // The host, straight into the buffer: capitals, the first '.', the hash a word at a time.
    char* out = host.text;
    std::size_t n = 0;
    std::size_t dot = std::string_view::npos;
    HostHasher hasher;
    // The word being gathered for the hash, in registers: reading back what was just
    // stored byte by byte would stall on every word.
    std::uint64_t word = 0;
    unsigned shift = 0;
    bool ended = false;
#if defined(__SSE2__)
    // Sixteen bytes at a time where the URL is known to hold them (every x86-64 has SSE2).
    while (!ended && n + 16 <= kHostChars && url.Holds(i, 16)) {
        const std::size_t block = QuickBlock(url.Data() + i, out + n, n, dot, hasher);
        i += block;
        n += block;
        ended = block < 16;
    }
#endif
    for (; !ended; ++i) {
        const unsigned char upper = kQuickHostBytes[url.At(i)];  // At is 0 past the end
        if (upper == 0) {
            if (shift != 0) hasher.Word(word);
            break;
        }
        if (upper == '.' && dot == std::string_view::npos) dot = n;
        out[n++] = static_cast<char>(upper);
        // A host too long for the parser's buffer fails there, unless user info follows:
        // the parser decides.
        if (n >= kHostChars) return -2;
        word |= std::uint64_t{upper} << shift;
        shift += 8;
        if (shift == 64) {
            hasher.Word(word);
            word = 0;
            shift = 0;
        }
    }
    if (n == 0) return -2;
    const unsigned char c = url.At(i);
    if (c == ':' && !url.AtEnd(i)) {
        if (const int port = ReadPort(url, i); port < 0) return port;
    } else if (!url.AtEnd(i) && !EndsAuthority(c)) {
        return -2;
    }
    out[n] = '\0';
    host.length = n;
    HostFacts& facts = host.facts;
    facts.ascii = true;
    facts.hasNul = false;
    facts.longerThanFour = n > 4;
    facts.dot = dot;
    facts.hash = hasher.Finish(n);
    facts.restHash = RestHashOf(host.View(), dot);
    return scheme;
}

#if defined(__SSE2__)
std::uint64_t Load8(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// The bytes of a block the block scan takes on its own (letters, digits, '.' and '-'), as a
// mask, and the block in capitals. Any other byte ends the scan's run; what it is (the end
// of the host, another byte the quick pass copies, or one it leaves to the parser) is for
// the rest of the pass to say.
[[gnu::always_inline]] inline unsigned PlainHostBytes(__m128i x, __m128i& upper) {
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(x, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(25)), letter);
    const __m128i digit = _mm_sub_epi8(x, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
    const __m128i isMark =
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('.')), _mm_cmpeq_epi8(x, _mm_set1_epi8('-')));
    // A letter loses 0x20: 'a' becomes 'A', 'A' stays.
    upper = _mm_andnot_si128(_mm_and_si128(isLetter, _mm_set1_epi8(0x20)), x);
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(isLetter, isDigit), isMark)));
}

// The first '.' of n host bytes in `text`, which holds at least 16 readable bytes past any
// of them.
std::size_t FirstDot(const char* text, std::size_t n) {
    for (std::size_t at = 0; at < n; at += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        unsigned dots =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('.'))));
        if (n - at < 16) dots &= (1u << (n - at)) - 1u;
        if (dots != 0) return at + static_cast<std::size_t>(std::countr_zero(dots));
    }
    return std::string_view::npos;
}

// HashHost of n bytes in `text`, which holds at least 16 readable bytes past any of them
// (those past n count as zero).
std::uint64_t HashOfPadded(const char* text, std::size_t n) {
    HostHasher hasher;
    std::size_t at = 0;
    for (; at + 16 <= n; at += 16) hasher.Block(Load8(text + at), Load8(text + at + 8));
    if (at < n) {
        const std::size_t rest = n - at;
        const std::uint64_t low = Load8(text + at);
        const std::uint64_t high = Load8(text + at + 8);
        const auto keep = [](std::size_t bytes) {
            return bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
        };
        hasher.Block(low & keep(rest), rest > 8 ? high & keep(rest - 8) : 0);
    }
    return hasher.Finish(n);
}

// HashHost of the bytes from `from` to `n` of a host of at most 32 bytes, given as its two
// blocks with zero past its end: the words are shifted into place in registers, so the
// bytes just stored are not read back.
std::uint64_t HashOfTail(__m128i low, __m128i high, std::size_t from, std::size_t n) {
    if (from >= n) return HostHasher().Finish(0);
    std::uint64_t words[6] = {
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(low)),
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(low, 8))),
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(high)),
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(high, 8))),
        0,
        0};
    const std::size_t first = from / 8;
    const unsigned shift = static_cast<unsigned>(from % 8) * 8;
    const auto word = [&](std::size_t j) {
        const std::uint64_t a = words[first + j];
        return shift == 0 ? a : (a >> shift) | (words[first + j + 1] << (64 - shift));
    };
    HostHasher hasher;
    hasher.Block(word(0), word(1));
    if (n - from > 16) hasher.Block(word(2), word(3));
    return hasher.Finish(n - from);
}

// Where the block scan may read sixteen bytes at once. A URL of known length (a BSTR) holds
// them up to its end, and its last block is read so that it ends with the URL. A
// NUL-terminated one is read a block at a time wherever the block lies within one page of
// memory, so that no read can fault whatever follows the NUL: the NUL itself ends the host
// like any byte the scan does not take. (The bytes past the NUL are never used; the address
// and thread sanitizers, which cannot know that, are told not to look.)
struct SizedBlocks {
    static constexpr bool kSized = true;
    const char* p;
    std::size_t size;
    bool Whole(std::size_t i) const { return i + 16 <= size; }
    bool Whole32(std::size_t i) const { return i + 32 <= size; }
    bool AtEnd(std::size_t i) const { return i >= size; }
    SizedUrl Url() const { return SizedUrl{std::string_view(p, size)}; }
};
struct TerminatedBlocks {
    static constexpr bool kSized = false;
    const char* p;
    bool Whole(std::size_t i) const {
        return (reinterpret_cast<std::uintptr_t>(p + i) & 4095) <= 4096 - 16;
    }
    bool Whole32(std::size_t i) const {
        return (reinterpret_cast<std::uintptr_t>(p + i) & 4095) <= 4096 - 32;
    }
    bool AtEnd(std::size_t i) const { return p[i] == '\0'; }
    TerminatedUrl Url() const { return TerminatedUrl{p}; }
};

// The quick pass for the common host of letters, digits, dots and dashes: the scheme from
// one word, then the host sixteen bytes at a time with no branch per byte. The host's
// facts come from the capitals while they are still in registers. Anything else goes to
// the general pass, which gives the same result.
template <class Blocks>
__attribute__((no_sanitize("address", "thread"))) int QuickParseBlocks(const Blocks& url,
                                                                       HostBuffer& host) {
    const char* p = url.p;
    if (!url.Whole(0)) return QuickParse(url.Url(), host);
    // "http://" or "https://", any letter case: the letters fold with 0x20, and only the
    // letters and their capitals fold so. No byte that matches is a NUL.
    constexpr std::uint64_t kHttp = 0x2F2F3A70747468ull;     // "http://"
    constexpr std::uint64_t kHttps = 0x2F2F3A7370747468ull;  // "https://"
    const std::uint64_t head = Load8(p);
    std::size_t i;
    int scheme;
    if (((head | 0x20202020ull) & 0x00FFFFFFFFFFFFFFull) == kHttp) {
        i = 7;
        scheme = INTERNET_SCHEME_HTTP;
    } else if ((head | 0x2020202020ull) == kHttps) {
        i = 8;
        scheme = INTERNET_SCHEME_HTTPS;
    } else {
        return QuickParse(url.Url(), host);
    }
    if constexpr (Blocks::kSized) {
        if (url.size < i + 16) return QuickParse(url.Url(), host);
    }
    char* out = host.text;
    std::size_t n = 0;
    // The host's first two blocks as they were stored, kept in registers: loading them back
    // right after the stores would wait for the stores to drain. Zero until stored.
    __m128i block0 = _mm_setzero_si128();
    __m128i block1 = _mm_setzero_si128();
    bool inRegisters = true;  // false once a block was stored elsewhere
    // The usual host, shorter than 32 bytes: both blocks at once, no branch on its length.
    bool longer = true;
    if (url.Whole32(i)) {
        __m128i upper0;
        __m128i upper1;
        const unsigned plain =
            PlainHostBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), upper0) |
            (PlainHostBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16)), upper1)
             << 16);
        const auto count = static_cast<std::size_t>(std::countr_zero(~plain));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), upper0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), upper1);
        block0 = upper0;
        block1 = upper1;
        n = count;
        i += count;
        longer = count == 32;
    }
    while (longer) {
        __m128i upper;
        if (url.Whole(i)) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const unsigned plain = PlainHostBytes(x, upper);
            const auto count = static_cast<std::size_t>(std::countr_zero(~plain | 0x10000u));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), upper);
            if (n == 0)
                block0 = upper;
            else if (n == 16)
                block1 = upper;
            n += count;
            i += count;
            // A host too long for the parser's buffer: the parser decides.
            if (n >= kHostChars) return -2;
            if (count < 16) break;
            continue;
        }
        if constexpr (Blocks::kSized) {
            if (i == url.size) break;
            // The last block of the URL, of which the first `taken` bytes are host bytes
            // already in the buffer (written again, the same).
            const std::size_t taken = 16 - (url.size - i);
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + url.size - 16));
            const unsigned plain = PlainHostBytes(x, upper) >> taken;
            const auto count =
                static_cast<std::size_t>(std::countr_zero(~plain | (1u << (16 - taken))));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - taken), upper);
            inRegisters = false;
            n += count;
            i += count;
            if (n >= kHostChars) return -2;
            break;
        } else {
            // A block that would reach into the next page: rare, and the general pass
            // reads byte by byte.
            return QuickParse(url.Url(), host);
        }
    }
    if (n == 0) return QuickParse(url.Url(), host);
    if (!url.AtEnd(i)) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c == ':') {
            if (const int port = ReadPort(url.Url(), i); port < 0) return port;
        } else if (!EndsAuthority(c)) {
            // Another byte: the general pass copies it or leaves the URL to the parser.
            return QuickParse(url.Url(), host);
        }
    }
    out[n] = '\0';
    host.length = n;
    HostFacts& facts = host.facts;
    facts.ascii = true;
    facts.hasNul = false;
    facts.longerThanFour = n > 4;
    if (n <= 32) {
        // The usual host, in two blocks: the first '.' and the hashes without a loop.
        const __m128i low =
            inRegisters ? block0 : _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
        const __m128i high =
            inRegisters ? block1 : _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + 16));
        const auto keep = static_cast<std::uint32_t>((std::uint64_t{1} << n) - 1);
        const __m128i dot = _mm_set1_epi8('.');
        const std::uint32_t dots =
            (static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, dot))) |
             (static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, dot))) << 16)) &
            keep;
        facts.dot =
            dots != 0 ? static_cast<std::size_t>(std::countr_zero(dots)) : std::string_view::npos;
        // Bytes past the host count as zero.
        const __m128i length = _mm_set1_epi8(static_cast<char>(n));
        const __m128i first = _mm_and_si128(
            low, _mm_cmplt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                length));
        const __m128i second = _mm_and_si128(
            high, _mm_cmplt_epi8(
                      _mm_setr_epi8(16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31),
                      length));
        HostHasher one;
        one.Block(static_cast<std::uint64_t>(_mm_cvtsi128_si64(first)),
                  static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(first, 8))));
        HostHasher two = one;
        two.Block(static_cast<std::uint64_t>(_mm_cvtsi128_si64(second)),
                  static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(second, 8))));
        facts.hash = (n > 16 ? two : one).Finish(n);
        const bool startsWithW = (_mm_cvtsi128_si32(first) & 0xFF) == 'W';
        facts.restHash = startsWithW && dots != 0 ? HashOfTail(first, second, facts.dot + 1, n) : 0;
    } else {
        facts.dot = FirstDot(out, n);
        facts.hash = HashOfPadded(out, n);
        facts.restHash = out[0] == 'W' && facts.dot != std::string_view::npos
                             ? HashOfPadded(out + facts.dot + 1, n - facts.dot - 1)
                             : 0;
    }
    return scheme;
}
#endif

template <class Url>
int QuickParseAny(const Url& url, HostBuffer& host) {
    return QuickParse(url, host);
}

#if defined(__SSE2__)
template <>
int QuickParseAny(const SizedUrl& url, HostBuffer& host) {
    return QuickParseBlocks(SizedBlocks{url.url.data(), url.url.size()}, host);
}
template <>
int QuickParseAny(const TerminatedUrl& url, HostBuffer& host) {
    return QuickParseBlocks(TerminatedBlocks{url.url}, host);
}
#endif

template <class Url>
int Parse(const Url& url, HostBuffer& host, bool& hostOk) {
    const int quick = QuickParseAny(url, host);
    if (quick != -2) {
        hostOk = quick != -1;
        return quick;
    }
    return ParseByCracker(url.Whole(), host, hostOk);
}

int ParseInto(int scheme, bool hostOk, HostBuffer& host) {
    if (scheme != -1 && !hostOk) {
        host.length = 0;
        host.text[0] = '\0';
        host.facts = HostFacts::Of({});
    }
    return scheme;
}

}  // namespace

int GetUrlScheme(std::string_view url) {
    HostBuffer host;
    return ParseUrl(url, host);
}

std::string UpperCaseHost(std::string_view text) { return platform::UpperCase(text); }

bool ExtractHost(std::string_view url, std::string& host) {
    HostBuffer buffer;
    bool hostOk = false;
    if (Parse(SizedUrl{url}, buffer, hostOk) == -1) return false;
    if (hostOk) {
        host.assign(buffer.View());
        return true;
    }
    // Upper-casing only fails for the buffer; a kept host has no such limit.
    char raw[kHostChars];
    std::size_t length = 0;
    if (!CrackHost(url, raw, length, nullptr)) return false;
    host = UpperCaseHost(std::string_view(raw, length));
    return true;
}

bool ExtractHost(std::string_view url, HostBuffer& host) {
    bool hostOk = false;
    return Parse(SizedUrl{url}, host, hostOk) != -1 && hostOk;
}

int ParseUrl(std::string_view url, HostBuffer& host) {
#if defined(__SSE2__)
    // The quick pass's answer as it stands where it has one.
    if (const int quick = QuickParseBlocks(SizedBlocks{url.data(), url.size()}, host); quick != -2)
        return quick;
    bool hostOk = false;
    const int scheme = ParseByCracker(url, host, hostOk);
#else
    bool hostOk = false;
    const int scheme = Parse(SizedUrl{url}, host, hostOk);
#endif
    return ParseInto(scheme, hostOk, host);
}

int ParseUrl(const char* url, HostBuffer& host) {
    bool hostOk = false;
    const int scheme = Parse(TerminatedUrl{url}, host, hostOk);
    return ParseInto(scheme, hostOk, host);
}

HostFacts HostFacts::Of(std::string_view host) {
    HostFacts facts;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < host.size(); ++i) {
        const auto c = static_cast<unsigned char>(host[i]);
        if (c >= 0x80) facts.ascii = false;
        if (c == 0) facts.hasNul = true;
        if (c == '.' && facts.dot == std::string_view::npos) facts.dot = i;
        if (!platform::utf8::IsContinuation(c)) ++characters;  // continuation bytes do not count
    }
    facts.longerThanFour = characters > 4;
    facts.hash = HashHost(host);
    facts.restHash = RestHashOf(host, facts.dot);
    return facts;
}

PageHost PageHost::From(std::string text) {
    PageHost host;
    host.facts_ = HostFacts::Of(text);
    host.text_ = std::move(text);
    host.present_ = true;
    return host;
}

void PageHost::Assign(const HostBuffer& host) {
    // Room for any host the first time, so that no later navigation allocates.
    if (text_.capacity() < sizeof host.text) text_.reserve(sizeof host.text);
    text_.assign(host.View());
    facts_ = host.facts;
    present_ = true;
}

bool IsSameSiteText(std::string_view s, const HostFacts& sf, std::string_view h,
                    const HostFacts& hf) {
    // CoInternetCompareUrl compares the texts up to a NUL with CompareNoCase. Without a NUL
    // inside that is CompareNoCase on the whole hosts, and two ASCII texts of different
    // lengths are never equal under it.
    bool equal;
    if (hf.hasNul || sf.hasNul)
        equal = HostsEqual(h.data(), s.data());
    else if (hf.ascii && sf.ascii && h.size() != s.size())
        equal = false;
    else
        equal = platform::EqualNoCase(h, s);
    if (equal) return true;
    if (!hf.longerThanFour || !sf.longerThanFour) return false;
    const bool hW = h.front() == 'W';
    const bool sW = s.front() == 'W';
    if (hW && !sW) return RestEquals(h, hf.dot, s);
    if (sW && !hW) return RestEquals(s, sf.dot, h);
    return false;
}

bool IsSameSiteHost(const PageHost* pageHost, const HostBuffer& requestHost) {
    if (!pageHost) return false;  // an absent host is never the same, and counts as short
    return IsSameSiteText(pageHost->Text(), pageHost->Facts(), requestHost.View(),
                          requestHost.facts);
}

bool IsSameSite(const std::optional<std::string>& pageHost, std::string_view url) {
    HostBuffer host;
    if (!ExtractHost(url, host)) return false;
    if (!pageHost) return false;
    const PageHost page = PageHost::From(*pageHost);
    return IsSameSiteHost(&page, host);
}

}  // namespace filter
