/*
 * Serves the site names to the view as a one-column list, with a failed flag for each row. The
 * names and the flags are parallel arrays, so whatever adds, removes or reorders rows must change
 * both before it tells the view that the change is over. Searches go to the name list, and its
 * "not found" value is translated into the model's own. The header's sort image is only stored and
 * announced here; setting it does not sort.
 */
#include "editor/SiteListModel.h"

#include <QPainter>
#include <QPixmap>

#include "editor/EditorResources.h"
#include "platform/qt/IconRegistry.h"

namespace editor {
namespace {

using quillet::exchange::SiteNameList;

constexpr int kItemImagePixels = 16;

int Row(std::size_t item) {
    return item == SiteNameList::npos ? SiteListModel::npos : static_cast<int>(item);
}

// The list view's cut look: the icon drawn faintly.
QIcon Ghosted(const QIcon& icon) {
    QIcon ghosted;
    // One pixmap for normal and one for double pixel density, so the faint icon stays sharp on
    // dense screens.
    for (int scale : {1, 2}) {
        const QPixmap source = icon.pixmap(QSize(kItemImagePixels, kItemImagePixels), scale);
        QPixmap faint(source.size());
        // size() counts device pixels. Without the same ratio here, the double-density icon would
        // be drawn at half its size in a corner.
        faint.setDevicePixelRatio(source.devicePixelRatio());
        faint.fill(Qt::transparent);
        QPainter painter(&faint);
        painter.setOpacity(0.4);
        painter.drawPixmap(0, 0, source);
        // The painter must let go of the pixmap before it is copied into the icon.
        painter.end();
        ghosted.addPixmap(faint);
    }
    return ghosted;
}

}  // namespace

// ghosted_ is made from icon_, so the class must declare icon_ first.
SiteListModel::SiteListModel(QObject* parent)
    : QAbstractListModel(parent),
      icon_(platform::qt::IconFor(IDI_SITE)),
      ghosted_(Ghosted(icon_)) {}

int SiteListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QVariant SiteListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return QString::fromStdString(Name(index.row()));
        case Qt::DecorationRole:
            return IsFailed(index.row()) ? ghosted_ : icon_;
        case FailedRole:
            return IsFailed(index.row());
        default:
            return {};
    }
}

QVariant SiteListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section != 0 || orientation != Qt::Horizontal) return {};
    switch (role) {
        case Qt::DisplayRole:
            return QStringLiteral("URL");
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        case HeaderImageRole:
            return headerImage_;
        default:
            return {};
    }
}

Qt::ItemFlags SiteListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

int SiteListModel::Find(std::string_view text) const { return Row(names_.Find(text)); }

int SiteListModel::FindAfter(std::string_view text, int after) const {
    return Row(names_.FindAfter(text, static_cast<std::size_t>(after)));
}

int SiteListModel::FindOther(std::string_view text, int row) const {
    return Row(names_.FindOther(text, static_cast<std::size_t>(row)));
}

void SiteListModel::Assign(std::vector<std::string> names) {
    beginResetModel();
    // The size is read before the names are moved away. Every mark is cleared, so callers set
    // marks after this.
    failed_.assign(names.size(), 0);
    names_.Assign(std::move(names));
    endResetModel();
}

int SiteListModel::Append(std::string name) {
    const int row = Count();
    beginInsertRows({}, row, row);
    names_.Append(std::move(name));
    failed_.push_back(0);
    endInsertRows();
    return row;
}

template <typename Range>
std::size_t SiteListModel::AppendAbsentOf(const Range& names) {
    // The new rows are counted first, so the view learns of all of them at once.
    const std::vector<std::string_view> absent = names_.Absent(names);
    if (absent.empty()) return 0;
    const int first = Count();
    // The last row is inclusive: with 5 rows and 3 absent names, rows 5 to 7 are announced.
    beginInsertRows({}, first, first + static_cast<int>(absent.size()) - 1);
    for (std::string_view name : absent) names_.Append(std::string(name));
    failed_.resize(names_.Size(), 0);
    endInsertRows();
    return absent.size();
}

std::size_t SiteListModel::AppendAbsent(std::span<const std::string_view> names) {
    return AppendAbsentOf(names);
}
std::size_t SiteListModel::AppendAbsent(std::span<const std::string> names) {
    return AppendAbsentOf(names);
}

// The failed mark stays with the row; a caller that wants it gone clears it through SetFailed. A
// row out of range is ignored.
void SiteListModel::Rename(int row, std::string name) {
    if (row < 0 || row >= Count()) return;
    names_.Rename(static_cast<std::size_t>(row), std::move(name));
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

// The rows must be ascending, without duplicates and in range, because the test for a single block
// and the walk over the flags rely on it. Rows 3, 4, 5 give 5 - 3 + 1 = 3, equal to their count,
// and go as one removal. Rows 3 and 5 give 3 against a count of 2, so the model is reset, which
// costs the view its selection and current item.
void SiteListModel::EraseRows(std::span<const std::size_t> rows) {
    if (rows.empty()) return;
    const std::size_t first = rows.front();
    const std::size_t last = rows.back();
    const bool together = last - first + 1 == rows.size();
    if (together) {
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
    } else {
        beginResetModel();
    }
    names_.Erase(rows);
    // Closes the gaps in place: with five flags and rows 1 and 3 erased, flags 0, 2 and 4 move to
    // 0, 1 and 2, and the array is cut to three.
    std::size_t kept = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < failed_.size(); ++i) {
        if (next < rows.size() && rows[next] == i) {
            ++next;
            continue;
        }
        failed_[kept++] = failed_[i];
    }
    failed_.resize(kept);
    if (together) {
        endRemoveRows();
    } else {
        endResetModel();
    }
}

void SiteListModel::Sort(quillet::exchange::SortOrder order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // from gives the old row for each new one, and to is its inverse. Names c, a, b sorted
    // ascending give from = 1, 2, 0 and to = 2, 0, 1: old row 0 is now row 2.
    const std::vector<std::uint32_t> from = names_.Sort(order);
    std::vector<std::uint32_t> to(from.size());
    std::vector<std::uint8_t> failed(from.size());
    for (std::size_t row = 0; row < from.size(); ++row) {
        to[from[row]] = static_cast<std::uint32_t>(row);
        failed[row] = failed_[from[row]];
    }
    failed_ = std::move(failed);
    // The view's selection and current item hang on persistent indexes. They are moved between the
    // two layout signals so that they follow their names and not their old row numbers.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        after.append(index(static_cast<int>(to[static_cast<std::size_t>(old.row())])));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void SiteListModel::SetFailed(int row, bool failed) {
    // An unchanged flag sends no signal, which spares the view a repaint.
    if (row < 0 || row >= Count() || IsFailed(row) == failed) return;
    failed_[static_cast<std::size_t>(row)] = failed ? 1 : 0;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {Qt::DecorationRole, FailedRole});
}

bool SiteListModel::IsFailed(int row) const {
    return row >= 0 && row < Count() && failed_[static_cast<std::size_t>(row)] != 0;
}

void SiteListModel::SetHeaderImage(int image) {
    if (headerImage_ == image) return;
    headerImage_ = image;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

}  // namespace editor
