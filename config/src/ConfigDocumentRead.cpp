// The read-only operations of ConfigDocument, linked into every program.
#include "config/ConfigDocument.h"

#include "config/ConfigLocation.h"
#include "platform/VariantConvert.h"

namespace config {

bool ValidateDocument(const platform::XmlDocument& document) {
    for (std::string_view path : kRequiredPaths) {
        if (!document.SelectSingleNode(path)) return false;
    }
    return true;
}

ConfigDocument::ConfigDocument() = default;

bool ConfigDocument::Load(std::string_view newLocation) {
    // `location` holds at most 259 characters; a longer one could never be stored whole,
    // so it is refused rather than cut to a text that names another file.
    if (newLocation.size() > kMaxLocationChars) return false;
    // Load into a separate document and take it over only when it is valid, so a failed
    // load leaves the current content as it was.
    platform::XmlDocument loaded;
    if (!loaded.Load(newLocation)) return false;
    if (!ValidateDocument(loaded)) return false;
    document = std::move(loaded);
    location.assign(newLocation);
    return true;
}

bool ConfigDocument::LoadConfigured() {
    std::string configured;
    if (!ReadConfiguredLocation(configured)) return false;
    NormalizeLocation(configured);
    if (!Load(configured)) return false;
    modified = 0;
    return true;
}

bool ConfigDocument::Validate() const { return ValidateDocument(document); }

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
