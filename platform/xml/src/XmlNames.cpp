#include "XmlNames.h"

#include <libxml/tree.h>

#include <cstdint>
#include <string>

namespace platform::xml_detail {
namespace {

bool IsAsciiNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsAsciiNameChar(unsigned char c) {
    return IsAsciiNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// Decodes one UTF-8 sequence at text[i]; false for malformed, overlong or surrogate forms.
bool DecodeUtf8(std::string_view text, std::size_t& i, std::uint32_t& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t extra = 0;
    std::uint32_t min = 0;
    if (lead < 0x80) {
        cp = lead;
        ++i;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, min = 0x80, cp = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, min = 0x800, cp = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, min = 0x10000, cp = lead & 0x07u;
    } else {
        return false;
    }
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
        const unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (c & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
    return true;
}

bool IsXmlChar(std::uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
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
    bool ascii = true;
    for (const char ch : name) {
        if (static_cast<unsigned char>(ch) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        if (!IsAsciiNameStart(static_cast<unsigned char>(name[0]))) return false;
        for (const char ch : name.substr(1)) {
            if (!IsAsciiNameChar(static_cast<unsigned char>(ch))) return false;
        }
        return true;
    }
    // Non-ASCII letters follow libxml2's tables, the same ones its parser applies when it
    // reads the name back. It expects well-formed, NUL-terminated UTF-8.
    if (!IsValidXmlText(name)) return false;
    const std::string copy(name);
    return xmlValidateNCName(reinterpret_cast<const xmlChar*>(copy.c_str()), 0) == 0;
}

}  // namespace platform::xml_detail
