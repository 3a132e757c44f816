/*
 * Draws the list's rows and opens their in-place editors. Rows the model reports as failed get a
 * red mark after the label, on top of the standard painting. New editors are limited in length and
 * reported through the callback given at construction.
 */
#include "editor/SiteItemDelegate.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>

#include "editor/SiteListModel.h"

namespace editor {

SiteItemDelegate::SiteItemDelegate(std::function<void(QWidget*)> editorOpened, QObject* parent)
    : QStyledItemDelegate(parent), editorOpened_(std::move(editorOpened)) {}

// The mark starts after the label, but never further right than the text area's edge. With text
// from 20 to 119, a margin of 3 and a label 50 wide, it starts at 20 + 6 + 50 = 76; a label 200
// wide puts it at 119.
QRect SiteItemDelegate::FailedMarkRect(const QStyleOptionViewItem& option) {
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, option.widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    const int labelRight = std::min(
        text.left() + 2 * margin + option.fontMetrics.horizontalAdvance(option.text), text.right());
    return {labelRight, text.top(), option.fontMetrics.horizontalAdvance(FailedMarkText()) + 2,
            text.height()};
}

void SiteItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(SiteListModel::FailedRole).toBool()) return;
    // FailedMarkRect measures the option's text, which initStyleOption fills in, so a copy is
    // prepared first.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    painter->save();
    painter->setFont(item.font);
    painter->setPen(QColor(255, 0, 0));
    painter->drawText(FailedMarkRect(item), Qt::AlignLeft | Qt::AlignVCenter, FailedMarkText());
    painter->restore();
}

QWidget* SiteItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(kMaxNameChars);
    if (editor && editorOpened_) editorOpened_(editor);
    return editor;
}

}  // namespace editor
