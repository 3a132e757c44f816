// The drop target of the shown site list view (IDropTarget), and the effect rule both
// drop targets follow.
//
// Effect rule: with Ctrl held, copy; otherwise move together with link, which is a move
// when the source allows moving and a link when it allows only linking (the system hands
// the source the target's effect as far as the source allows it). What the source does
// not allow is no drop.
//
// On the view: a drag takes part only when it offers an address ("UniformResourceLocator").
// A drop adds one site, the host of the address, numbered when the view holds it already,
// with the in-place editor open; a drag of several sites of a list therefore adds the
// first. A drop without Ctrl back onto the view the drag came from changes nothing.
#pragma once

#include <Qt>

class QMimeData;

namespace editor {

class SiteListView;

// The effect rule (DROPEFFECT_COPY with Ctrl, DROPEFFECT_MOVE | DROPEFFECT_LINK without)
// within what the source allows; Qt::IgnoreAction when nothing is left.
Qt::DropAction DropEffect(Qt::KeyboardModifiers keys, Qt::DropActions allowed);

class SiteListDropTarget {
public:
    explicit SiteListDropTarget(SiteListView& view) : view_(view) {}

    // False when the view takes no part in this drag (E_UNEXPECTED).
    bool DragEnter(const QMimeData* data) const;
    Qt::DropAction DragOver(Qt::KeyboardModifiers keys, Qt::DropActions allowed) const;
    void DragLeave() const {}
    // Returns the effect of the drop; Qt::IgnoreAction when it changed nothing.
    Qt::DropAction Drop(const QMimeData* data, Qt::KeyboardModifiers keys,
                        Qt::DropActions allowed) const;

private:
    SiteListView& view_;
};

}  // namespace editor
