// The drop target of the category tree (IDropTarget): only the Allowed and the Banned node
// accept drops, and the node under the pointer shows the drop highlight while it would
// take the drop.
//
// What a drop does (the source list is the list the drag started in; in this process its
// node is the selected node, because its list is the one shown):
//
// | drag from                      | dropped on                     | without Ctrl            |
// with Ctrl        |
// |--------------------------------|--------------------------------|-------------------------|------------------|
// | a site list of this program    | the other list's node          | added there, and they   |
// added there      | |                                |                                | leave the
// source list   |                  | | a site list of this program    | its own node | refused |
// nothing is added | | a site list of this program    | any other node, or no node     | refused |
// refused          | | another program (an address)   | the node of the shown list     | the host
// is added to the view (numbered), editor open | | another program                | the node of the
// list not shown | the host is added to that list unless it is there |
//
// A drag from a site list of another Quillet process (its "WINDOW_HANDLE" names another
// process) counts as coming from another list: its sites are added to the node's list, and
// when that list is shown they are added to the view as well (as Paste adds them).
// The source completes a move after the drop, by removing the sites from its own list.
#pragma once

#include <QPoint>
#include <Qt>
#include <optional>

#include "editor/SiteMime.h"

class QMimeData;
class QTreeWidgetItem;

namespace editor {

class EditorFrame;

class CategoryDropTarget {
public:
    explicit CategoryDropTarget(EditorFrame& frame) : frame_(frame) {}

    // False when the tree takes no part in this drag (E_UNEXPECTED).
    bool DragEnter(const QMimeData* data);
    // point: in the tree's viewport.
    Qt::DropAction DragOver(QPoint point, Qt::KeyboardModifiers keys, Qt::DropActions allowed);
    void DragLeave();
    Qt::DropAction Drop(const QMimeData* data, QPoint point, Qt::KeyboardModifiers keys,
                        Qt::DropActions allowed);

    // dragSourceWindow: the view the drag now over the tree started in, or none.
    const std::optional<SiteViewIdentity>& DragSource() const { return dragSource_; }

private:
    // The Allowed or Banned node under the point, else null.
    QTreeWidgetItem* ListNodeAt(QPoint point) const;
    // The drag came from the view of this process that shows the node's list.
    bool FromListOf(const QTreeWidgetItem* node) const;
    void ClearHighlight();

    EditorFrame& frame_;
    std::optional<SiteViewIdentity> dragSource_;
};

}  // namespace editor
