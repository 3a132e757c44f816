// The rows of a site list view: a list model over the names of one list in view order
// (exchange::SiteNameList, which keeps the case-insensitive index beside the names), with
// the failed mark of each row and the header's sort image. There is no widget item per
// site; the view asks for the rows it draws.
//
// Every change is one model change, whatever its size: a fill is one reset, a paste or an
// import of n names one insertion of the rows that are new (O(n) with the index), a removal
// of any number of rows one removal (or, for rows that do not lie together, one reset), a
// sort one layout change. The failed marks go with their rows.
#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/SiteNameList.h"

namespace editor {

class SiteListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // data(): whether the row has the failed mark (bool).
    static constexpr int FailedRole = Qt::UserRole + 1;
    // headerData(): the header image, -1 none, 0 the upward and 1 the downward triangle.
    static constexpr int HeaderImageRole = Qt::UserRole + 2;
    static constexpr int npos = -1;

    explicit SiteListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const quillet::exchange::SiteNameList& Names() const { return names_; }
    const std::string& Name(int row) const { return names_[static_cast<std::size_t>(row)]; }
    int Count() const { return static_cast<int>(names_.Size()); }
    // LVM_FINDITEMA with LVFI_STRING: the first row whose name equals text ignoring letter
    // case, or npos; FindAfter starts after row `after`; FindOther is the rename rule.
    int Find(std::string_view text) const;
    int FindAfter(std::string_view text, int after) const;
    int FindOther(std::string_view text, int row) const;

    // Replaces every row; marks cleared.
    void Assign(std::vector<std::string> names);
    // Adds a row at the end; returns its index.
    int Append(std::string name);
    // Appends, in order, every name that no row holds yet (nor an earlier name of the
    // batch); returns how many rows were added.
    std::size_t AppendAbsent(std::span<const std::string_view> names);
    std::size_t AppendAbsent(std::span<const std::string> names);
    void Rename(int row, std::string name);
    // Removes the rows (ascending, no repeats).
    void EraseRows(std::span<const std::size_t> rows);
    void Sort(quillet::exchange::SortOrder order);

    void SetFailed(int row, bool failed);
    bool IsFailed(int row) const;

    void SetHeaderImage(int image);
    int HeaderImage() const { return headerImage_; }

private:
    template <typename Range>
    std::size_t AppendAbsentOf(const Range& names);

    quillet::exchange::SiteNameList names_;
    std::vector<std::uint8_t> failed_;  // per row
    int headerImage_ = -1;
    QIcon icon_;
    QIcon ghosted_;
};

}  // namespace editor
