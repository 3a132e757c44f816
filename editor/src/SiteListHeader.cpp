/*
 * Draws the list's header with a sort image just after the caption. The model chooses the image: a
 * negative number means none, 0 the up icon and any other number the down icon. Painting and
 * ImageRect share one calculation, so the reported place is the one drawn.
 */
#include "editor/SiteListHeader.h"

#include <QPainter>

#include "editor/EditorResources.h"
#include "editor/SiteListModel.h"
#include "platform/qt/IconRegistry.h"

namespace editor {
namespace {

constexpr int kImagePixels = 16;
constexpr int kCaptionMargin = 6;  // the header's text margin, and the gap before the image

}  // namespace

SiteListHeader::SiteListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("SiteListHeader"));
    setSectionsClickable(true);
    // The sort image is painted by this class, so Qt's own indicator stays off.
    setSortIndicatorShown(false);
    setStretchLastSection(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QRect SiteListHeader::ImageRectIn(const QRect& sectionRect, int logicalIndex) const {
    if (model() == nullptr) return {};
    const int image =
        model()->headerData(logicalIndex, orientation(), SiteListModel::HeaderImageRole).toInt();
    if (image < 0) return {};
    const QString caption = model()->headerData(logicalIndex, orientation()).toString();
    const int x = sectionRect.left() + kCaptionMargin + fontMetrics().horizontalAdvance(caption) +
                  kCaptionMargin;
    // In a section 20 high starting at 0, the centre is 9 and y is 9 - 8 + 1 = 2, which leaves two
    // pixels above and two below the image.
    return {x, sectionRect.center().y() - kImagePixels / 2 + 1, kImagePixels, kImagePixels};
}

QRect SiteListHeader::ImageRect(int section) const {
    const QRect sectionRect(sectionViewportPosition(section), 0, sectionSize(section), height());
    return ImageRectIn(sectionRect, section);
}

void SiteListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    const QRect image = ImageRectIn(rect, logicalIndex);
    if (image.isEmpty()) return;
    const int which =
        model()->headerData(logicalIndex, orientation(), SiteListModel::HeaderImageRole).toInt();
    painter->save();
    // In a section narrower than caption and image, the image would otherwise spill over its edge.
    painter->setClipRect(rect);
    platform::qt::IconFor(which == 0 ? IDI_SORT_UP : IDI_SORT_DOWN).paint(painter, image);
    painter->restore();
}

}  // namespace editor
