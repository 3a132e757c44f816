// The view of the Allowed or the Banned list in the frame's right pane: a one-column report
// list ("URL", 200 pixels) over a SiteListModel, with several items selectable, the
// selection shown also without focus, in-place rename, the failed mark, the header's sort
// images, the context menu (menu 205) and the site commands.
//
// Every edit goes into the settings document first and into the view second, and a
// successful one posts UWM_DOCUMENT_CHANGED to the frame. The view holds nothing of its own
// beyond its rows; it is filled from the document whenever it is shown.
//
// Lookups "in the view, ignoring letter case" go through the model's index, never through
// the rows: AddSiteToView's numbering, the rename check, Paste, Import, the delete after a
// move, the checker's marks.
//
// Its commands are in three files: this view's (SiteListView.cpp: new, modify and rename,
// delete, open, select all, sorting, marks), the transfer's (SiteTransfer.cpp: copy, cut,
// paste, drag and drop) and the exchange's (SiteExchange.cpp: import and export).
#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/SiteListPane.h"
#include "editor/SiteMime.h"

namespace editor {

class EditorFrame;
class SiteListDropTarget;
class SiteListHeader;
class SiteListModel;

class SiteListView : public QTreeView, public SiteListPane {
    Q_OBJECT

public:
    // Column 0 is 200 pixels wide.
    static constexpr int kColumnWidth = 200;
    // The start names of new sites (build-time settings defaultAllowedSite and
    // defaultBannedSite).
    static const char* DefaultSite(bool allowedList);

    // A view of the Allowed (allowedList) or the Banned list of the frame's document,
    // created hidden and empty; Fill fills it.
    SiteListView(EditorFrame& frame, bool allowedList, QWidget* parent);
    ~SiteListView() override;

    // --- SiteListPane ---------------------------------------------------------------------
    QWidget* Widget() override { return this; }
    bool IsAllowedList() const override { return allowed_; }
    int SelectedCount() const override;
    int ItemCount() const override;
    bool ClipboardOffersSites() const override;
    void HandleCommand(int id) override;
    // FillSiteListView: the list's entries in reverse document order, the failed marks of
    // the names in failedHosts, then sorted by the frame's sortMode.
    void Fill() override;

    // --- operations other parts use -------------------------------------------------------
    // The item index of the new site, or -1 when the document refused the name.
    int AddSiteToView(std::string_view name, bool startEditing);
    // Mode 0: the header loses its image and nothing moves; 1 ascending, 2 descending.
    void SortSiteListView(int mode);
    // The failed mark (LVIS_CUT) of an item: a ghosted icon and a red "(!)".
    void MarkSite(int item, bool failed);
    bool IsMarked(int item) const;
    // LVM_FINDITEMA with LVFI_STRING: the first item whose text equals text ignoring letter
    // case, -1 when there is none.
    int FindSite(std::string_view text) const;
    const std::string& SiteName(int item) const;
    // The selected items in view order.
    std::vector<std::size_t> SelectedItems() const;
    // The names text of the selected items (CR LF between two), as Copy and a drag carry it.
    std::string SelectedNamesText() const;
    bool IsEditing() const { return editor_ != nullptr; }
    int EditedItem() const;
    // "Palisar/sites/Allowed" or "Palisar/sites/Banned".
    const char* ListPath() const;
    // The view's identity in drags ("WINDOW_HANDLE").
    SiteViewIdentity Identity() const;
    SiteListModel& Model() const { return *model_; }
    SiteListHeader& Header() const { return *header_; }
    // LVM_EDITLABELA: opens the in-place editor on an item.
    using QTreeView::edit;

    // --- commands -------------------------------------------------------------------------
    void NewSite();
    void ModifySite();
    void DeleteSites();
    void OpenSites();
    void SelectAllSites();
    bool CopySites();
    void CutSites();
    void PasteSites();
    // Adds every name of a names text to the document and, when the view does not show it
    // in any letter case, to the end of the view; nothing is numbered, sorted or marked.
    void PasteSiteText(std::string_view text);
    void ImportSites();
    void ExportSites();
    void BeginSiteDrag();

signals:
    // A label edit ended (EndSiteLabelEdit ran); tests wait for it.
    void LabelEditEnded(int item);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void EndSiteLabelEdit(int item, const std::optional<QString>& text);
    void ShowSiteContextMenu(const QPoint& globalPos);
    void OnColumnClick();
    // Opens the in-place editor on an item after the event being handled (a posted request).
    void PostEditRequest(int item);
    bool AddToDocument(std::string_view name);
    bool RemoveFromDocument(std::string_view name);
    // Removes rows in one model change, keeping the top row and the focus where they were.
    void EraseItems(const std::vector<std::size_t>& items);
    // The move's end: for every name, the item that equals it (ignoring letter case) leaves.
    void RemoveItemsNamed(const std::vector<std::string>& names);

    EditorFrame& frame_;
    const bool allowed_;
    const std::uint64_t number_;
    SiteListModel* model_ = nullptr;
    SiteListHeader* header_ = nullptr;
    std::unique_ptr<SiteListDropTarget> dropTarget_;
    QPointer<QWidget> editor_;
    QPersistentModelIndex editedItem_;
    std::optional<QString> committedText_;
};

}  // namespace editor
