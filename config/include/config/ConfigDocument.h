// The one class through which every program touches the settings document: it loads the
// document (from the built-in default, a path or URL, or the configured location),
// validates it, reads and writes single values by element path ("Palisar/general/mode"),
// edits the two site lists and saves. Every outcome is a result value; it never shows a
// message, the callers decide what the user sees.
//
// The read-only operations (construction, Load, LoadStored, Validate, the getters,
// LoadConfigured)
// live in the library palisar_config_read, which the filter and the locator link; the
// editing operations are in palisar_config.
//
// Load, LoadConfigured, Validate, Save and SaveAndNotify say why they failed, for the
// programs' logs ("/home/u/Palisar.xml: missing element Palisar/schedule/self/mode",
// "no settings document is configured"); the texts the programs show stay their own.
#pragma once

#include "platform/XmlDocument.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace config {

// The paths a valid document must hold, in the order they are tested.
inline constexpr std::array<std::string_view, 17> kRequiredPaths = {
    "Palisar/general/mode",
    "Palisar/general/banners",
    "Palisar/general/popup",
    "Palisar/general/password",
    "Palisar/general/disbanned",
    "Palisar/sites/Allowed",
    "Palisar/sites/Banned",
    "Palisar/schedule/ie/mode",
    "Palisar/schedule/ie/interval/from/Hour",
    "Palisar/schedule/ie/interval/from/Min",
    "Palisar/schedule/ie/interval/to/Hour",
    "Palisar/schedule/ie/interval/to/Min",
    "Palisar/schedule/self/interval/from/Hour",
    "Palisar/schedule/self/interval/from/Min",
    "Palisar/schedule/self/interval/to/Hour",
    "Palisar/schedule/self/interval/to/Min",
    "Palisar/schedule/self/mode",
};

// The largest settings document a load takes; Save refuses to write a larger one.
inline constexpr std::size_t kMaxDocumentBytes = platform::XmlDocument::kMaxDocumentBytes;

inline constexpr char kAllowedListPath[] = "Palisar/sites/Allowed";
inline constexpr char kBannedListPath[] = "Palisar/sites/Banned";

// Meanings of Palisar/general/mode.
enum GeneralMode : std::int32_t { VisualMode = 0, OnlyAllowedSites = 1 };
// Meanings of Palisar/schedule/ie/mode and Palisar/schedule/self/mode.
enum ScheduleMode : std::int32_t { EnableAlways = 0, DisableInInterval = 1, DisableAlways = 2 };

class ConfigDocument {
public:
    ConfigDocument();

    // --- read-only part -------------------------------------------------------------
    // Loads and validates; on success takes the new content and sets `location`. A failed
    // load leaves content, `location` and `modified` as they were.
    platform::Result<void> Load(std::string_view location);
    // Loads a location the way every program reads the stored one: normalised first
    // (NormalizeLocation). When that fetch fails with an HTTP error status (400 and up) and
    // the text did not itself end in "/", the text exactly as given is loaded instead, so a
    // file URL whose server knows no "good.xml/" still loads as "good.xml"; the error is
    // then that second load's. The locator checks a location with this before it stores
    // it, so what it accepts every reader loads, and what it refuses none does.
    platform::Result<void> LoadStored(std::string_view stored);
    // Reads the registry value and loads it with LoadStored; on success `modified` is 0.
    platform::Result<void> LoadConfigured();
    // The first required path that selects no element, as "missing element PATH".
    platform::Result<void> Validate() const;

    bool GetBool(std::string_view path) const;
    std::int32_t GetInt(std::string_view path) const;
    // Replaces text with the element's text; leaves it untouched when the element is missing.
    bool GetText(std::string_view path, std::string& text) const;
    bool GetElementName(std::string_view path, std::string& name) const;

    const platform::XmlDocument& Document() const { return document; }
    std::int32_t Modified() const { return modified; }
    const std::string& Location() const { return location; }

    // --- editing part (palisar_config) ----------------------------------------------
    bool LoadDefault();
    // Both refuse (TooLarge, the file left as it was, `modified` kept) a document whose text
    // would pass kMaxDocumentBytes: no save writes what no load takes. A new file in the
    // user's own data folder ($XDG_DATA_HOME, else ~/.local/share) is made 0600, as it
    // holds the password's stored form; elsewhere a new file follows the umask (a
    // document other users' browsers read); an existing file keeps its mode.
    platform::Result<void> Save(const std::string& path);
    // Save, and the reload signal (SignalReload). When the signal cannot be given the file
    // is saved and `location` taken, but the result is a failure that says so.
    platform::Result<void> SaveAndNotify(const std::string& path);
    // The bytes Save writes for the document as it is (one walk, nothing copied).
    std::size_t SavedSize() const;
    // What adding name to the list at listPath (AddAllowed, AddBanned, AddSites) adds to
    // SavedSize(), in constant time: 0 when it adds nothing (the name is there already, is
    // no valid name, or the list is missing). Exact for a list laid out one entry a line
    // (every list Save writes), at most that otherwise. With SavedSize() once, an import or
    // a paste can stop adding before the document passes kMaxDocumentBytes.
    std::size_t SiteEntryBytes(std::string_view listPath, std::string_view name) const;
    void SetModified(std::int32_t value) { modified = value ? 1 : 0; }

    bool SetBool(std::string_view path, bool value);
    bool SetInt(std::string_view path, std::int32_t value);
    bool SetText(std::string_view path, std::string_view text);

    bool AddAllowed(std::string_view name);
    bool AddBanned(std::string_view name);
    bool AddSites(std::string_view listPath, std::string_view text);
    bool RemoveAllowed(std::string_view name);
    bool RemoveBanned(std::string_view name);
    bool RenameSite(std::string_view entryPath, std::string_view newName);
    // Puts entries back into a list at their places (the editor's Undo of a removal): each
    // name becomes the entry at its position among the list's entries afterwards
    // (positions ascending; one past the end appends). Entries that were there keep their
    // order and their content. False when the list is missing or a name can be no element;
    // the names before that one are in the list.
    struct SitePlacement {
        std::size_t position;
        std::string_view name;
    };
    bool InsertSites(std::string_view listPath, std::span<const SitePlacement> sites);
    std::optional<std::string> DisplayName() const;

    // Site list exchange files (ConfigExport.cpp), each written whole or not at all.
    bool ExportXml(std::string_view listPath, const std::string& path) const;
    bool ExportHtml(std::string_view listPath, const std::string& path) const;
    bool ExportText(std::string_view listPath, const std::string& path) const;

private:
    bool AddSite(std::string_view listPath, std::string_view name);
    bool RemoveSite(std::string_view listPath, std::string_view name);

    platform::XmlDocument document;
    std::int32_t modified = 0;
    std::string location;
};

// Whether a document holds every required path.
platform::Result<void> ValidateDocument(const platform::XmlDocument& document);

}  // namespace config
