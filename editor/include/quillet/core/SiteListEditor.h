// The rules of one site list (Allowed or Banned) of the session's document, as its view
// shows it: the rows in view order with the case-insensitive name index, the failed marks,
// the header's sort image, and every edit of the list: new sites and their numbering,
// rename, delete, cut, copy and paste texts, import and export, the drops, the sort.
//
// Every edit goes into the document first and into the rows second; one that changed
// anything is a step of the session's history (Undo, Redo) and marks the document
// modified. Names go into the document through one place (AddToDocument), which says which
// names the document takes.
//
// The rows: filled from the document whenever the list is shown (Fill: the entries in
// reverse document order, the marks of the names in failedHosts, then sorted by the shared
// sortMode), released when it is hidden. The view (a Qt model in the GUI) learns of every
// change through SiteListObserver, one event per change whatever its size: an insertion of
// a range, a removal of any rows, a reset, a sort (with where each row came from), one
// row's name or mark, the header image. Lookups "in the view, ignoring letter case" go
// through the index, never through the rows.
//
// Undo and Redo restore the document exactly (a deleted entry goes back to its place) and
// the rows too while the list is still shown as it was when the step was made; once it was
// filled again, the rows are filled again from the restored document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/SiteNameList.h"
#include "quillet/core/FailedHosts.h"
#include "quillet/core/UndoHistory.h"
#include "quillet/core/UserDialogs.h"

namespace quillet::core {

class DocumentSession;

enum class SiteList { Allowed, Banned };

// One change of the rows, told before (ListChanging) and after (ListChanged) it happens.
struct ListChange {
    enum class Kind {
        Inserted,     // rows first .. first + count - 1 (numbering after)
        Removed,      // rows (ascending, numbering before)
        Reset,        // every row may have changed
        Sorted,       // the same rows in another order; from[i]: where row i was (after only)
        RowChanged,   // row `first`: its name or its mark
        HeaderImage,  // the header's sort image
    };
    Kind kind;
    std::size_t first = 0;
    std::size_t count = 0;
    std::span<const std::size_t> rows;
    std::span<const std::uint32_t> from;

    static ListChange Inserted(std::size_t first, std::size_t count) {
        return {Kind::Inserted, first, count, {}, {}};
    }
    static ListChange Removed(std::span<const std::size_t> rows) {
        return {Kind::Removed, 0, rows.size(), rows, {}};
    }
    static ListChange Reset() { return {Kind::Reset, 0, 0, {}, {}}; }
    static ListChange Sorted(std::span<const std::uint32_t> from = {}) {
        return {Kind::Sorted, 0, from.size(), {}, from};
    }
    static ListChange Row(std::size_t row) { return {Kind::RowChanged, row, 1, {}, {}}; }
    static ListChange HeaderImage() { return {Kind::HeaderImage, 0, 0, {}, {}}; }
};

class SiteListObserver {
public:
    virtual ~SiteListObserver() = default;
    virtual void ListChanging(const ListChange& change) = 0;
    virtual void ListChanged(const ListChange& change) = 0;
};

// What both lists share for the whole run: sortMode (0 not sorted, 1 ascending, 2
// descending) and failedHosts.
struct SharedListState {
    int sortMode = 0;
    FailedHosts failedHosts;
};

class SiteListEditor {
public:
    static constexpr std::size_t npos = exchange::SiteNameList::npos;

    // `startName`: the name a new site of this list starts with (defaultAllowedSite or
    // defaultBannedSite).
    SiteListEditor(DocumentSession& session, SiteList list, SharedListState& shared,
                   UserDialogs& dialogs, SiteClipboard& clipboard, std::string startName);
    ~SiteListEditor();
    SiteListEditor(const SiteListEditor&) = delete;
    SiteListEditor& operator=(const SiteListEditor&) = delete;

    SiteList List() const { return list_; }
    bool IsAllowed() const { return list_ == SiteList::Allowed; }
    // "Palisar/sites/Allowed" or "Palisar/sites/Banned".
    const char* ListPath() const;
    const std::string& StartName() const { return startName_; }
    ChangeTarget Target() const;
    // At most one observer (the shown view); null for none.
    void SetObserver(SiteListObserver* observer) { observer_ = observer; }

    // --- the rows --------------------------------------------------------------------------
    // FillSiteListView; the list is shown from now on.
    void Fill();
    // The list is no longer shown: the rows go.
    void Release();
    bool IsShown() const { return shown_; }
    // Changes with every Fill and Release: a drag started at one generation finds its
    // rows only while it lasts.
    std::uint64_t Generation() const { return generation_; }

    std::size_t Count() const { return names_.Size(); }
    const std::string& Name(std::size_t row) const { return names_[row]; }
    const exchange::SiteNameList& Names() const { return names_; }
    bool IsFailed(std::size_t row) const;
    // -1 none, 0 the upward (ascending) and 1 the downward (descending) triangle.
    int HeaderImage() const { return headerImage_; }
    // LVM_FINDITEMA with LVFI_STRING: the first row whose name equals text ignoring letter
    // case, or npos; FindAfter starts after row `after`; FindOther is the rename rule (a
    // row other than `row`).
    std::size_t Find(std::string_view text) const { return names_.Find(text); }
    std::size_t FindAfter(std::string_view text, std::size_t after) const {
        return names_.FindAfter(text, after);
    }
    std::size_t FindOther(std::string_view text, std::size_t row) const {
        return names_.FindOther(text, row);
    }
    // The names text of rows (CR LF between two), as Copy and a drag carry it.
    std::string NamesText(std::span<const std::size_t> rows) const;
    // "http://" followed by each row's name, at most 259 characters (never half a
    // character): what Open hands to the browser and what a check tries.
    std::vector<std::string> Addresses(std::span<const std::size_t> rows) const;

    // --- the Part's operations; `rows` are the selected rows in view order ----------------------
    // AddSiteToView: the name, numbered when a row holds it (ignoring letter case), added
    // to the document and at the end of the rows; the header loses its image (sortMode
    // stays). None when the document refuses the name. The caller opens the editor.
    std::optional<std::size_t> AddSite(std::string_view name);
    // NewSite: AddSite of the start name.
    std::optional<std::size_t> NewSite() { return AddSite(startName_); }

    enum class RenameResult {
        Renamed,
        NameTaken,  // "Error Renaming" was shown; the caller opens the editor again
        Refused,    // cancelled, empty, or no element can have the name: the old name stays
    };
    // EndSiteLabelEdit: the edit of `row` ended with `text` (none: cancelled).
    RenameResult Rename(std::size_t row, std::optional<std::string_view> text);

    // DeleteSites: the question, then every row leaves the view and its entry the document.
    // False when nothing was asked or the answer was not Yes.
    bool DeleteSites(std::span<const std::size_t> rows);
    // CopySites: false when no row is given or the clipboard cannot be written.
    bool CopySites(std::span<const std::size_t> rows) const;
    // CutSites: the question first (also without rows), then Copy, then the rows whose
    // entries the document gives up leave it.
    void CutSites(std::span<const std::size_t> rows);
    // PasteSites: the names text of "WINDOW_HANDLE", else the host of the address.
    struct PasteResult {
        bool focusView = false;            // an address with a host: the view takes the focus
        std::optional<std::size_t> added;  // the row of that host, when it was added
    };
    PasteResult PasteSites(const ClipboardSites& offered);
    // PasteSiteText: every name into the document, and at the end of the rows when no row
    // holds it in any letter case; nothing is numbered, sorted or marked.
    void PasteSiteText(std::string_view text);
    // ImportSites and ExportSites with their file dialogs.
    void ImportSites();
    void ExportSites() const;

    // The column click: sortMode 0 or 2 -> 1, 1 -> 2, then SortSiteListView.
    void ClickHeader();
    // Mode 0: the header loses its image and nothing moves; 1 ascending, 2 descending.
    void SortSiteListView(int mode);
    // The failed mark of a row (not a step of the history).
    void MarkSite(std::size_t row, bool failed);

    // --- drops -----------------------------------------------------------------------------
    // A drop of an address on the shown list (the view or its node): AddSite of its host,
    // the row of the new site (the caller opens the editor).
    std::optional<std::size_t> DropAddress(std::string_view url);
    // A drop on the node of this list while it is not shown: the names of a names text,
    // or the host of an address, into the document only.
    void AddNamesToDocument(std::string_view text);
    void AddAddressToDocument(std::string_view url);
    // The end of a move out of this list: every name leaves the document, and, when the
    // rows are still those of `generation`, the row that holds each name (ignoring letter
    // case) leaves the rows.
    void CompleteMove(std::span<const std::string> names, std::uint64_t generation);

private:
    class AppendStep;
    class RemoveStep;
    class RenameStep;
    class SortStep;
    friend class AppendStep;
    friend class RemoveStep;
    friend class RenameStep;
    friend class SortStep;

    bool AddToDocument(std::string_view name);
    bool RemoveFromDocument(std::string_view name);
    bool InDocument(std::string_view name) const;
    std::size_t DocumentCount() const;
    // Whether the rows are still those a step of `generation` was made on.
    bool RowsOf(std::uint64_t generation) const { return shown_ && generation == generation_; }

    void Changing(const ListChange& change);
    void Changed(const ListChange& change);
    void SetHeaderImage(int image);
    // Row edits, each told to the observer.
    std::size_t AppendRow(std::string name);
    void AppendRows(std::span<const std::string_view> names);
    void EraseRows(std::span<const std::size_t> rows);
    void EraseRowsFrom(std::size_t first);
    void InsertRows(std::span<const std::size_t> at, std::vector<std::string> names,
                    std::span<const std::uint8_t> failed);
    void PermuteRows(std::span<const std::uint32_t> from);
    // Sorts the rows (mode 1 ascending, 2 descending); returns where each row came from.
    std::vector<std::uint32_t> SortRows(int mode);

    // Adds names to the document and, with `toRows`, appends those no row holds; records
    // the step and marks the document modified when `markModified`.
    void AddNames(const std::vector<std::string_view>& names, bool toRows, bool markModified,
                  const char* stepName);
    // Removes entries (`fromDocument`) and rows; records the step.
    struct Removal;
    void Remove(const Removal& removal, const char* stepName);
    void Record(std::unique_ptr<UndoCommand> step);

    DocumentSession& session_;
    const SiteList list_;
    SharedListState& shared_;
    UserDialogs& dialogs_;
    SiteClipboard& clipboard_;
    const std::string startName_;
    SiteListObserver* observer_ = nullptr;

    exchange::SiteNameList names_;
    std::vector<std::uint8_t> failed_;  // per row
    int headerImage_ = -1;
    bool shown_ = false;
    std::uint64_t generation_ = 0;
};

}  // namespace quillet::core
