// The read-only operations of ConfigDocument, linked into every program.
#include "config/ConfigDocument.h"

#include "config/ConfigLocation.h"
#include "platform/VariantConvert.h"

namespace config {

namespace {
platform::Unexpected TooLongLocation() {
    return platform::Unexpected(
        platform::ErrorKind::BadLocation,
        "the location is longer than " + std::to_string(kMaxLocationChars) + " characters");
}
}  // namespace

platform::Result<void> ValidateDocument(const platform::XmlDocument& document) {
    for (std::string_view path : kRequiredPaths) {
        if (!document.SelectSingleNode(path)) {
            return platform::Unexpected(platform::ErrorKind::Invalid,
                                        "missing element " + std::string(path));
        }
    }
    return platform::Ok();
}

ConfigDocument::ConfigDocument() = default;

platform::Result<void> ConfigDocument::Load(std::string_view newLocation) {
    // `location` holds at most 259 characters; a longer one could never be stored whole,
    // so it is refused rather than cut to a text that names another file.
    if (newLocation.size() > kMaxLocationChars) return TooLongLocation();
    // Load into a separate document and take it over only when it is valid, so a failed
    // load leaves the current content as it was.
    platform::XmlDocument loaded;
    if (auto read = loaded.Load(newLocation); !read) return read;
    if (auto valid = ValidateDocument(loaded); !valid) {
        return platform::Unexpected(std::move(valid).error().Context(newLocation));
    }
    document = std::move(loaded);
    location.assign(newLocation);
    return platform::Ok();
}

platform::Result<void> ConfigDocument::LoadStored(std::string_view stored) {
    std::string normalized(stored);
    NormalizeLocation(normalized);
    platform::Result<void> loaded = Load(normalized);
    // Only a server's "no" to the slashed form is worth a second try: a document that came
    // back and failed to parse or validate, or a server that could not be reached, would
    // answer the same again.
    if (!loaded && loaded.error().HttpStatus() >= 400 && normalized != stored) {
        return Load(stored);
    }
    return loaded;
}

platform::Result<void> ConfigDocument::LoadConfigured() {
    std::string configured;
    if (auto found = ConfiguredLocation(configured); !found) return found;
    if (auto loaded = LoadStored(configured); !loaded) return loaded;
    modified = 0;
    return platform::Ok();
}

platform::Result<void> ConfigDocument::Validate() const { return ValidateDocument(document); }

bool ConfigDocument::GetBool(std::string_view path) const {
    const platform::XmlNode node = document.SelectSingleNode(path);
    bool value = false;
    if (!node || !platform::VarBoolFromStr(node.Text(), value)) return false;
    return value;
}

std::int32_t ConfigDocument::GetInt(std::string_view path) const {
    const platform::XmlNode node = document.SelectSingleNode(path);
    std::int32_t value = 0;
    if (!node || !platform::VarI4FromStr(node.Text(), value)) return 0;
    return value;
}

bool ConfigDocument::GetText(std::string_view path, std::string& text) const {
    const platform::XmlNode node = document.SelectSingleNode(path);
    if (!node) return false;
    text = node.Text();
    return true;
}

bool ConfigDocument::GetElementName(std::string_view path, std::string& name) const {
    const platform::XmlNode node = document.SelectSingleNode(path);
    if (!node) return false;
    name.assign(node.Name());
    return true;
}

}  // namespace config
