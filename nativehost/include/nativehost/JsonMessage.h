// The messages of the extension's protocol as JSON text: one flat object per message, its
// values strings, numbers, true, false or null. The reader is strict (RFC 8259 for that
// subset): anything else, a nested value, a repeated name, a lone surrogate in a \u
// escape, text after the object, is refused rather than guessed at, as the text comes from
// outside the program.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace nativehost {

struct JsonNull {
    bool operator==(const JsonNull&) const = default;
};
using JsonValue = std::variant<JsonNull, bool, double, std::string>;

class JsonObject {
public:
    // The text as one flat object; nullopt when it is not exactly that.
    static std::optional<JsonObject> Parse(std::string_view text);

    const JsonValue* Find(std::string_view name) const;
    // The member as a string; nullopt when missing or of another type.
    std::optional<std::string> String(std::string_view name) const;
    // The member as a whole number in [min, max]; nullopt otherwise.
    std::optional<std::int64_t> Integer(std::string_view name, std::int64_t min,
                                        std::int64_t max) const;
    std::size_t Size() const { return members_.size(); }

private:
    std::map<std::string, JsonValue, std::less<>> members_;
};

// Writes one flat object, members in the order they are added.
class JsonWriter {
public:
    JsonWriter& Add(std::string_view name, std::string_view value);
    JsonWriter& Add(std::string_view name, const char* value) {
        return Add(name, std::string_view(value));
    }
    JsonWriter& Add(std::string_view name, std::int64_t value);
    JsonWriter& Add(std::string_view name, int value) {
        return Add(name, static_cast<std::int64_t>(value));
    }
    JsonWriter& Add(std::string_view name, bool value);
    // A member whose value is already JSON text.
    JsonWriter& AddRaw(std::string_view name, std::string_view json);
    std::string Text() const { return text_ + "}"; }

private:
    void Name(std::string_view name);
    std::string text_ = "{";
};

// The text as a JSON string literal, quotes included. Bytes that are not valid UTF-8 are
// written as U+FFFD, so the literal is always valid JSON.
std::string JsonQuote(std::string_view text);
// The length JsonQuote would give, without building it.
std::size_t JsonQuotedLength(std::string_view text);

}  // namespace nativehost
