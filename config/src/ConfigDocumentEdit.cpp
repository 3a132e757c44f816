// The editing operations of ConfigDocument, used by the settings editor.
#include "config/ConfigDocument.h"

#include "config/ConfigLocation.h"
#include "config/DefaultDocument.h"
#include "platform/DocumentFetch.h"
#include "platform/UrlCrack.h"

#include <array>
#include <cstdlib>
#include <string>

namespace config {

namespace {

// The engine saves to local paths only: a file URL names one, other URLs cannot be saved.
platform::Result<std::string> SavePath(const std::string& location) {
    // The kernel would stop reading the path at a NUL and write another file.
    if (location.find('\0') != std::string::npos) {
        return platform::Unexpected(platform::ErrorKind::BadLocation, "the path holds a NUL byte");
    }
    std::array<char, kCrackHostBufferChars> host{};
    URL_COMPONENTSA parts;
    parts.lpszHostName = host.data();
    parts.dwHostNameLength = host.size();
    if (!InternetCrackUrlA(location, ICU_DECODE, &parts)) {
        if (location.empty()) {
            return platform::Unexpected(platform::ErrorKind::BadLocation, "no file name given");
        }
        return location;
    }
    if (parts.nScheme != INTERNET_SCHEME_FILE) {
        return platform::Unexpected(platform::ErrorKind::BadLocation,
                                    location + ": only local files can be saved");
    }
    std::string path;
    if (!platform::FileUrlToPath(location, path)) {
        return platform::Unexpected(platform::ErrorKind::BadLocation,
                                    location + ": not a file URL of this machine");
    }
    return path;
}
// The user's own data folder: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share. Empty when neither is known.
std::string UserDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return data;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share";
    return {};
}

// The folder a path names, as realpath gives it; empty when it does not exist.
std::string RealFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    char* real = ::realpath(folder.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string resolved = real;
    std::free(real);
    return resolved;
}

bool InUserDataFolder(const std::string& path) {
    const std::string data = UserDataFolder();
    if (data.empty()) return false;
    char* real = ::realpath(data.c_str(), nullptr);
    if (real == nullptr) return false;
    const std::string root = real;
    std::free(real);
    const std::string folder = RealFolderOf(path);
    return !folder.empty() && (folder == root || (folder.size() > root.size() &&
                                                  folder.compare(0, root.size(), root) == 0 &&
                                                  (root == "/" || folder[root.size()] == '/')));
}

}  // namespace

bool ConfigDocument::LoadDefault() {
    if (!document.LoadXml(DefaultDocumentText())) return false;
    modified = 1;
    return true;
}

platform::Result<void> ConfigDocument::Save(const std::string& path) {
    const platform::Result<std::string> target = SavePath(path);
    if (!target) return platform::Unexpected(target.error());
    platform::XmlDocument::SaveOptions options;
    options.maxBytes = kMaxDocumentBytes;
    // The document holds the password's stored form: private in the user's own folder.
    options.newFileMode = InUserDataFolder(*target) ? 0600 : 0666;
    if (auto saved = document.Save(*target, options); !saved) return saved;
    modified = 0;
    return platform::Ok();
}

std::size_t ConfigDocument::SavedSize() const { return document.SavedSize(); }

std::size_t ConfigDocument::SiteEntryBytes(std::string_view listPath, std::string_view name) const {
    const platform::XmlNode list = document.SelectSingleNode(listPath);
    if (!list || !platform::XmlDocument::IsValidElementName(name) || document.FindChild(list, name))
        return 0;
    return document.SavedSizeOfNewChild(list, name);
}

platform::Result<void> ConfigDocument::SaveAndNotify(const std::string& path) {
    // `location` takes the path afterwards; one it could not hold is refused up front
    // instead of being cut to a name of another file.
    if (path.size() > kMaxLocationChars) {
        return platform::Unexpected(
            platform::ErrorKind::BadLocation,
            "the path is longer than " + std::to_string(kMaxLocationChars) + " characters");
    }
    if (auto saved = Save(path); !saved) return saved;
    if (!SameLocation(location, path)) location = path;
    // The file is saved; a signal no filter can see is a failure all the same, or every
    // later save would seem to reach browsers that never reload.
    if (auto signalled = SignalReload(); !signalled) {
        return platform::Unexpected(signalled.error().Kind(),
                                    path +
                                        ": saved, but running browsers were not told to "
                                        "reload: " +
                                        signalled.error().Message());
    }
    return platform::Ok();
}

bool ConfigDocument::SetBool(std::string_view path, bool value) {
    const platform::XmlNode node = document.SelectSingleNode(path);
    return node && document.SetBool(node, value);
}

bool ConfigDocument::SetInt(std::string_view path, std::int32_t value) {
    const platform::XmlNode node = document.SelectSingleNode(path);
    return node && document.SetInt(node, value);
}

bool ConfigDocument::SetText(std::string_view path, std::string_view text) {
    const platform::XmlNode node = document.SelectSingleNode(path);
    return node && document.SetText(node, text);
}

bool ConfigDocument::AddSite(std::string_view listPath, std::string_view name) {
    const platform::XmlNode list = document.SelectSingleNode(listPath);
    if (!list) return false;
    // An entry is a direct child of the list whose name is exactly the site's: one that
    // differs only in letter case is another entry, and a name holding "/" is no entry
    // (it would be a path to something below one).
    if (!platform::XmlDocument::IsValidElementName(name)) return false;
    if (document.FindChild(list, name)) return true;
    const platform::XmlNode entry = document.CreateElement(name);
    if (!entry) return false;
    return static_cast<bool>(document.AppendChild(list, entry));
}

bool ConfigDocument::AddAllowed(std::string_view name) { return AddSite(kAllowedListPath, name); }
bool ConfigDocument::AddBanned(std::string_view name) { return AddSite(kBannedListPath, name); }

bool ConfigDocument::AddSites(std::string_view listPath, std::string_view text) {
    const platform::XmlNode list = document.SelectSingleNode(listPath);
    if (!list) return false;
    // Pieces end at a CR; any run of CR and LF after it belongs to the separator. The rest
    // after the last separator is a piece too, also when it is empty.
    std::size_t start = 0;
    while (true) {
        const std::size_t cr = text.find('\r', start);
        const std::string_view piece =
            text.substr(start, cr == std::string_view::npos ? std::string_view::npos : cr - start);
        // A piece that cannot become an element is skipped without notice.
        if (!document.FindChild(list, piece)) {
            const platform::XmlNode entry = document.CreateElement(piece);
            if (entry) document.AppendChild(list, entry);
        }
        if (cr == std::string_view::npos) break;
        start = cr + 1;
        while (start < text.size() && (text[start] == '\r' || text[start] == '\n')) ++start;
    }
    return true;
}

bool ConfigDocument::RemoveSite(std::string_view listPath, std::string_view name) {
    const platform::XmlNode list = document.SelectSingleNode(listPath);
    if (!list) return false;
    // Only a direct child of the list is an entry (see AddSite).
    if (!platform::XmlDocument::IsValidElementName(name)) return false;
    const platform::XmlNode entry = document.FindChild(list, name);
    if (!entry) return false;
    return document.RemoveChild(list, entry);
}

bool ConfigDocument::RemoveAllowed(std::string_view name) {
    return RemoveSite(kAllowedListPath, name);
}
bool ConfigDocument::RemoveBanned(std::string_view name) {
    return RemoveSite(kBannedListPath, name);
}

bool ConfigDocument::RenameSite(std::string_view entryPath, std::string_view newName) {
    const platform::XmlNode entry = document.SelectSingleNode(entryPath);
    if (!entry) return false;
    const platform::XmlNode parent = entry.Parent();
    if (!parent) return false;
    const platform::XmlNode renamed = document.CreateElement(newName);
    if (!renamed) return false;
    return static_cast<bool>(document.ReplaceChild(parent, renamed, entry));
}

std::optional<std::string> ConfigDocument::DisplayName() const {
    if (location.empty()) return std::nullopt;
    for (std::size_t i = location.size() - 1; i > 0; --i) {
        if (location[i] == '/' || location[i] == '\\') return location.substr(i + 1);
    }
    return location;
}

}  // namespace config
