/*
 * Decides what a drag over the category tree may do, and carries out the drop. CategoryTree passes
 * its drag events on: DragEnter records in dragSource_ where the data came from, DragOver marks a
 * list node and answers with an effect, and Drop makes the same checks again before it adds sites.
 * DragEnter has to run first, because FromListOf and Drop read dragSource_. New sites go through
 * the shown SiteListView when it displays the target list, otherwise straight into the frame's
 * document.
 */
#include "editor/CategoryDropTarget.h"

#include <QMimeData>

#include "config/ConfigDocument.h"
#include "editor/CategoryTree.h"
#include "editor/EditorFrame.h"
#include "editor/SiteListDropTarget.h"
#include "editor/SiteListView.h"
#include "exchange/DocumentNames.h"
#include "exchange/NamesText.h"

namespace editor {

// The reset comes first, so a refused drag leaves no source behind from an earlier one. A URL
// without a source view is still accepted.
bool CategoryDropTarget::DragEnter(const QMimeData* data) {
    dragSource_.reset();
    if (data == nullptr || !OffersUrl(*data)) return false;
    dragSource_ = ReadSourceView(*data);
    return true;
}

QTreeWidgetItem* CategoryDropTarget::ListNodeAt(QPoint point) const {
    CategoryTree* tree = frame_.Tree();
    QTreeWidgetItem* node = tree->itemAt(point);
    if (node == nullptr || (node != tree->AllowedNode() && node != tree->BannedNode()))
        return nullptr;
    return node;
}

bool CategoryDropTarget::FromListOf(const QTreeWidgetItem* node) const {
    if (!dragSource_ || !IsThisProcess(*dragSource_)) return false;
    // In this process the drag came from the shown list, whose node is the selected one.
    return node == frame_.Tree()->currentItem() && node->isSelected();
}

void CategoryDropTarget::ClearHighlight() { frame_.Tree()->SetDropHighlight(nullptr); }

Qt::DropAction CategoryDropTarget::DragOver(QPoint point, Qt::KeyboardModifiers keys,
                                            Qt::DropActions allowed) {
    // Clearing before the checks means each early return below leaves no node marked.
    ClearHighlight();
    QTreeWidgetItem* node = ListNodeAt(point);
    if (node == nullptr) return Qt::IgnoreAction;
    const Qt::DropAction effect = DropEffect(keys, allowed);
    if (effect == Qt::IgnoreAction) return effect;
    // Without Ctrl, a drag back onto its own list is refused; with Ctrl it goes on.
    if (!(keys & Qt::ControlModifier) && FromListOf(node)) return Qt::IgnoreAction;
    frame_.Tree()->SetDropHighlight(node);
    return effect;
}

void CategoryDropTarget::DragLeave() { ClearHighlight(); }

Qt::DropAction CategoryDropTarget::Drop(const QMimeData* data, QPoint point,
                                        Qt::KeyboardModifiers keys, Qt::DropActions allowed) {
    QTreeWidgetItem* node = ListNodeAt(point);
    // Qt sends no leave event after a drop, so the mark has to go here.
    ClearHighlight();
    if (node == nullptr || data == nullptr) return Qt::IgnoreAction;
    const Qt::DropAction effect = DropEffect(keys, allowed);
    if (effect == Qt::IgnoreAction) return effect;
    if (!(keys & Qt::ControlModifier) && FromListOf(node)) return Qt::IgnoreAction;
    CategoryTree* tree = frame_.Tree();
    const bool allowedNode = node == tree->AllowedNode();
    const char* listPath = allowedNode ? config::kAllowedListPath : config::kBannedListPath;
    SiteListView* shown = frame_.ShownSiteListView();
    // The view must show the same kind of list and the node must be the selected one; only then
    // may the edit go through the view.
    const bool nodeShown = shown != nullptr && shown->IsAllowedList() == allowedNode &&
                           node == tree->currentItem() && node->isSelected();
    if (dragSource_) {
        // Sites of a list of this program, or of another Quillet's.
        const std::optional<std::string> text = ReadNamesText(*data);
        if (!text) return Qt::IgnoreAction;
        if (nodeShown) {
            shown->PasteSiteText(*text);
        } else {
            quillet::exchange::AddNamesText(frame_.Document(), listPath, *text);
            frame_.PostDocumentChanged();
        }
        return effect;
    }
    // An address from another program.
    const std::optional<std::string> url = ReadUrl(*data);
    if (!url) return Qt::IgnoreAction;
    const std::optional<std::string> host = quillet::exchange::HostOfUrl(*url);
    if (!host) return effect;
    if (nodeShown) {
        shown->AddSiteToView(*host, true);
    } else {
        config::ConfigDocument& document = frame_.Document();
        // The document counts as changed only if the call returns true.
        if (allowedNode ? document.AddAllowed(*host) : document.AddBanned(*host))
            frame_.PostDocumentChanged();
    }
    return effect;
}

}  // namespace editor
