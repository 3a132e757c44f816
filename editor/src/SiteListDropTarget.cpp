/*
 * Judges drags over the site list and turns a drop into a new site named after the host of the
 * dropped address. Entering depends on the data alone and moving on the keys and allowed actions
 * alone; Drop works out the effect again before it reads any data.
 */
#include "editor/SiteListDropTarget.h"

#include <QMimeData>

#include "editor/SiteListView.h"
#include "editor/SiteMime.h"
#include "exchange/NamesText.h"

namespace editor {

// Ctrl asks for a copy and nothing else: a source that does not allow it is refused. Without Ctrl,
// move goes before link, and a source that allows only copying is refused.
Qt::DropAction DropEffect(Qt::KeyboardModifiers keys, Qt::DropActions allowed) {
    if (keys & Qt::ControlModifier)
        return allowed & Qt::CopyAction ? Qt::CopyAction : Qt::IgnoreAction;
    if (allowed & Qt::MoveAction) return Qt::MoveAction;
    if (allowed & Qt::LinkAction) return Qt::LinkAction;
    return Qt::IgnoreAction;
}

bool SiteListDropTarget::DragEnter(const QMimeData* data) const {
    return data != nullptr && OffersUrl(*data);
}

Qt::DropAction SiteListDropTarget::DragOver(Qt::KeyboardModifiers keys,
                                            Qt::DropActions allowed) const {
    return DropEffect(keys, allowed);
}

Qt::DropAction SiteListDropTarget::Drop(const QMimeData* data, Qt::KeyboardModifiers keys,
                                        Qt::DropActions allowed) const {
    if (data == nullptr) return Qt::IgnoreAction;
    const Qt::DropAction effect = DropEffect(keys, allowed);
    if (effect == Qt::IgnoreAction) return effect;
    if (!(keys & Qt::ControlModifier)) {
        // A drag dropped back onto the list it came from.
        if (const auto source = ReadSourceView(*data); source && *source == view_.Identity())
            return Qt::IgnoreAction;
    }
    const std::optional<std::string> url = ReadUrl(*data);
    if (!url) return Qt::IgnoreAction;
    // An address without a host adds no site, yet the effect is still returned.
    if (const std::optional<std::string> host = quillet::exchange::HostOfUrl(*url)) {
        view_.AddSiteToView(*host, true);
    }
    return effect;
}

}  // namespace editor
