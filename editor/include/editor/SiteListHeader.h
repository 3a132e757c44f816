// The column header of a site list view: one clickable section, "URL", with the sort image
// (icon 206 ascending, 207 descending) to the right of the caption, as the model's
// HeaderImageRole names it. Qt's own sort indicator is not used.
#pragma once

#include <QHeaderView>

namespace editor {

class SiteListHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit SiteListHeader(QWidget* parent = nullptr);

    // Where the image of a section is drawn (empty when it has none).
    QRect ImageRect(int section) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QRect ImageRectIn(const QRect& sectionRect, int logicalIndex) const;
};

}  // namespace editor
