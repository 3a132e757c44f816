#include "References.h"

#include "XmlNames.h"

#include "platform/Utf8.h"

#include <cstdint>

namespace platform::xml_detail {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Reads the reference that starts at raw[i] ("&"). On success sets i past its ";" and
// cp to the character it stands for.
Result<void> ReadReference(std::string_view raw, std::size_t& i, std::uint32_t& cp) {
    const std::size_t semicolon = raw.find(';', i);
    if (semicolon == std::string_view::npos) {
        return Unexpected(ErrorKind::Malformed, "\"&\" that starts no reference");
    }
    const std::string_view body = raw.substr(i + 1, semicolon - i - 1);
    if (body.size() > 1 && body[0] == '#') {
        const bool hex = body[1] == 'x';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty())
            return Unexpected(ErrorKind::Malformed, "malformed character reference");
        std::uint64_t value = 0;
        for (const char c : digits) {
            if (hex ? !IsHex(c) : !(c >= '0' && c <= '9')) {
                return Unexpected(ErrorKind::Malformed, "malformed character reference");
            }
            const std::uint32_t digit = c <= '9'
                                            ? static_cast<std::uint32_t>(c - '0')
                                            : static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
            value = value * (hex ? 16 : 10) + digit;
            if (value > 0x10FFFF) break;
        }
        if (value > 0x10FFFF || !IsXmlChar(static_cast<std::uint32_t>(value))) {
            return Unexpected(ErrorKind::Malformed,
                              "&" + std::string(body) + "; names no allowed character");
        }
        cp = static_cast<std::uint32_t>(value);
    } else if (body == "lt") {
        cp = '<';
    } else if (body == "gt") {
        cp = '>';
    } else if (body == "amp") {
        cp = '&';
    } else if (body == "apos") {
        cp = '\'';
    } else if (body == "quot") {
        cp = '"';
    } else if (IsXmlName(body)) {
        return Unexpected(ErrorKind::Malformed, "undefined entity &" + std::string(body) + ";");
    } else {
        return Unexpected(ErrorKind::Malformed, "\"&\" that starts no reference");
    }
    i = semicolon + 1;
    return Ok();
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(utf8::Encode(static_cast<char32_t>(cp), bytes)));
}

}  // namespace

Result<RawTextFacts> CheckRawValue(std::string_view raw, bool attribute, std::size_t& errorAt) {
    RawTextFacts facts;
    facts.blank = true;
    std::size_t i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '&') {
            std::uint32_t cp = 0;
            const std::size_t at = i;
            if (auto read = ReadReference(raw, i, cp); !read) {
                errorAt = at;
                return Unexpected(std::move(read).error());
            }
            facts.needsDecoding = true;
            if (!(cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r')) facts.blank = false;
            continue;
        }
        if (IsBlank(c)) {
            if (c == '\r' || (attribute && c != ' ')) facts.needsDecoding = true;
        } else {
            facts.blank = false;
            if (attribute && c == '<') {
                errorAt = i;
                return Unexpected(ErrorKind::Malformed, "\"<\" in an attribute value");
            }
            if (!attribute && c == ']' && raw.substr(i, 3) == "]]>") {
                errorAt = i;
                return Unexpected(ErrorKind::Malformed, "\"]]>\" in text");
            }
        }
        ++i;
    }
    return facts;
}

std::string DecodeValue(std::string_view raw, bool attribute) {
    std::string out;
    out.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '&') {
            std::uint32_t cp = 0;
            if (!ReadReference(raw, i, cp)) return out;  // checked before: cannot happen
            AppendUtf8(out, cp);
            continue;
        }
        ++i;
        if (c == '\r') {
            if (i < raw.size() && raw[i] == '\n') ++i;
            out += attribute ? ' ' : '\n';
        } else if (attribute && (c == '\n' || c == '\t')) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string NormalizeLineEnds(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\r') {
            out += raw[i];
            continue;
        }
        out += '\n';
        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    }
    return out;
}

}  // namespace platform::xml_detail
