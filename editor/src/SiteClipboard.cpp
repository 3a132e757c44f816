/*
 * Puts site names on the system clipboard and tells whether its present contents can serve as
 * sites. A missing clipboard or missing data counts as no offer.
 */
#include "editor/SiteClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "editor/SiteDataObject.h"
#include "editor/SiteMime.h"

namespace editor {

bool SiteClipboard::PutSites(std::string namesText, bool oneSite) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return false;
    // The clipboard owns the data from here on and renders it when someone asks.
    clipboard->setMimeData(SiteDataObject::ForClipboard(std::move(namesText), oneSite).release(),
                           QClipboard::Clipboard);
    return true;
}

// The clipboard keeps ownership, and the pointer can go stale when the contents change, so use it
// at once.
const QMimeData* SiteClipboard::Contents() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

bool SiteClipboard::OffersSites() {
    const QMimeData* data = Contents();
    return data != nullptr && (OffersWindowHandle(*data) || OffersUrl(*data));
}

}  // namespace editor
