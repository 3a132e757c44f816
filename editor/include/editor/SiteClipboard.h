// The one place where Quillet's site lists meet the system clipboard (QClipboard): Copy
// puts a SiteDataObject there, Paste and the site command rules read what is there. The
// clipboard keeps what Copy put on it after the program ends wherever the desktop runs a
// clipboard manager (Qt hands the content over when the program exits).
#pragma once

#include <string>

class QMimeData;

namespace editor {

class SiteClipboard {
public:
    // Copy: the names text of the copied sites, and whether exactly one was copied (only
    // then is its address offered). False when there is no clipboard to write to.
    static bool PutSites(std::string namesText, bool oneSite);
    // Whether the clipboard offers "WINDOW_HANDLE" or "UniformResourceLocator".
    static bool OffersSites();
    // What the clipboard holds now; null when there is nothing (or no clipboard).
    static const QMimeData* Contents();
};

}  // namespace editor
