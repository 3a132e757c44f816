/*
 * Turns the text of a flat JSON object into named values and builds such text from values. Reading
 * goes through Reader, a cursor that JsonObject::Parse drives one member at a time; any failure
 * makes the whole parse return nullopt, so no half-read object gets out. Writing goes through
 * AppendQuoted, which JsonWriter and JsonQuote share, so names and values are escaped alike.
 * JsonQuotedLength works out the size of that escaped form without building it, and has to be kept
 * in step with AppendQuoted.
 */
#include "nativehost/JsonMessage.h"

#include "platform/Utf8.h"

#include <cmath>
#include <cstdio>

namespace nativehost {
namespace {

// A cursor over the text; every reader returns false at the first thing out of place.
class Reader {
public:
    // The reader keeps a view and copies nothing, so the text must outlive it.
    explicit Reader(std::string_view text) : text_(text) {}

    void SkipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }
    bool AtEnd() const { return pos_ == text_.size(); }
    bool Take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // At the end this gives '\0', which begins no JSON value, so Parse falls through to Number and
    // fails there without a separate end check.
    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    // Matches the letters only and does not look at what follows. For "trueish" it takes "true",
    // and Parse then fails because 'i' is neither a comma nor a closing brace.
    bool Word(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    // Reads a quoted string and leaves its decoded text in out. On failure both out and the cursor
    // may stand halfway, so the caller must give up and not try another reader from there.
    bool String(std::string& out) {
        if (!Take('"')) return false;
        out.clear();
        while (pos_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c < 0x20) return false;  // control characters must be escaped
            if (c == '\\') {
                // Step over the backslash first: Escape expects the cursor on the character that
                // follows it.
                ++pos_;
                if (!Escape(out)) return false;
                continue;
            }
            // Raw text must be valid UTF-8.
            const std::size_t length = platform::utf8::SequenceLength(text_, pos_);
            if (length == 0) return false;
            out.append(text_.substr(pos_, length));
            pos_ += length;
        }
        // The text ran out before the closing quote.
        return false;
    }

    // Walks the JSON number grammar first and converts afterwards, because strtod alone would also
    // take forms that JSON forbids, such as "0x10", "inf" or ".5".
    bool Number(double& out) {
        const std::size_t start = pos_;
        Take('-');
        // A leading zero stands alone. In "012" the number ends after the 0, and Parse then fails
        // on the 1 where it wants a comma or a closing brace.
        if (Take('0')) {
        } else if (Digits() == 0) {
            return false;
        }
        // A point needs at least one digit after it, so "1." is refused.
        if (Take('.') && Digits() == 0) return false;
        if (Peek() == 'e' || Peek() == 'E') {
            ++pos_;
            if (!Take('+')) Take('-');
            if (Digits() == 0) return false;
        }
        // The grammar is checked above; strtod reads what it allows (no locale in JSON's
        // digits, and the text is copied so it ends where the number does).
        const std::string number(text_.substr(start, pos_ - start));
        char* end = nullptr;
        out = std::strtod(number.c_str(), &end);
        // A number too large for a double, such as 1e999, becomes infinity in strtod and is
        // refused here, so values that come from Parse are finite.
        return end == number.c_str() + number.size() && std::isfinite(out);
    }

private:
    std::size_t Digits() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        return pos_ - start;
    }

    // Reads exactly four hex digits, shifting the value left by four bits for each: "00e4" gives
    // 0xE4. A bad digit leaves the cursor past it, which does no harm since the parse ends there.
    bool Hex4(std::uint32_t& value) {
        // The subtraction is unsigned and relies on pos_ never passing the end of the text.
        if (text_.size() - pos_ < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    bool Escape(std::string& out) {
        if (pos_ >= text_.size()) return false;
        const char c = text_[pos_++];
        switch (c) {
            case '"':
                out.push_back('"');
                return true;
            case '\\':
                out.push_back('\\');
                return true;
            case '/':
                out.push_back('/');
                return true;
            case 'b':
                out.push_back('\b');
                return true;
            case 'f':
                out.push_back('\f');
                return true;
            case 'n':
                out.push_back('\n');
                return true;
            case 'r':
                out.push_back('\r');
                return true;
            case 't':
                out.push_back('\t');
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        std::uint32_t unit = 0;
        if (!Hex4(unit)) return false;
        char32_t cp = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate must be followed by an escaped low one.
            std::uint32_t low = 0;
            // The order of the conditions matters: each one moves the cursor for the next, and low
            // is looked at only once Hex4 has filled it.
            if (!Take('\\') || !Take('u') || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            // Each half carries ten bits. For D83D DE00 that is 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. Without the 0x10000 the pair would land on an unrelated lower code point.
            cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            // A low surrogate with no high one before it is no character, and UTF-8 has no valid
            // form for it.
            return false;
        }
        char bytes[4];
        out.append(bytes, static_cast<std::size_t>(platform::utf8::Encode(cp, bytes)));
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Whether a byte is written as it stands (printable ASCII but the quote and the backslash).
bool Plain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// Appends text as a JSON string, quotes included, and never fails: bytes that are not valid UTF-8
// are replaced instead. A change to what is written for any byte must be made in JsonQuotedLength
// too.
void AppendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (std::size_t pos = 0; pos < text.size();) {
        // Runs of plain bytes, the whole of a list of hosts, go at once.
        std::size_t run = pos;
        while (run < text.size() && Plain(static_cast<unsigned char>(text[run]))) ++run;
        if (run > pos) {
            out.append(text.substr(pos, run - pos));
            pos = run;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c >= 0x80) {
            const std::size_t length = platform::utf8::SequenceLength(text, pos);
            if (length == 0) {
                out.append("\\ufffd");
                ++pos;
            } else {
                out.append(text.substr(pos, length));
                pos += length;
            }
            continue;
        }
        ++pos;
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default:
                if (c < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    out.append(escape);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
}

}  // namespace

// Accepts one object whose values are strings, numbers, booleans or null. A nested object or array
// falls into the number branch and is refused there.
std::optional<JsonObject> JsonObject::Parse(std::string_view text) {
    Reader reader(text);
    JsonObject object;
    reader.SkipBlanks();
    if (!reader.Take('{')) return std::nullopt;
    reader.SkipBlanks();
    // An empty object is settled here, before the loop, because the loop demands a member on each
    // turn. That is also why a comma before the closing brace fails: after it, String finds no
    // quote.
    if (!reader.Take('}')) {
        for (;;) {
            reader.SkipBlanks();
            std::string name;
            if (!reader.String(name)) return std::nullopt;
            reader.SkipBlanks();
            if (!reader.Take(':')) return std::nullopt;
            reader.SkipBlanks();
            JsonValue value;
            const char c = reader.Peek();
            if (c == '"') {
                std::string s;
                if (!reader.String(s)) return std::nullopt;
                value = std::move(s);
            } else if (c == 't') {
                if (!reader.Word("true")) return std::nullopt;
                value = true;
            } else if (c == 'f') {
                if (!reader.Word("false")) return std::nullopt;
                value = false;
            } else if (c == 'n') {
                if (!reader.Word("null")) return std::nullopt;
                value = JsonNull{};
            } else {
                double number = 0;
                if (!reader.Number(number)) return std::nullopt;
                value = number;
            }
            // emplace leaves the first value in place when the name is taken and reports false, so
            // a repeated name refuses the object and neither value silently wins.
            if (!object.members_.emplace(std::move(name), std::move(value)).second)
                return std::nullopt;  // a repeated name
            reader.SkipBlanks();
            if (reader.Take('}')) break;
            if (!reader.Take(',')) return std::nullopt;
        }
    }
    reader.SkipBlanks();
    // Blanks may follow the object, but anything else after the closing brace refuses the whole
    // text.
    if (!reader.AtEnd()) return std::nullopt;
    return object;
}

// The pointer leads into the object's own map, so it is good only as long as the object is. A
// member holding JSON null is found and gives a non-null pointer; nullptr means the name is
// absent.
const JsonValue* JsonObject::Find(std::string_view name) const {
    const auto it = members_.find(name);
    return it == members_.end() ? nullptr : &it->second;
}

std::optional<std::string> JsonObject::String(std::string_view name) const {
    const JsonValue* value = Find(name);
    if (!value || !std::holds_alternative<std::string>(*value)) return std::nullopt;
    return std::get<std::string>(*value);
}

// Gives a whole number within min and max, both included. An absent name, another type, a fraction
// and a value out of range all give the same nullopt. Since numbers are kept as doubles, 3.0 and
// 3e0 count as 3, while 0.5 does not.
std::optional<std::int64_t> JsonObject::Integer(std::string_view name, std::int64_t min,
                                                std::int64_t max) const {
    const JsonValue* value = Find(name);
    if (!value || !std::holds_alternative<double>(*value)) return std::nullopt;
    const double number = std::get<double>(*value);
    if (number != std::floor(number)) return std::nullopt;
    // The range is tested before the cast because converting a double that does not fit the
    // integer type is undefined.
    if (number < static_cast<double>(min) || number > static_cast<double>(max)) return std::nullopt;
    return static_cast<std::int64_t>(number);
}

// Begins a member, with a comma before all but the first. The size test relies on text_ holding a
// single character until the first member is added. Names are not checked for repeats, and
// JsonObject::Parse refuses an object that has one twice.
void JsonWriter::Name(std::string_view name) {
    if (text_.size() > 1) text_.push_back(',');
    AppendQuoted(text_, name);
    text_.push_back(':');
}

JsonWriter& JsonWriter::Add(std::string_view name, std::string_view value) {
    Name(name);
    AppendQuoted(text_, value);
    return *this;
}

JsonWriter& JsonWriter::Add(std::string_view name, std::int64_t value) {
    Name(name);
    text_.append(std::to_string(value));
    return *this;
}

JsonWriter& JsonWriter::Add(std::string_view name, bool value) {
    Name(name);
    text_.append(value ? "true" : "false");
    return *this;
}

// The text goes in as it stands, without quoting or checks, so the caller must pass one complete
// JSON value.
JsonWriter& JsonWriter::AddRaw(std::string_view name, std::string_view json) {
    Name(name);
    text_.append(json);
    return *this;
}

std::string JsonQuote(std::string_view text) {
    std::string out;
    // The two extra bytes are the quotes. That is the exact size for plain text; escapes make the
    // string grow further.
    out.reserve(text.size() + 2);
    AppendQuoted(out, text);
    return out;
}

// Counts what AppendQuoted would write, taking the same decisions byte by byte. For the three
// bytes a, quote, newline it gives 2 + 1 + 2 + 2 = 7.
std::size_t JsonQuotedLength(std::string_view text) {
    std::size_t length = 2;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (Plain(c)) {
            ++length;
            ++pos;
            continue;
        }
        if (c >= 0x80) {
            const std::size_t sequence = platform::utf8::SequenceLength(text, pos);
            length += sequence == 0 ? 6 : sequence;
            pos += sequence == 0 ? 1 : sequence;
            continue;
        }
        ++pos;
        if (c == '"' || c == '\\' || c == '\n' || c == '\r' || c == '\t')
            length += 2;
        else if (c < 0x20)
            length += 6;
        else
            length += 1;
    }
    return length;
}

}  // namespace nativehost
