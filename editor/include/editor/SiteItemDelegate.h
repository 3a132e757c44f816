// How a site list draws and edits its items. Drawing: Qt's item drawing (the model gives a
// failed row its ghosted icon), then, for a row with the failed mark, a red "(!)" right
// after its label, on the label's line. Editing: the in-place editor is a line edit that
// takes up to 259 characters; the view learns of each editor it opens.
#pragma once

#include <QStyledItemDelegate>
#include <functional>

namespace editor {

class SiteItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kMaxNameChars = 259;

    explicit SiteItemDelegate(std::function<void(QWidget* editor)> editorOpened,
                              QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

    // Where the "(!)" of an item goes: its top left corner at the right edge of the item's
    // icon and label (the label as wide as its text), on the label's line.
    static QRect FailedMarkRect(const QStyleOptionViewItem& option);
    static QString FailedMarkText() { return QStringLiteral("(!)"); }

private:
    std::function<void(QWidget*)> editorOpened_;
};

}  // namespace editor
