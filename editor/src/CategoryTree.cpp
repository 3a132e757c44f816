/*
 * Shows the document's categories as a tree and turns mouse, focus and drag events into
 * selections, a menu request and calls on the drop target. Fill builds the nodes and stores a
 * category number in each, which SelectedCategory reads back when the frame picks the right pane.
 * The node pointers and dropHighlight_ refer to items the tree owns, so they are valid only until
 * the next Fill. Drag events go to dropTarget_, which marks a node through SetDropHighlight, and
 * drawRow paints that mark.
 */
#include "editor/CategoryTree.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <array>
#include <string>

#include "DropAnswer.h"
#include "config/ConfigDocument.h"
#include "editor/CategoryDropTarget.h"
#include "editor/EditorResources.h"
#include "platform/qt/IconRegistry.h"

namespace editor {
namespace {

constexpr int kCategoryRole = Qt::UserRole;
constexpr int kSmallIconPixels = 16;

// The image list: 0 settings folder, 1 program window with a clock, 2 the Internet, 3 a web
// page, 4 a web page with a red cross.
constexpr std::array kImages = {IDI_SETTINGS_FOLDER, IDI_SCHEDULE, IDI_INTERNET, IDI_WEB_PAGE,
                                IDI_BANNED_PAGE};

}  // namespace

CategoryTree::CategoryTree(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("CategoryTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    // Keys and double clicks never expand or collapse a node; expanding is done by the
    // program, and nothing collapses.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setIconSize(QSize(kSmallIconPixels, kSmallIconPixels));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The right click has its own meaning; no context menu event goes on to the frame.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Whatever asks for a collapse, the node opens again at once.
    connect(this, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
        if (!AllowExpansionChange(true)) item->setExpanded(true);
    });
}

// Defined here because deleting dropTarget_ needs the complete CategoryDropTarget type.
CategoryTree::~CategoryTree() = default;

// A null parent makes a top-level node. The image indexes kImages without a check, so it must be 0
// to 4. The tree or the parent owns the new item.
QTreeWidgetItem* CategoryTree::AddNode(QTreeWidgetItem* parent, const std::string& label, int image,
                                       int category) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, QString::fromStdString(label));
    item->setIcon(0, platform::qt::IconFor(kImages[image]));
    item->setData(0, kCategoryRole, category);
    return item;
}

void CategoryTree::Fill(const config::ConfigDocument& document) {
    clear();
    // clear() has deleted the items, so every stored pointer is reset. A category the document
    // lacks then stays null instead of pointing at a deleted node.
    general_ = schedule_ = sites_ = allowed_ = banned_ = nullptr;
    dropHighlight_ = nullptr;
    struct TopLevel {
        const char* path;
        int image;
        int category;
        // Points at the member that receives the node, so one loop can fill general_, schedule_
        // and sites_.
        QTreeWidgetItem** node;
    };
    const std::array topLevel = {
        TopLevel{"Palisar/general", 0, CATEGORY_GENERAL, &general_},
        TopLevel{"Palisar/schedule", 1, CATEGORY_SCHEDULE, &schedule_},
        TopLevel{"Palisar/sites", 2, CATEGORY_SITES, &sites_},
    };
    std::string name;
    for (const TopLevel& t : topLevel) {
        if (document.GetElementName(t.path, name))
            *t.node = AddNode(nullptr, name, t.image, t.category);
    }
    // The two lists hang under the sites node; with a null parent AddNode would put them at the
    // top level.
    if (sites_ == nullptr) return;
    if (document.GetElementName(config::kAllowedListPath, name)) {
        allowed_ = AddNode(sites_, name, 3, CATEGORY_ALLOWED);
    }
    if (document.GetElementName(config::kBannedListPath, name)) {
        banned_ = AddNode(sites_, name, 4, CATEGORY_BANNED);
    }
    sites_->setExpanded(true);
}

// No item gives 0, which the frame's ShowCategory treats as an empty pane.
int CategoryTree::CategoryOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kCategoryRole).toInt() : 0;
}

int CategoryTree::SelectedCategory() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? 0 : CategoryOf(selected.front());
}

void CategoryTree::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    // Fill selects nothing, so the first focus selects the first node and thereby brings up its
    // page. An existing selection is kept.
    if (selectedItems().isEmpty() && topLevelItemCount() > 0) {
        setCurrentItem(topLevelItem(0));
        topLevelItem(0)->setSelected(true);
    }
}

void CategoryTree::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    // The base class never sees the right press, so the selection changes only on release. The
    // flag lets the release ignore a press that began outside the tree.
    rightPressed_ = true;
    event->accept();
}

void CategoryTree::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        QTreeWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (!rightPressed_) return;
    // Cleared before the signal, because the frame runs the menu inside the emit and this function
    // returns only after the menu closes.
    rightPressed_ = false;
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (item == nullptr) return;  // beside all nodes: nothing
    // Selecting switches the right pane at once, before any menu opens.
    setCurrentItem(item);
    item->setSelected(true);
    // The other nodes are selected by a right click too, but have no menu.
    if (item == allowed_ || item == banned_) {
        emit SiteListMenuRequested(event->globalPosition().toPoint());
    }
}

void CategoryTree::drawBranches(QPainter* painter, const QRect& rect,
                                const QModelIndex& index) const {
    // Only child nodes have a branch area (there are no lines at the root): a dotted line
    // from the parent down to the node, on to the next sibling if there is one.
    if (!index.parent().isValid()) return;
    painter->save();
    QPen pen(palette().color(QPalette::Mid));
    pen.setStyle(Qt::DotLine);
    painter->setPen(pen);
    // The vertical line runs in the middle of the last indentation step: with rect.right() 39 and
    // an indentation of 20, x is 29.
    const int x = rect.right() - indentation() / 2;
    const int y = rect.center().y();
    // With two lists under the sites node, row 0 is not the last and its line runs to the bottom
    // edge to meet the next row; row 1 is the last and its line stops at the middle.
    const bool last = index.row() == model()->rowCount(index.parent()) - 1;
    painter->drawLine(x, rect.top(), x, last ? y : rect.bottom());
    painter->drawLine(x, y, rect.right(), y);
    painter->restore();
}

// Takes ownership of the target; null switches drops off. The viewport needs the setting as well,
// since it is the widget under the mouse.
void CategoryTree::SetDropTarget(std::unique_ptr<CategoryDropTarget> target) {
    dropTarget_ = std::move(target);
    setAcceptDrops(dropTarget_ != nullptr);
    viewport()->setAcceptDrops(dropTarget_ != nullptr);
}

void CategoryTree::SetDropHighlight(QTreeWidgetItem* node) {
    if (node == dropHighlight_) return;
    // Both the old and the new row are repainted; without the first update the old mark would stay
    // on screen.
    if (dropHighlight_) viewport()->update(visualItemRect(dropHighlight_));
    dropHighlight_ = node;
    if (node) viewport()->update(visualItemRect(node));
}

void CategoryTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    if (dropHighlight_ == nullptr || itemFromIndex(index) != dropHighlight_) {
        QTreeWidget::drawRow(painter, option, index);
        return;
    }
    // Only a copy of the style option is changed, so the row looks selected while the real
    // selection, and with it the right pane, stays as it is.
    QStyleOptionViewItem highlighted = option;
    highlighted.state |= QStyle::State_Selected | QStyle::State_Active;
    QTreeWidget::drawRow(painter, highlighted, index);
}

void CategoryTree::dragEnterEvent(QDragEnterEvent* event) {
    // After an ignored enter event Qt sends this widget no moves and no drop for that drag.
    if (!dropTarget_ || !dropTarget_->DragEnter(event->mimeData())) {
        event->ignore();
        return;
    }
    // Taking part: the move events that follow decide position by position.
    event->acceptProposedAction();
}

void CategoryTree::dragMoveEvent(QDragMoveEvent* event) {
    if (!dropTarget_) return event->ignore();
    AnswerDrop(event, dropTarget_->DragOver(event->position().toPoint(), event->modifiers(),
                                            event->possibleActions()));
}

void CategoryTree::dragLeaveEvent(QDragLeaveEvent* event) {
    if (dropTarget_) dropTarget_->DragLeave();
    event->accept();
}

void CategoryTree::dropEvent(QDropEvent* event) {
    if (!dropTarget_) return event->ignore();
    // The keys are passed again at the drop, since they may have changed since the last move.
    AnswerDrop(event, dropTarget_->Drop(event->mimeData(), event->position().toPoint(),
                                        event->modifiers(), event->possibleActions()));
}

}  // namespace editor
