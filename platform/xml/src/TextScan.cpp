/*
 * Checks raw document text ahead of the parse and turns byte offsets into line and column for
 * error messages. ScanDocumentText tests eight bytes at once where it can, takes the rest byte by
 * byte, and stops at the first fault. The facts it returns are needed after the scan: the parse
 * writes NULs into the same buffer, and DescribePosition uses the recorded breaks to count lines
 * as if they were still there. Faults found by the scan itself need no such list, because nothing
 * has been overwritten yet.
 */
#include "TextScan.h"

#include "XmlNames.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace platform::xml_detail {
namespace {

// The words below are read with memcpy: byte 0 is the lowest.
static_assert(std::endian::native == std::endian::little);

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// For a word without bytes of 0x80 or above: 0x80 in each byte that equals c, exactly.
constexpr std::uint64_t BytesEqual(std::uint64_t word, unsigned char c) {
    // Equal bytes become 0, others 1 to 0x7F. Adding 0x7F then sets the high bit of the nonzero
    // ones; the sum is at most 0xFE, so nothing carries into the next byte. This needs c to be
    // ASCII as well.
    const std::uint64_t v = word ^ (kOnes * c);
    return ~(v + kOnes * 0x7F) & kHighs;
}

// For a word without bytes of 0x80 or above: 0x80 in each byte below 0x20.
constexpr std::uint64_t BytesBelowSpace(std::uint64_t word) {
    // 0x1F + 0x60 is 0x7F and 0x20 + 0x60 is 0x80, so the high bit separates the two; the largest
    // sum, 0xDF, cannot carry.
    return ~(word + kOnes * 0x60) & kHighs;
}

// Bytes from 0x80 up count without being decoded. A break noted in excess does no harm, since
// DescribePosition consults the list only where the text holds a NUL.
bool IsNameByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '-' || c == '.' || c >= 0x80;
}

bool IsXmlDeclarationAt(std::string_view text, std::size_t at) {
    // The byte after the target decides: "<?xml-stylesheet" is an ordinary processing instruction.
    return text.compare(at, 5, "<?xml") == 0 && at + 5 < text.size() &&
           (text[at + 5] == ' ' || text[at + 5] == '\t' || text[at + 5] == '\n' ||
            text[at + 5] == '\r' || text[at + 5] == '?');
}

Unexpected MalformedAt(std::string_view text, std::size_t offset, const std::string& what) {
    return Unexpected(ErrorKind::Malformed, DescribePosition(text, offset) + ": " + what);
}

std::string CharacterName(std::uint32_t cp) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    return name;
}

}  // namespace

std::size_t TextStart(std::string_view text) { return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; }

Result<TextFacts> ScanDocumentText(std::string_view text) {
    TextFacts facts;
    const std::size_t declaration = TextStart(text);
    const bool hasDeclaration = IsXmlDeclarationAt(text, declaration);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        // Eight bytes at a time while they are ASCII without "!" or "?" and their only
        // control characters are line feeds (the common case of a list, a line per entry).
        if (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            if ((word & kHighs) == 0 && (BytesEqual(word, '!') | BytesEqual(word, '?')) == 0) {
                std::uint64_t feeds = BytesEqual(word, '\n');
                if (BytesBelowSpace(word) == feeds) {
                    for (; feeds != 0; feeds &= feeds - 1) {
                        // A line feed in byte 2 gives the mask 0x800000, with 23 trailing zeros,
                        // and 23 / 8 is 2.
                        const std::size_t at =
                            i + static_cast<std::size_t>(std::countr_zero(feeds)) / 8;
                        if (at > 0 && IsNameByte(bytes[at - 1])) {
                            facts.breaksAfterNames.push_back(static_cast<std::uint32_t>(at));
                        }
                    }
                    i += 8;
                    continue;
                }
            }
        }
        // Byte by byte up to the end of this word (a sequence may run past it).
        const std::size_t end = i + 8 < size ? i + 8 : size;
        while (i < end) {
            const unsigned char c = bytes[i];
            if (c >= 0x80) {
                std::uint32_t cp = 0;
                const std::size_t at = i;
                if (!DecodeUtf8(text, i, cp)) return MalformedAt(text, at, "not valid UTF-8");
                if (!IsXmlChar(cp)) {
                    return MalformedAt(text, at,
                                       "character " + CharacterName(cp) + " is not allowed");
                }
                facts.nonAscii = true;
                continue;
            }
            if (c < 0x20) {
                if (c == '\n' || c == '\r') {
                    if (i > 0 && IsNameByte(bytes[i - 1])) {
                        // Of a CR LF after a name only the CR is noted, because the LF then
                        // follows a CR and not a name byte.
                        facts.breaksAfterNames.push_back(
                            static_cast<std::uint32_t>(i) |
                            (c == '\r' ? TextFacts::kCarriageReturn : 0u));
                    }
                } else if (c != '\t') {
                    return MalformedAt(text, i,
                                       "character " + CharacterName(c) + " is not allowed");
                }
            } else if ((c == '!' || c == '?') && i > 0 && bytes[i - 1] == '<') {
                // The "?" of the declaration itself stands at offset 1, or at 4 behind a byte
                // order mark.
                if (!(hasDeclaration && i == declaration + 1)) facts.markupDeclarations = true;
            }
            ++i;
        }
    }
    return facts;
}

std::string DescribePosition(std::string_view text, std::size_t offset,
                             const std::vector<std::uint32_t>& breaksAfterNames) {
    if (offset > text.size()) offset = text.size();
    std::size_t line = 1;
    std::size_t lineStart = 0;
    std::size_t next = 0;  // the next entry of breaksAfterNames
    for (std::size_t i = 0; i < offset; ++i) {
        char c = text[i];
        // The scan refuses NUL, so one met here was written by the parse. The entries ascend, so
        // next only moves forward; a NUL without an entry is left as it is and ends no line.
        if (c == '\0') {
            while (next < breaksAfterNames.size() &&
                   (breaksAfterNames[next] & ~TextFacts::kCarriageReturn) < i) {
                ++next;
            }
            if (next < breaksAfterNames.size() &&
                (breaksAfterNames[next] & ~TextFacts::kCarriageReturn) == i) {
                c = (breaksAfterNames[next] & TextFacts::kCarriageReturn) ? '\r' : '\n';
            }
        }
        // In CR LF the LF ends the line, so the pair counts once.
        if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    std::size_t column = 1;
    for (std::size_t i = lineStart; i < offset; ++i) {
        // UTF-8 continuation bytes (10xxxxxx) start no character: C3 A9 moves the column by one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace platform::xml_detail
