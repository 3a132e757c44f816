/*
 * Turns a tree of registry keys into line-based text and reads it back. SerializeHive walks the
 * tree from the root, giving each key a section line with its full path, then its values.
 * ParseHive goes through the lines, has ParseSection find or create the key a section names, and
 * passes value lines to ParseValue for that current key. Key paths and quoted texts use different
 * escapes, so AppendKeyName must stay in step with UnescapeKeyName, and AppendQuoted with
 * TakeQuoted.
 */
#include "RegistryFormat.h"

#include "RegistryNames.h"
#include "platform/Registry.h"
#include "platform/Utf8.h"

#include <cstdio>
#include <optional>

namespace platform::registry {
namespace {

constexpr std::string_view kSignature = "Palisar Registry Version 1";
constexpr char kHexDigits[] = "0123456789abcdef";

// Writes the byte as two lowercase hex digits behind its prefix; a prefix1 of 0 is left out. Byte
// 0x1F becomes %1f in a key name and \x1f in a quoted text.
void AppendHexByte(std::string& out, char prefix1, char prefix2, unsigned char byte) {
    if (prefix1 != 0) out += prefix1;
    out += prefix2;
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
}

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// Copies well-formed multi-byte UTF-8 as it is; hands every other byte to escapeByte.
template <typename EscapeByte>
void AppendEscaped(std::string& out, std::string_view text, EscapeByte escapeByte) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto byte = static_cast<unsigned char>(text[pos]);
        std::size_t length = utf8::SequenceLength(text, pos);
        if (length > 1) {
            out.append(text.substr(pos, length));
            pos += length;
        } else {
            // Only a length of 1 counts as valid UTF-8 here. Bytes go on singly, so a broken
            // sequence is escaped byte by byte and survives the round trip.
            escapeByte(out, byte, length == 1);
            ++pos;
        }
    }
}

void AppendKeyName(std::string& out, std::string_view name) {
    AppendEscaped(out, name, [](std::string& o, unsigned char byte, bool utf8) {
        // The percent sign is escaped because it starts an escape, control bytes because a line
        // feed would end the section line. A backslash passes through, so a name must not contain
        // one: the reader would take it for a separator.
        if (!utf8 || IsControl(byte) || byte == '%') {
            AppendHexByte(o, 0, '%', byte);
        } else {
            o += static_cast<char>(byte);
        }
    });
}

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    AppendEscaped(out, text, [](std::string& o, unsigned char byte, bool utf8) {
        switch (byte) {
            case '\\':
                o += "\\\\";
                return;
            case '"':
                o += "\\\"";
                return;
            case '\n':
                o += "\\n";
                return;
            case '\r':
                o += "\\r";
                return;
            case '\t':
                o += "\\t";
                return;
            default:
                break;
        }
        if (!utf8 || IsControl(byte)) {
            AppendHexByte(o, '\\', 'x', byte);
        } else {
            o += static_cast<char>(byte);
        }
    });
    out += '"';
}

// Recurses once per level. A key's values must come before its subkeys, since the reader gives
// value lines to the latest section. A key without values still gets its section, or it would be
// lost.
void AppendKey(std::string& out, const RegKey& key, const std::string& path) {
    out += '\n';
    out += '[';
    out += path;
    out += "]\n";
    for (const RegValue& value : key.Values()) {
        if (value.name.empty()) {
            out += '@';
        } else {
            AppendQuoted(out, value.name);
        }
        out += '=';
        if (value.type == REG_DWORD) {
            char digits[16];
            // Eight digits, as ParseValue demands: 255 gives dword:000000ff. With the ending NUL
            // that is 15 of the 16 bytes.
            std::snprintf(digits, sizeof digits, "dword:%08x", static_cast<unsigned>(value.number));
            out += digits;
        } else {
            AppendQuoted(out, value.text);
        }
        out += '\n';
    }
    for (const auto& subkey : key.Subkeys()) {
        std::string subPath = path;
        subPath += '\\';
        AppendKeyName(subPath, subkey->Name());
        AppendKey(out, *subkey, subPath);
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<unsigned char> HexByte(std::string_view text, std::size_t pos) {
    // pos may equal the size, as after a trailing percent sign, so both digits must exist before
    // either is read.
    if (pos + 2 > text.size()) return std::nullopt;
    int high = HexValue(text[pos]);
    int low = HexValue(text[pos + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    return static_cast<unsigned char>(high * 16 + low);
}

// Reads a quoted text at the start of line and removes it from line.
std::optional<std::string> TakeQuoted(std::string_view& line) {
    if (line.empty() || line.front() != '"') return std::nullopt;
    std::string text;
    std::size_t pos = 1;
    while (pos < line.size()) {
        char c = line[pos];
        if (c == '"') {
            line.remove_prefix(pos + 1);
            return text;
        }
        if (c != '\\') {
            text += c;
            ++pos;
            continue;
        }
        if (pos + 1 >= line.size()) return std::nullopt;
        char escape = line[pos + 1];
        // Now past the backslash and its letter, so for \x41 HexByte starts at the 4 and gives the
        // letter A.
        pos += 2;
        switch (escape) {
            case '\\':
                text += '\\';
                break;
            case '"':
                text += '"';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'x': {
                auto byte = HexByte(line, pos);
                if (!byte) return std::nullopt;
                text += static_cast<char>(*byte);
                pos += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::string> UnescapeKeyName(std::string_view step) {
    std::string name;
    for (std::size_t pos = 0; pos < step.size(); ++pos) {
        if (step[pos] != '%') {
            name += step[pos];
            continue;
        }
        auto byte = HexByte(step, pos + 1);
        // An escaped backslash is refused: the name would hold a separator, and no path split by
        // SplitKeyPath could reach it.
        if (!byte || *byte == '\\') return std::nullopt;
        name += static_cast<char>(*byte);
        pos += 2;
    }
    if (name.empty() || name.size() > kMaxKeyNameLength) return std::nullopt;
    return name;
}

// Walks down from the root, creating the keys that are missing: HKEY_CURRENT_USER\A\B gives A,
// then B inside it, and the hive name alone gives the root. Null means another hive's name, a bad
// step or too many levels; keys created before the bad step stay in the tree.
RegKey* ParseSection(std::string_view path, std::string_view hiveName, RegKey& root) {
    std::size_t cut = path.find('\\');
    if (!NamesEqual(path.substr(0, cut), hiveName)) return nullptr;
    RegKey* key = &root;
    std::size_t depth = 0;
    while (cut != std::string_view::npos) {
        path.remove_prefix(cut + 1);
        cut = path.find('\\');
        auto name = UnescapeKeyName(path.substr(0, cut));
        if (!name || ++depth > kMaxKeyDepth) return nullptr;
        RegKey* next = key->FindSubkey(*name);
        key = next != nullptr ? next : &key->AddSubkey(std::move(*name));
    }
    return key;
}

// The key is changed only at the end, once the whole line has been accepted.
bool ParseValue(std::string_view line, RegKey& key) {
    RegValue value;
    if (!line.empty() && line.front() == '@') {
        line.remove_prefix(1);
    } else {
        auto name = TakeQuoted(line);
        if (!name) return false;
        value.name = std::move(*name);
    }
    if (line.empty() || line.front() != '=') return false;
    line.remove_prefix(1);
    constexpr std::string_view kDword = "dword:";
    if (line.substr(0, kDword.size()) == kDword) {
        line.remove_prefix(kDword.size());
        // Exactly eight hex digits fill 32 bits, so the sum below cannot overflow.
        if (line.size() != 8) return false;
        DWORD number = 0;
        for (char c : line) {
            int digit = HexValue(c);
            if (digit < 0) return false;
            number = number * 16 + static_cast<DWORD>(digit);
        }
        value.type = REG_DWORD;
        value.number = number;
    } else {
        auto text = TakeQuoted(line);
        if (!text || !line.empty()) return false;
        // A NUL cannot be part of a stored text; it would be cut off on writing.
        if (text->find('\0') != std::string::npos) return false;
        value.type = REG_SZ;
        value.text = std::move(*text);
    }
    key.SetValue(std::move(value));
    return true;
}

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

std::string SerializeHive(const RegKey& root, std::string_view hiveName) {
    std::string out(kSignature);
    out += '\n';
    AppendKey(out, root, std::string(hiveName));
    return out;
}

bool ParseHive(std::string_view text, std::string_view hiveName, RegKey& root,
               std::size_t* badLine) {
    bool signed_ = false;
    RegKey* current = nullptr;
    std::size_t lineNumber = 0;
    const auto fail = [&] {
        if (badLine != nullptr) *badLine = lineNumber;
        return false;
    };
    while (!text.empty()) {
        ++lineNumber;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // IsBlank must come first: it is true for an empty line, which has no front character to
        // look at.
        if (IsBlank(line) || line.front() == ';') continue;
        if (!signed_) {
            if (line != kSignature) return fail();
            signed_ = true;
        } else if (line.front() == '[') {
            if (line.size() < 2 || line.back() != ']') return fail();
            current = ParseSection(line.substr(1, line.size() - 2), hiveName, root);
            if (current == nullptr) return fail();
        } else if (current == nullptr || !ParseValue(line, *current)) {
            // A value line ahead of the first section also ends here, as it has no key to go to.
            return fail();
        }
    }
    // Text with no content lines gets here without a signature and counts as an empty hive;
    // UpdateHive relies on that when the file does not exist.
    return true;
}

}  // namespace platform::registry
