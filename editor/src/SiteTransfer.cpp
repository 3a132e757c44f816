// The site list view's clipboard and drag-and-drop: Copy, Cut, Paste, the drag out of the
// view and the drops onto it. The formats are in SiteMime.h, the rules of the drops in
// SiteListDropTarget.h and CategoryDropTarget.h.
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include "DropAnswer.h"
#include "config/ConfigDocument.h"
#include "editor/EditorFrame.h"
#include "editor/EditorResources.h"
#include "editor/SiteClipboard.h"
#include "editor/SiteDataObject.h"
#include "editor/SiteDropSource.h"
#include "editor/SiteListDropTarget.h"
#include "editor/SiteListModel.h"
#include "editor/SiteListView.h"
#include "exchange/DocumentNames.h"
#include "exchange/NamesText.h"
#include "platform/qt/MessageBox.h"

namespace editor {
namespace {

QString String(UINT id) { return QString::fromUtf8(LoadEditorString(id)); }

}  // namespace

bool SiteListView::ClipboardOffersSites() const { return SiteClipboard::OffersSites(); }

bool SiteListView::CopySites() {
    const std::vector<std::size_t> selected = SelectedItems();
    if (selected.empty()) return false;
    return SiteClipboard::PutSites(SelectedNamesText(), selected.size() == 1);
}

void SiteListView::CutSites() {
    // The question comes first, also when nothing is selected.
    if (platform::qt::ShowMessageBox(&frame_, String(IDS_DELETE_QUESTION),
                                     String(IDS_DELETE_CAPTION),
                                     MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    if (!CopySites()) return;
    // A name the document does not give up stays in the view.
    std::vector<std::size_t> removed;
    for (std::size_t item : SelectedItems()) {
        if (RemoveFromDocument(model_->Name(static_cast<int>(item)))) removed.push_back(item);
    }
    if (removed.empty()) return;
    EraseItems(removed);
    frame_.PostDocumentChanged();
}

void SiteListView::PasteSites() {
    const QMimeData* data = SiteClipboard::Contents();
    if (data == nullptr) return;
    if (OffersWindowHandle(*data)) {
        PasteSiteText(ReadWindowHandleText(*data).value_or(std::string()));
        return;
    }
    if (!OffersUrl(*data)) return;
    const std::optional<std::string> url = ReadUrl(*data);
    const std::optional<std::string> host = url ? quillet::exchange::HostOfUrl(*url) : std::nullopt;
    if (!host) return;
    setFocus(Qt::OtherFocusReason);
    const int item = AddSiteToView(*host, false);
    if (item >= 0) {
        selectionModel()->setCurrentIndex(model_->index(item), QItemSelectionModel::NoUpdate);
    }
}

void SiteListView::PasteSiteText(std::string_view text) {
    quillet::exchange::AddNamesText(frame_.Document(), ListPath(), text);
    // A piece the document refused (no element can have its name) is shown all the same,
    // until the view is filled again.
    const std::vector<std::string_view> names = quillet::exchange::SplitNamesText(text);
    model_->AppendAbsent(names);
    frame_.PostDocumentChanged();
}

void SiteListView::startDrag(Qt::DropActions) { BeginSiteDrag(); }

void SiteListView::RemoveItemsNamed(const std::vector<std::string>& names) {
    std::vector<bool> taken(static_cast<std::size_t>(model_->Count()), false);
    std::vector<std::size_t> items;
    for (const std::string& name : names) {
        int item = model_->Find(name);
        while (item >= 0 && taken[static_cast<std::size_t>(item)])
            item = model_->FindAfter(name, item);
        if (item < 0) continue;
        taken[static_cast<std::size_t>(item)] = true;
        items.push_back(static_cast<std::size_t>(item));
    }
    std::sort(items.begin(), items.end());
    EraseItems(items);
}

void SiteListView::BeginSiteDrag() {
    const std::vector<std::size_t> selected = SelectedItems();
    if (selected.empty()) return;
    std::vector<std::string> names;
    names.reserve(selected.size());
    for (std::size_t item : selected) names.push_back(model_->Name(static_cast<int>(item)));
    // What the move needs after the drag, whatever happens to this view meanwhile.
    EditorFrame& frame = frame_;
    const bool allowed = allowed_;
    QPointer<SiteListView> view(this);
    const Qt::DropAction effect = SiteDropSource::DoDragDrop(
        this, SiteDataObject::ForDrag(quillet::exchange::JoinNamesText(names), Identity()),
        Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    if (!SiteDropSource::IsMove(effect)) return;
    // The target has added the sites; now they leave this list.
    config::ConfigDocument& document = frame.Document();
    for (const std::string& name : names) {
        if (allowed) {
            document.RemoveAllowed(name);
        } else {
            document.RemoveBanned(name);
        }
    }
    if (view) view->RemoveItemsNamed(names);
    frame.PostDocumentChanged();
}

void SiteListView::dragEnterEvent(QDragEnterEvent* event) {
    if (!dropTarget_->DragEnter(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void SiteListView::dragMoveEvent(QDragMoveEvent* event) {
    AnswerDrop(event, dropTarget_->DragOver(event->modifiers(), event->possibleActions()));
}

void SiteListView::dragLeaveEvent(QDragLeaveEvent* event) {
    dropTarget_->DragLeave();
    event->accept();
}

void SiteListView::dropEvent(QDropEvent* event) {
    AnswerDrop(event,
               dropTarget_->Drop(event->mimeData(), event->modifiers(), event->possibleActions()));
}

}  // namespace editor
