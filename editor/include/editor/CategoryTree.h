// The left pane of the frame: the five categories of the settings document, labelled by
// the document's own element names, with their images and the category identifiers as item
// data. No expand buttons, no lines at the root, no label editing; connecting lines are
// drawn from the site lists to "sites"; the selection stays visible without focus.
//
// Every collapse is refused (the sites node stays expanded whatever the user does), every
// expansion allowed. When the tree first gets the focus with nothing selected, its first
// node becomes selected. A right click selects the node under the cursor and, on the
// Allowed or Banned node, asks for the site-list menu (SiteListMenuRequested).
//
// Drops: the tree hands every drag event to its drop target (CategoryDropTarget.h), which
// decides, and shows the node that would take a drop with the drop highlight (drawn as a
// selected node is).
#pragma once

#include <QTreeWidget>
#include <memory>

namespace config {
class ConfigDocument;
}

namespace editor {

class CategoryDropTarget;

class CategoryTree : public QTreeWidget {
    Q_OBJECT

public:
    explicit CategoryTree(QWidget* parent = nullptr);
    ~CategoryTree() override;

    // Rebuilds the tree from a document; selects nothing.
    void Fill(const config::ConfigDocument& document);

    // The node handles (null for a node the document has no element for).
    QTreeWidgetItem* GeneralNode() const { return general_; }
    QTreeWidgetItem* ScheduleNode() const { return schedule_; }
    QTreeWidgetItem* SitesNode() const { return sites_; }
    QTreeWidgetItem* AllowedNode() const { return allowed_; }
    QTreeWidgetItem* BannedNode() const { return banned_; }

    // The category of the selected node, 0 when none is selected.
    int SelectedCategory() const;
    static int CategoryOf(const QTreeWidgetItem* item);

    // The item-expanding rule: collapses are refused, expansions allowed.
    static bool AllowExpansionChange(bool collapsing) { return !collapsing; }

    // The drop target registered on the tree (none: the tree takes no drops).
    void SetDropTarget(std::unique_ptr<CategoryDropTarget> target);
    CategoryDropTarget* DropTarget() const { return dropTarget_.get(); }
    // TVIS_DROPHILITED: the node shown with the drop highlight, or none.
    void SetDropHighlight(QTreeWidgetItem* node);
    QTreeWidgetItem* DropHighlightNode() const { return dropHighlight_; }

signals:
    void SiteListMenuRequested(const QPoint& globalPos);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const std::string& label, int image,
                             int category);

    QTreeWidgetItem* general_ = nullptr;
    QTreeWidgetItem* schedule_ = nullptr;
    QTreeWidgetItem* sites_ = nullptr;
    QTreeWidgetItem* allowed_ = nullptr;
    QTreeWidgetItem* banned_ = nullptr;
    bool rightPressed_ = false;
    std::unique_ptr<CategoryDropTarget> dropTarget_;
    QTreeWidgetItem* dropHighlight_ = nullptr;
};

}  // namespace editor
