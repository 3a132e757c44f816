#include "editor/SiteListView.h"

#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>
#include <algorithm>

#include "config/ConfigDocument.h"
#include "editor/EditorFrame.h"
#include "editor/EditorResources.h"
#include "editor/FailedHosts.h"
#include "editor/SiteItemDelegate.h"
#include "editor/SiteListDropTarget.h"
#include "editor/SiteListHeader.h"
#include "editor/SiteListModel.h"
#include "exchange/NamesText.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ShellOpen.h"

namespace editor {
namespace {

using quillet::exchange::SortOrder;

constexpr std::size_t kMaxUrlChars = 259;

QString String(UINT id) { return QString::fromUtf8(LoadEditorString(id)); }

std::uint64_t NextViewNumber() {
    static std::uint64_t last = 0;
    return ++last;
}

// At most `limit` bytes of UTF-8 text, never half a character.
std::string_view CutUtf8(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

SiteListView::SiteListView(EditorFrame& frame, bool allowedList, QWidget* parent)
    : QTreeView(parent),
      frame_(frame),
      allowed_(allowedList),
      number_(NextViewNumber()),
      model_(new SiteListModel(this)),
      header_(new SiteListHeader(this)),
      dropTarget_(std::make_unique<SiteListDropTarget>(*this)) {
    setObjectName(allowedList ? QStringLiteral("AllowedSiteList")
                              : QStringLiteral("BannedSiteList"));
    hide();
    setHeader(header_);
    setModel(model_);
    setItemDelegate(new SiteItemDelegate([this](QWidget* editor) { editor_ = editor; }, this));
    // A report list: rows without a tree's decoration, all of one height (so 100,000 rows
    // lay out without measuring each), several selectable.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // In-place editing: a click on the label of a selected item, or the program's request.
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setIconSize(QSize(16, 16));
    setTextElideMode(Qt::ElideRight);
    // Drags start here and drops are judged by the drop target, never by Qt's item moves.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    // The right click has a meaning of its own (menu 205); the context-menu key has none.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The selection stays visible when the view has no focus.
    QPalette colours = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    }
    setPalette(colours);
    // The tree view makes its header clickable only for its own sorting.
    header_->setSectionsClickable(true);
    header_->resizeSection(0, kColumnWidth);
    connect(header_, &QHeaderView::sectionClicked, this, [this](int) { OnColumnClick(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) frame_.Post([&frame = frame_] { frame.OnCommand(ID_SITE_OPEN); });
    });
    // An item's state changed: the frame evaluates the site commands once this is done.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { frame_.PostUpdateCommands(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { frame_.PostUpdateCommands(); });
}

SiteListView::~SiteListView() = default;

// --- SiteListPane ------------------------------------------------------------------------

std::vector<std::size_t> SiteListView::SelectedItems() const {
    // Ranges of rows, merged: no row twice, in view order, with no walk over the rows that
    // are not selected.
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (range.isValid()) ranges.emplace_back(range.top(), range.bottom());
    }
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::size_t> items;
    int next = 0;
    for (const auto& [top, bottom] : ranges) {
        for (int row = std::max(top, next); row <= bottom; ++row)
            items.push_back(static_cast<std::size_t>(row));
        next = std::max(next, bottom + 1);
    }
    return items;
}

int SiteListView::SelectedCount() const {
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (range.isValid()) ranges.emplace_back(range.top(), range.bottom());
    }
    std::sort(ranges.begin(), ranges.end());
    int count = 0;
    int next = 0;
    for (const auto& [top, bottom] : ranges) {
        const int from = std::max(top, next);
        if (from <= bottom) count += bottom - from + 1;
        next = std::max(next, bottom + 1);
    }
    return count;
}

int SiteListView::ItemCount() const { return model_->Count(); }

void SiteListView::HandleCommand(int id) {
    switch (id) {
        case ID_SITE_NEW:
            NewSite();
            break;
        case ID_SITE_MODIFY:
            ModifySite();
            break;
        case ID_SITE_DELETE:
            DeleteSites();
            break;
        case ID_SITE_OPEN:
            OpenSites();
            break;
        case ID_EDIT_SELECT_ALL:
            SelectAllSites();
            break;
        case ID_EDIT_COPY:
            CopySites();
            break;
        case ID_EDIT_CUT:
            CutSites();
            break;
        case ID_EDIT_PASTE:
            PasteSites();
            break;
        case ID_SITES_IMPORT:
            ImportSites();
            break;
        case ID_SITES_EXPORT:
            ExportSites();
            break;
        default:
            // ID_SITE_CHECK belongs to the hyperlink checker.
            break;
    }
}

// --- filling, sorting, marks -------------------------------------------------------------

const char* SiteListView::ListPath() const {
    return allowed_ ? config::kAllowedListPath : config::kBannedListPath;
}

SiteViewIdentity SiteListView::Identity() const { return ThisProcessView(number_); }

void SiteListView::Fill() {
    std::vector<std::string> names;
    const platform::XmlDocument& xml = frame_.Document().Document();
    if (const platform::XmlNode list = xml.SelectSingleNode(ListPath())) {
        for (platform::XmlNode child = list.FirstChild(); child; child = child.NextSibling())
            names.emplace_back(child.Name());
    }
    // Each entry went in at position 0: the view shows the list in reverse document order.
    std::reverse(names.begin(), names.end());
    model_->Assign(std::move(names));
    // Marks by failed host, each host found through the index.
    for (const std::string& host : frame_.FailedHostList().Hosts()) {
        for (int item = FindSite(host); item >= 0; item = model_->FindAfter(host, item))
            MarkSite(item, true);
    }
    SortSiteListView(frame_.SortMode());
}

void SiteListView::SortSiteListView(int mode) {
    if (mode != 1 && mode != 2) {
        model_->SetHeaderImage(-1);
        return;
    }
    model_->SetHeaderImage(mode - 1);
    model_->Sort(mode == 1 ? SortOrder::Ascending : SortOrder::Descending);
}

void SiteListView::OnColumnClick() {
    const int mode = frame_.SortMode() == 1 ? 2 : 1;
    frame_.SetSortMode(mode);
    SortSiteListView(mode);
}

void SiteListView::MarkSite(int item, bool failed) {
    if (item < 0 || item >= model_->Count()) return;
    model_->SetFailed(item, failed);
    // The mark reaches past the label's cell: the whole line is drawn again.
    const QRect cell = visualRect(model_->index(item));
    viewport()->update(QRect(0, cell.top(), viewport()->width(), cell.height()));
}

bool SiteListView::IsMarked(int item) const { return model_->IsFailed(item); }

int SiteListView::FindSite(std::string_view text) const { return model_->Find(text); }

const std::string& SiteListView::SiteName(int item) const { return model_->Name(item); }

std::string SiteListView::SelectedNamesText() const {
    std::vector<std::string_view> names;
    for (std::size_t item : SelectedItems())
        names.emplace_back(model_->Name(static_cast<int>(item)));
    return quillet::exchange::JoinNamesText(names);
}

// --- adding and renaming -----------------------------------------------------------------

bool SiteListView::AddToDocument(std::string_view name) {
    config::ConfigDocument& document = frame_.Document();
    return allowed_ ? document.AddAllowed(name) : document.AddBanned(name);
}

bool SiteListView::RemoveFromDocument(std::string_view name) {
    config::ConfigDocument& document = frame_.Document();
    return allowed_ ? document.RemoveAllowed(name) : document.RemoveBanned(name);
}

int SiteListView::AddSiteToView(std::string_view name, bool startEditing) {
    const std::string chosen = model_->Names().FreeName(name);
    if (!AddToDocument(chosen)) return -1;
    const int item = model_->Append(chosen);
    // The new item stays at the end: the header loses its image, sortMode stays.
    SortSiteListView(0);
    if (startEditing) {
        setFocus(Qt::OtherFocusReason);
        const QModelIndex index = model_->index(item);
        scrollTo(index);
        edit(index);
    }
    frame_.PostDocumentChanged();
    return item;
}

const char* SiteListView::DefaultSite(bool allowedList) {
    return allowedList ? QUILLET_DEFAULT_ALLOWED_SITE : QUILLET_DEFAULT_BANNED_SITE;
}

void SiteListView::NewSite() { AddSiteToView(DefaultSite(allowed_), true); }

void SiteListView::PostEditRequest(int item) {
    QPersistentModelIndex index(model_->index(item));
    frame_.Post([view = QPointer<SiteListView>(this), index] {
        if (view && index.isValid()) view->edit(index);
    });
}

void SiteListView::ModifySite() {
    const std::vector<std::size_t> selected = SelectedItems();
    if (!selected.empty()) PostEditRequest(static_cast<int>(selected.front()));
}

bool SiteListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (IsEditing()) return false;
    const bool started = QTreeView::edit(index, trigger, event);
    if (started && editor_) {
        editedItem_ = index;
        committedText_.reset();
    } else {
        editor_ = nullptr;
    }
    return started;
}

int SiteListView::EditedItem() const { return IsEditing() ? editedItem_.row() : -1; }

void SiteListView::commitData(QWidget* editor) {
    // The text is judged once the editor closes (EndSiteLabelEdit); the model changes only
    // when the document took the new name.
    if (editor != nullptr && editor == editor_) {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) committedText_ = line->text();
    }
}

void SiteListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const bool ours = editor != nullptr && editor == editor_;
    const QPersistentModelIndex item = editedItem_;
    const std::optional<QString> text = std::exchange(committedText_, std::nullopt);
    if (ours) {
        editor_ = nullptr;
        editedItem_ = QPersistentModelIndex();
    }
    // Tab ends the edit like Enter; it does not walk on to the next item.
    if (hint == QAbstractItemDelegate::EditNextItem ||
        hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::SubmitModelCache;
    QTreeView::closeEditor(editor, hint);
    if (ours && item.isValid()) EndSiteLabelEdit(item.row(), text);
}

void SiteListView::EndSiteLabelEdit(int item, const std::optional<QString>& text) {
    frame_.PostUpdateCommands();
    if (text) {
        const std::string name = text->toStdString();
        if (model_->FindOther(name, item) != SiteListModel::npos) {
            QString message = String(IDS_RENAME_EXISTS);
            message.replace(message.indexOf(QStringLiteral("%s")), 2, *text);
            platform::qt::ShowMessageBox(&frame_, message, String(IDS_RENAME_CAPTION),
                                         MB_OK | MB_ICONERROR);
            // The item keeps its name, and the editor opens on it again.
            PostEditRequest(item);
        } else if (frame_.Document().RenameSite(std::string(ListPath()) + "/" + model_->Name(item),
                                                name)) {
            // Under its new name the entry has no mark; failedHosts keeps the old name.
            MarkSite(item, false);
            frame_.PostDocumentChanged();
            model_->Rename(item, name);
        }
        // Otherwise (an empty text, one no element can be named) the old name stays.
    }
    emit LabelEditEnded(item);
}

// --- deleting, opening, selecting ----------------------------------------------------------

void SiteListView::EraseItems(const std::vector<std::size_t>& items) {
    if (items.empty()) return;
    // Where the user was looking, in rows that stay.
    const auto kept = [&items](int row) {
        const auto before =
            std::lower_bound(items.begin(), items.end(), static_cast<std::size_t>(row));
        return row - static_cast<int>(before - items.begin());
    };
    const QModelIndex topIndex = indexAt(QPoint(0, 0));
    const int top = topIndex.isValid() ? kept(topIndex.row()) : -1;
    const int current = currentIndex().isValid() ? kept(currentIndex().row()) : -1;
    model_->EraseRows(items);
    // Selected items went: the site commands are evaluated again.
    frame_.PostUpdateCommands();
    const int count = model_->Count();
    if (current >= 0 && !currentIndex().isValid() && count > 0) {
        selectionModel()->setCurrentIndex(model_->index(std::min(current, count - 1)),
                                          QItemSelectionModel::NoUpdate);
    }
    if (top >= 0 && count > 0) {
        scrollTo(model_->index(std::min(top, count - 1)), QAbstractItemView::PositionAtTop);
    }
}

void SiteListView::DeleteSites() {
    // Del while a label is edited deletes characters there, and no site.
    if (IsEditing()) return;
    const std::vector<std::size_t> selected = SelectedItems();
    if (selected.empty()) return;
    if (platform::qt::ShowMessageBox(&frame_, String(IDS_DELETE_QUESTION),
                                     String(IDS_DELETE_CAPTION),
                                     MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    setUpdatesEnabled(false);
    // A removal the document refuses is ignored: the item leaves the view all the same.
    for (std::size_t item : selected) RemoveFromDocument(model_->Name(static_cast<int>(item)));
    EraseItems(selected);
    setUpdatesEnabled(true);
    frame_.PostDocumentChanged();
}

void SiteListView::OpenSites() {
    for (std::size_t item : SelectedItems()) {
        const std::string url = "http://" + model_->Name(static_cast<int>(item));
        const std::string_view cut = CutUtf8(url, kMaxUrlChars);
        // The result is not examined: a site that does not open is passed over silently.
        platform::qt::ShellOpen(
            QUrl(QString::fromUtf8(cut.data(), static_cast<qsizetype>(cut.size()))));
    }
}

void SiteListView::SelectAllSites() { selectAll(); }

// --- mouse and keys ------------------------------------------------------------------------

void SiteListView::ShowSiteContextMenu(const QPoint& globalPos) {
    frame_.UpdateSiteCommands();
    frame_.SiteListMenu()->exec(globalPos);
}

void SiteListView::mousePressEvent(QMouseEvent* event) { QTreeView::mousePressEvent(event); }

void SiteListView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        frame_.UpdateSiteCommands();
    } else if (event->button() == Qt::RightButton) {
        ShowSiteContextMenu(event->globalPosition().toPoint());
    }
}

}  // namespace editor
