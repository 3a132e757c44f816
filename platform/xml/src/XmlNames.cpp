/*
 * Decides which strings may stand as names or as text, reading UTF-8 one code point at a time and
 * giving up at the first that fails. Names to be created go by the fourth edition's classes,
 * looked up in range tables; names a document already spells go by the fifth edition's, written
 * out as comparisons. Both meet in one template that holds the first code point to a start rule
 * and the rest to a wider one. Nothing here keeps state.
 */
#include "XmlNames.h"

#include "NameTables.h"

#include <algorithm>
#include <iterator>

namespace platform::xml_detail {
namespace {

bool IsAsciiNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsAsciiNameChar(unsigned char c) {
    return IsAsciiNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// The ranges must be sorted by first and must not overlap.
template <std::size_t N>
bool InRanges(const CodePointRange (&ranges)[N], std::uint32_t cp) {
    // Finds the first range that begins after cp, so only the one before it can hold cp. When cp
    // lies below every range there is none before, and the test against begin keeps prev from
    // stepping out of the table.
    const auto* it =
        std::upper_bound(std::begin(ranges), std::end(ranges), cp,
                         [](std::uint32_t c, const CodePointRange& r) { return c < r.first; });
    return it != std::begin(ranges) && cp <= std::prev(it)->last;
}

bool IsFourthEditionStart(std::uint32_t cp) {
    return cp < 0x80 ? IsAsciiNameStart(static_cast<unsigned char>(cp))
                     : InRanges(kNameStartRanges, cp);
}

bool IsFourthEditionChar(std::uint32_t cp) {
    return cp < 0x80 ? IsAsciiNameChar(static_cast<unsigned char>(cp)) : InRanges(kNameRanges, cp);
}

// XML 1.0 fifth edition, NameStartChar and NameChar.
bool IsFifthEditionStart(std::uint32_t cp) {
    if (cp < 0x80) return IsAsciiNameStart(static_cast<unsigned char>(cp)) || cp == ':';
    return (cp >= 0xC0 && cp <= 0xD6) || (cp >= 0xD8 && cp <= 0xF6) ||
           (cp >= 0xF8 && cp <= 0x2FF) || (cp >= 0x370 && cp <= 0x37D) ||
           (cp >= 0x37F && cp <= 0x1FFF) || (cp >= 0x200C && cp <= 0x200D) ||
           (cp >= 0x2070 && cp <= 0x218F) || (cp >= 0x2C00 && cp <= 0x2FEF) ||
           (cp >= 0x3001 && cp <= 0xD7FF) || (cp >= 0xF900 && cp <= 0xFDCF) ||
           (cp >= 0xFDF0 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0xEFFFF);
}

bool IsFifthEditionChar(std::uint32_t cp) {
    if (cp < 0x80) return IsAsciiNameChar(static_cast<unsigned char>(cp)) || cp == ':';
    return IsFifthEditionStart(cp) || cp == 0xB7 || (cp >= 0x300 && cp <= 0x36F) ||
           (cp >= 0x203F && cp <= 0x2040);
}

template <typename Start, typename Rest>
bool IsName(std::string_view name, Start isStart, Rest isRest) {
    if (name.empty()) return false;
    std::size_t i = 0;
    bool first = true;
    while (i < name.size()) {
        std::uint32_t cp = 0;
        // A successful decode moves i forward, which is what ends the loop.
        if (!DecodeUtf8(name, i, cp)) return false;
        if (first ? !isStart(cp) : !isRest(cp)) return false;
        first = false;
    }
    return true;
}

}  // namespace

bool IsValidXmlText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t cp = 0;
        if (!DecodeUtf8(text, i, cp) || !IsXmlChar(cp)) return false;
    }
    return true;
}

bool IsValidNcName(std::string_view name) {
    if (name.empty()) return false;
    // A first byte of 0x80 or above passes here and is judged later as a whole code point.
    if (!IsAsciiNameStart(static_cast<unsigned char>(name[0])) &&
        static_cast<unsigned char>(name[0]) < 0x80) {
        return false;
    }
    bool ascii = true;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80) {
            ascii = false;
            break;
        }
        if (!IsAsciiNameChar(c)) return false;
    }
    if (ascii) return true;
    return IsName(name, IsFourthEditionStart, IsFourthEditionChar);
}

bool IsXmlName(std::string_view name) {
    return IsName(name, IsFifthEditionStart, IsFifthEditionChar);
}

}  // namespace platform::xml_detail
