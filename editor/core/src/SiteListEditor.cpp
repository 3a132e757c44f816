/*
 * Edits one of two site lists, allowed or banned, in the configuration document and keeps the rows
 * of a view in step with it. Adding, removing and renaming change the document first, then the
 * rows between a Changing and a Changed notice, and then record an undo step. names_ and failed_
 * run in parallel, one mark per row, so rows are added, removed and reordered in both together.
 * Fill and Release start a new generation_; a step made in an earlier one cannot use its row
 * numbers any more and refills a shown list from the document.
 */
#include "quillet/core/SiteListEditor.h"

#include <algorithm>
#include <numeric>

#include "ListEntries.h"
#include "Packed.h"
#include "config/ConfigDocument.h"
#include "exchange/NamesText.h"
#include "exchange/SiteListReaders.h"
#include "platform/WinUser.h"
#include "quillet/core/CommandIds.h"
#include "quillet/core/DocumentSession.h"
#include "quillet/core/Strings.h"

namespace quillet::core {
namespace {

using exchange::SortOrder;

// An address holds at most 259 characters, as the platform's buffer did.
constexpr std::size_t kMaxAddressChars = 259;

// At most `limit` bytes of UTF-8 text, never half a character.
std::string_view CutUtf8(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // text[end] exists, because the text is longer than the limit. A byte of the form 10xxxxxx
    // continues a character, so the cut moves back to the lead byte: with limit 259, a two-byte
    // character at bytes 258 and 259 is dropped whole and 258 bytes remain.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// Expects ascending rows without duplicates; then the distance equals the count only if there is
// no gap. {4, 5, 6} gives 3 for three rows, {4, 6} gives 3 for two.
bool Contiguous(std::span<const std::size_t> rows) {
    return !rows.empty() && rows.back() - rows.front() + 1 == rows.size();
}

}  // namespace

// --- the steps of the history --------------------------------------------------------------

// Names added at the end of the list in the document and at the end of the rows (AddSite,
// paste, import, drops). While done, the document and the rows hold the names; while
// undone, the step holds them.
class SiteListEditor::AppendStep final : public UndoCommand {
public:
    // entries and rows are counted apart, because a name can get a row without a new entry, or an
    // entry without a row. The step takes the editor's present generation, so it has to be made
    // before the list is filled again.
    AppendStep(SiteListEditor& editor, const char* name, std::size_t entries, std::size_t rows,
               int headerBefore, int headerAfter)
        : editor_(editor),
          name_(name),
          generation_(editor.generation_),
          entries_(entries),
          rows_(rows),
          headerBefore_(headerBefore),
          headerAfter_(headerAfter) {}

    void Undo() override {
        SiteListEditor& e = editor_;
        // The document: the step's entries are its last ones again.
        for (const std::string& entry :
             LastEntryNames(e.session_.Document(), e.ListPath(), entries_)) {
            packed::PutText(entryNames_, entry);
            e.RemoveFromDocument(entry);
        }
        if (e.RowsOf(generation_)) {
            // The min keeps the subtraction from wrapping if the list has fewer rows than the step
            // added. Each row is packed as mark, then name, and Redo has to read them in that
            // order.
            const std::size_t first = e.Count() - std::min(rows_, e.Count());
            for (std::size_t row = first; row < e.Count(); ++row) {
                packed::PutNumber(rowNames_, e.failed_[row]);
                packed::PutText(rowNames_, e.names_[row]);
            }
            e.EraseRowsFrom(first);
            e.SetHeaderImage(headerBefore_);
        } else if (e.IsShown()) {
            // The row numbers belong to an earlier filling, so the rows are read again from the
            // document, which has already given up the entries. Fill starts a new generation, so
            // older steps in the history will take this way too.
            e.Fill();
        }
        // MemoryBytes counts capacity, so spare room left here would be reported as memory in use.
        entryNames_.shrink_to_fit();
        rowNames_.shrink_to_fit();
    }

    void Redo() override {
        SiteListEditor& e = editor_;
        for (packed::Reader read(entryNames_); !read.AtEnd();) e.AddToDocument(read.Text());
        if (e.RowsOf(generation_)) {
            std::vector<std::string_view> names;
            std::vector<std::uint8_t> failed;
            for (packed::Reader read(rowNames_); !read.AtEnd();) {
                failed.push_back(static_cast<std::uint8_t>(read.Number()));
                names.push_back(read.Text());
            }
            const std::size_t first = e.Count();
            // names holds views into rowNames_. AppendRows makes its own copies, which is why the
            // string can be released at the end and not earlier.
            e.AppendRows(names);
            for (std::size_t i = 0; i < failed.size(); ++i) {
                // Appended rows start without a mark, so only the marked ones need a second step.
                // MarkSite sends its own notice for each.
                if (failed[i]) e.MarkSite(first + i, true);
            }
            e.SetHeaderImage(headerAfter_);
        } else if (e.IsShown()) {
            e.Fill();
        }
        std::string().swap(entryNames_);
        std::string().swap(rowNames_);
    }

    std::string Name() const override { return name_; }
    ChangeTarget Target() const override { return editor_.Target(); }
    // A step that only added rows, for names the document had already or refused, leaves the
    // document as it was.
    bool ChangesDocument() const override { return entries_ > 0; }
    std::size_t MemoryBytes() const override {
        return sizeof(*this) + entryNames_.capacity() + rowNames_.capacity();
    }

private:
    SiteListEditor& editor_;
    const char* name_;
    std::uint64_t generation_;
    std::size_t entries_;
    std::size_t rows_;
    int headerBefore_;
    int headerAfter_;
    std::string entryNames_;  // while undone
    std::string rowNames_;    // while undone: mark and name of each row
};

// What a removal takes out: rows (in the numbering before) and entries of the document
// (at their places before), each with its name.
struct SiteListEditor::Removal {
    // The name is a view into the editor's rows or the caller's strings, so a Removal can be used
    // only while those stay unchanged. A part has a row, an entry or both; the mark means
    // something only with a row.
    struct Part {
        std::string_view name;
        std::optional<std::size_t> row;
        bool failed = false;
        std::optional<std::size_t> entry;
    };
    std::vector<Part> parts;  // in the order the document gives up the entries
};

// Rows and entries taken out (delete, cut, the end of a move). The step keeps, packed, each
// part's row, mark, place in the document and name: what the removal took away.
class SiteListEditor::RemoveStep final : public UndoCommand {
public:
    RemoveStep(SiteListEditor& editor, const char* name, const Removal& removal)
        : editor_(editor), name_(name), generation_(editor.generation_) {
        // A part: flags (row, entry, mark), the differences of its row and its place from
        // the previous part's, and its name. Neighbours differ by one or so: one byte each.
        std::int64_t lastRow = 0;
        std::int64_t lastEntry = 0;
        // Rows 10, 11 and 12 are written as 10, 1 and 1. Parts need not be in row order, so a
        // difference can be negative. lastRow and lastEntry move only for parts that have such a
        // number; Read follows the same rule, or all later places would be wrong.
        for (const Removal::Part& part : removal.parts) {
            const unsigned flags =
                (part.row ? 1u : 0u) | (part.entry ? 2u : 0u) | (part.failed ? 4u : 0u);
            packed::PutNumber(parts_, flags);
            if (part.row) {
                const auto row = static_cast<std::int64_t>(*part.row);
                packed::PutDifference(parts_, row - lastRow);
                lastRow = row;
            }
            if (part.entry) {
                const auto entry = static_cast<std::int64_t>(*part.entry);
                packed::PutDifference(parts_, entry - lastEntry);
                lastEntry = entry;
            }
            packed::PutText(parts_, part.name);
        }
        parts_.shrink_to_fit();
    }

    void Undo() override {
        SiteListEditor& e = editor_;
        std::vector<config::ConfigDocument::SitePlacement> entries;
        std::vector<Row> rows;
        Read(entries, rows);
        // The places are those from before the removal. Taken from the lowest up, each is right
        // again once the entries before it are back.
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.position < b.position; });
        e.session_.Document().InsertSites(e.ListPath(), entries);
        if (e.RowsOf(generation_)) {
            // InsertRows walks the places once from the front and needs them ascending, while the
            // parts are in the order of removal.
            std::sort(rows.begin(), rows.end(),
                      [](const Row& a, const Row& b) { return a.at < b.at; });
            std::vector<std::size_t> at;
            std::vector<std::string> names;
            std::vector<std::uint8_t> failed;
            at.reserve(rows.size());
            names.reserve(rows.size());
            failed.reserve(rows.size());
            for (const Row& row : rows) {
                at.push_back(row.at);
                names.emplace_back(row.name);
                failed.push_back(row.failed ? 1 : 0);
            }
            e.InsertRows(at, std::move(names), failed);
        } else if (e.IsShown()) {
            e.Fill();
        }
    }

    void Redo() override {
        SiteListEditor& e = editor_;
        std::vector<config::ConfigDocument::SitePlacement> entries;
        std::vector<Row> rows;
        Read(entries, rows);
        // In the order of the first time, so each removal takes the same entry again.
        for (const auto& entry : entries) e.RemoveFromDocument(entry.name);
        if (e.RowsOf(generation_)) {
            std::vector<std::size_t> at;
            at.reserve(rows.size());
            for (const Row& row : rows) at.push_back(row.at);
            // EraseRows needs ascending rows too.
            std::sort(at.begin(), at.end());
            e.EraseRows(at);
        } else if (e.IsShown()) {
            e.Fill();
        }
    }

    std::string Name() const override { return name_; }
    ChangeTarget Target() const override { return editor_.Target(); }
    std::size_t MemoryBytes() const override { return sizeof(*this) + parts_.capacity(); }

private:
    struct Row {
        std::size_t at;
        std::string_view name;
        bool failed;
    };

    // Mirrors the constructor: flags, then the differences whose bits are set, then the name. The
    // names stay views into parts_, so they are good for as long as the step keeps that string.
    void Read(std::vector<config::ConfigDocument::SitePlacement>& entries,
              std::vector<Row>& rows) const {
        std::int64_t lastRow = 0;
        std::int64_t lastEntry = 0;
        for (packed::Reader read(parts_); !read.AtEnd();) {
            const std::uint64_t flags = read.Number();
            std::optional<std::size_t> row;
            std::optional<std::size_t> entry;
            if (flags & 1u) {
                lastRow += read.Difference();
                row = static_cast<std::size_t>(lastRow);
            }
            if (flags & 2u) {
                lastEntry += read.Difference();
                entry = static_cast<std::size_t>(lastEntry);
            }
            const std::string_view name = read.Text();
            if (row) rows.push_back({*row, name, (flags & 4u) != 0});
            if (entry) entries.push_back({*entry, name});
        }
    }

    SiteListEditor& editor_;
    const char* name_;
    std::uint64_t generation_;
    std::string parts_;
};

class SiteListEditor::RenameStep final : public UndoCommand {
public:
    RenameStep(SiteListEditor& editor, std::size_t row, std::string before, std::string after,
               bool failedBefore)
        : editor_(editor),
          generation_(editor.generation_),
          row_(row),
          before_(std::move(before)),
          after_(std::move(after)),
          failedBefore_(failedBefore) {}

    // Undo gives the row its old mark back; Redo clears the mark, as Rename itself does.
    void Undo() override { Apply(after_, before_, failedBefore_); }
    void Redo() override { Apply(before_, after_, false); }
    std::string Name() const override { return "Rename"; }
    ChangeTarget Target() const override { return editor_.Target(); }
    std::size_t MemoryBytes() const override {
        return sizeof(*this) + before_.capacity() + after_.capacity();
    }

private:
    // The document is renamed first, so that a Fill already reads the name wanted. row_ is used
    // only while the rows are of the generation in which the rename was made.
    void Apply(const std::string& from, const std::string& to, bool failed) {
        SiteListEditor& e = editor_;
        e.session_.Document().RenameSite(std::string(e.ListPath()) + "/" + from, to);
        if (e.RowsOf(generation_) && row_ < e.Count()) {
            e.Changing(ListChange::Row(row_));
            e.names_.Rename(row_, to);
            e.failed_[row_] = failed ? 1 : 0;
            e.Changed(ListChange::Row(row_));
        } else if (e.IsShown()) {
            e.Fill();
        }
    }

    SiteListEditor& editor_;
    std::uint64_t generation_;
    std::size_t row_;
    std::string before_;
    std::string after_;
    bool failedBefore_;
};

// A column click: the view's order and the shared sortMode. The document keeps its order.
class SiteListEditor::SortStep final : public UndoCommand {
public:
    SortStep(SiteListEditor& editor, int modeBefore, int headerBefore, int mode)
        : editor_(editor),
          generation_(editor.generation_),
          modeBefore_(modeBefore),
          headerBefore_(headerBefore),
          mode_(mode) {}

    // Where each row of the sorted list came from; the step keeps the way back.
    void SetOrder(std::span<const std::uint32_t> from) {
        // With from {2, 0, 1}, back_ becomes {1, 2, 0}: after the undo, row 0 is the one that now
        // stands at 1. This is the form PermuteRows takes, the old row for each new one.
        back_.assign(from.size(), 0);
        for (std::uint32_t row = 0; row < from.size(); ++row) back_[from[row]] = row;
    }

    void Undo() override {
        SiteListEditor& e = editor_;
        // Set before the rows are touched, because Fill reads sortMode to choose its order.
        e.shared_.sortMode = modeBefore_;
        // back_ fits only a list of the size it was made for; with another size, PermuteRows would
        // mix up names and marks or read past their end.
        if (e.RowsOf(generation_) && back_.size() == e.Count()) {
            e.PermuteRows(back_);
            e.SetHeaderImage(headerBefore_);
        } else if (e.IsShown()) {
            e.Fill();
        }
    }

    void Redo() override {
        SiteListEditor& e = editor_;
        e.shared_.sortMode = mode_;
        if (e.RowsOf(generation_)) {
            // The forward order is not stored. Sorting the same rows again yields it, and back_
            // still leads back from there. SortSiteListView records no step, so a redo does not
            // add to the history.
            e.SortSiteListView(mode_);
        } else if (e.IsShown()) {
            e.Fill();
        }
    }

    std::string Name() const override { return "Sort"; }
    ChangeTarget Target() const override { return editor_.Target(); }
    bool ChangesDocument() const override { return false; }
    std::size_t MemoryBytes() const override {
        return sizeof(*this) + back_.capacity() * sizeof(std::uint32_t);
    }

private:
    SiteListEditor& editor_;
    std::uint64_t generation_;
    int modeBefore_;
    int headerBefore_;
    int mode_;
    std::vector<std::uint32_t> back_;
};

// --- the editor ----------------------------------------------------------------------------

SiteListEditor::SiteListEditor(DocumentSession& session, SiteList list, SharedListState& shared,
                               UserDialogs& dialogs, SiteClipboard& clipboard,
                               std::string startName)
    : session_(session),
      list_(list),
      shared_(shared),
      dialogs_(dialogs),
      clipboard_(clipboard),
      startName_(std::move(startName)) {}

SiteListEditor::~SiteListEditor() = default;

const char* SiteListEditor::ListPath() const {
    return IsAllowed() ? config::kAllowedListPath : config::kBannedListPath;
}

ChangeTarget SiteListEditor::Target() const {
    return IsAllowed() ? ChangeTarget::AllowedList : ChangeTarget::BannedList;
}

// A row past the end counts as unmarked.
bool SiteListEditor::IsFailed(std::size_t row) const {
    return row < failed_.size() && failed_[row] != 0;
}

void SiteListEditor::Changing(const ListChange& change) {
    if (observer_) observer_->ListChanging(change);
}

void SiteListEditor::Changed(const ListChange& change) {
    if (observer_) observer_->ListChanged(change);
}

// --- the document --------------------------------------------------------------------------

bool SiteListEditor::AddToDocument(std::string_view name) {
    config::ConfigDocument& document = session_.Document();
    return IsAllowed() ? document.AddAllowed(name) : document.AddBanned(name);
}

bool SiteListEditor::RemoveFromDocument(std::string_view name) {
    config::ConfigDocument& document = session_.Document();
    return IsAllowed() ? document.RemoveAllowed(name) : document.RemoveBanned(name);
}

bool SiteListEditor::InDocument(std::string_view name) const {
    const platform::XmlDocument& xml = session_.Document().Document();
    const platform::XmlNode list = xml.SelectSingleNode(ListPath());
    // A missing list or a name that cannot be an element name ends the test early, so FindChild is
    // asked only with a list and a valid name.
    return list && platform::XmlDocument::IsValidElementName(name) && xml.FindChild(list, name);
}

std::size_t SiteListEditor::DocumentCount() const {
    return EntryCount(session_.Document(), ListPath());
}

void SiteListEditor::Record(std::unique_ptr<UndoCommand> step) {
    session_.History().Push(std::move(step));
}

// --- rows ------------------------------------------------------------------------------------

void SiteListEditor::Fill() {
    std::vector<std::string> names;
    const platform::XmlDocument& xml = session_.Document().Document();
    if (const platform::XmlNode list = xml.SelectSingleNode(ListPath())) {
        for (platform::XmlNode child = list.FirstChild(); child; child = child.NextSibling())
            names.emplace_back(child.Name());
    }
    Changing(ListChange::Reset());
    // Each entry went in at position 0: the view shows the list in reverse document order.
    std::reverse(names.begin(), names.end());
    names_.Assign(std::move(names));
    failed_.assign(names_.Size(), 0);
    // Marks by failed host, each host found through the index.
    for (const std::string& host : shared_.failedHosts.Hosts()) {
        // A host can match more than one row, so the search goes on after each hit. Marking comes
        // before the sort, which then has to carry the marks along.
        for (std::size_t row = names_.Find(host); row != npos; row = names_.FindAfter(host, row))
            failed_[row] = 1;
    }
    const int mode = shared_.sortMode;
    // Mode 1 gives image 0 and mode 2 gives image 1. With another mode the header has no image and
    // the rows stay in reverse document order.
    headerImage_ = mode == 1 || mode == 2 ? mode - 1 : -1;
    if (headerImage_ >= 0) {
        const std::vector<std::uint32_t> from =
            names_.Sort(mode == 1 ? SortOrder::Ascending : SortOrder::Descending);
        std::vector<std::uint8_t> failed(from.size());
        // from[row] is the row where the name now at this place stood before, so each mark ends up
        // beside its own name again.
        for (std::size_t row = 0; row < from.size(); ++row) failed[row] = failed_[from[row]];
        failed_ = std::move(failed);
    }
    shown_ = true;
    ++generation_;
    Changed(ListChange::Reset());
}

// Empties the view but leaves the shared state alone: failedHosts and sortMode stay, and the next
// Fill takes marks and order from them. Swapping with an empty vector gives the memory of the
// marks back, which clear() would keep.
void SiteListEditor::Release() {
    Changing(ListChange::Reset());
    names_.Clear();
    std::vector<std::uint8_t>().swap(failed_);
    headerImage_ = -1;
    shown_ = false;
    ++generation_;
    Changed(ListChange::Reset());
}

void SiteListEditor::SetHeaderImage(int image) {
    // An unchanged image sends no notices, so callers can set it without asking first.
    if (headerImage_ == image) return;
    Changing(ListChange::HeaderImage());
    headerImage_ = image;
    Changed(ListChange::HeaderImage());
}

std::size_t SiteListEditor::AppendRow(std::string name) {
    const std::size_t row = names_.Size();
    // Made before the append, while Size() is still the number the new row will get. The same
    // change then serves both notices.
    const ListChange change = ListChange::Inserted(row, 1);
    Changing(change);
    names_.Append(std::move(name));
    failed_.push_back(0);
    Changed(change);
    return row;
}

void SiteListEditor::AppendRows(std::span<const std::string_view> names) {
    if (names.empty()) return;
    const ListChange change = ListChange::Inserted(names_.Size(), names.size());
    Changing(change);
    for (std::string_view name : names) names_.Append(std::string(name));
    // Gives each new row a zero mark and leaves the old marks as they are.
    failed_.resize(names_.Size(), 0);
    Changed(change);
}

// rows must be ascending, without duplicates and inside the list. next waits at one number until i
// reaches it, so a number out of order would never be met and the marks would slip against the
// names. With marks {0, 1, 0, 1} and rows {1, 2}, the marks of rows 0 and 3 stay and give {0, 1}.
void SiteListEditor::EraseRows(std::span<const std::size_t> rows) {
    if (rows.empty()) return;
    const ListChange change = ListChange::Removed(rows);
    Changing(change);
    names_.Erase(rows);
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
    Changed(change);
}

void SiteListEditor::EraseRowsFrom(std::size_t first) {
    // A first at or past the end gives an empty list, and EraseRows then returns without a notice.
    std::vector<std::size_t> rows(names_.Size() - std::min(first, names_.Size()));
    std::iota(rows.begin(), rows.end(), first);
    EraseRows(rows);
}

// at holds the places the rows will have afterwards, ascending, with one name and one mark for
// each place.
void SiteListEditor::InsertRows(std::span<const std::size_t> at, std::vector<std::string> names,
                                std::span<const std::uint8_t> failed) {
    if (names.empty()) return;
    // A run of rows is one insertion; rows here and there change the whole list.
    const bool together = Contiguous(at) && at.front() <= names_.Size();
    const ListChange change =
        together ? ListChange::Inserted(at.front(), at.size()) : ListChange::Reset();
    Changing(change);
    std::vector<std::uint8_t> marks;
    marks.reserve(failed_.size() + failed.size());
    std::size_t next = 0;
    std::size_t old = 0;
    const std::size_t total = failed_.size() + failed.size();
    // Merges old and new marks by their final row. With two old rows and at {0, 3}, rows 0 and 3
    // take the new marks, and 1 and 2 the old ones. Once the old marks are used up, the remaining
    // new ones follow directly, even if their places lie further on.
    for (std::size_t i = 0; i < total; ++i) {
        if (next < failed.size() && (at[next] <= i || old == failed_.size())) {
            marks.push_back(failed[next++]);
        } else {
            marks.push_back(failed_[old++]);
        }
    }
    names_.InsertAt(at, std::move(names));
    failed_ = std::move(marks);
    Changed(change);
}

// from gives the old row for each new one and must name every row once. The first notice says only
// that a sort is coming; the order itself travels with the second, where SiteFilter needs it to
// move its shown rows.
void SiteListEditor::PermuteRows(std::span<const std::uint32_t> from) {
    Changing(ListChange::Sorted());
    names_.Permute(from);
    std::vector<std::uint8_t> failed(from.size());
    for (std::size_t row = 0; row < from.size(); ++row) failed[row] = failed_[from[row]];
    failed_ = std::move(failed);
    ListChange change = ListChange::Sorted();
    change.from = from;
    Changed(change);
}

std::string SiteListEditor::NamesText(std::span<const std::size_t> rows) const {
    std::vector<std::string_view> names;
    names.reserve(rows.size());
    for (std::size_t row : rows) names.emplace_back(names_[row]);
    return exchange::JoinNamesText(names);
}

std::vector<std::string> SiteListEditor::Addresses(std::span<const std::size_t> rows) const {
    std::vector<std::string> addresses;
    addresses.reserve(rows.size());
    for (std::size_t row : rows) {
        const std::string url = "http://" + names_[row];
        addresses.emplace_back(CutUtf8(url, kMaxAddressChars));
    }
    return addresses;
}

// --- adding ----------------------------------------------------------------------------------

std::optional<std::size_t> SiteListEditor::AddSite(std::string_view name) {
    std::string chosen = names_.FreeName(name);
    // Asked before the add, since afterwards an accepted name is there in either case. If the
    // document refuses the name, no row has been added yet and nothing is recorded.
    const bool newEntry = !InDocument(chosen);
    if (!AddToDocument(chosen)) return std::nullopt;
    const int headerBefore = headerImage_;
    const std::size_t row = AppendRow(std::move(chosen));
    // The new row stays at the end: the header loses its image, sortMode stays.
    SetHeaderImage(-1);
    // An entry that was there already counts as 0, so Undo takes away the row but leaves the entry
    // in the document.
    Record(std::make_unique<AppendStep>(*this, "Add Site", newEntry ? 1 : 0, 1, headerBefore, -1));
    session_.MarkModified();
    return row;
}

// Adds a batch of names as one undo step. entries has to be the exact number added to the
// document, because Undo takes that many from the end of its list. For a, b, a the third name is
// already found in the document when its turn comes, so entries is 2.
void SiteListEditor::AddNames(const std::vector<std::string_view>& names, bool toRows,
                              bool markModified, const char* stepName) {
    std::size_t entries = 0;
    for (std::string_view name : names) {
        const bool newEntry = !InDocument(name);
        if (AddToDocument(name) && newEntry) ++entries;
    }
    std::size_t rows = 0;
    if (toRows) {
        // A name the document refused is shown all the same, until the rows are filled again.
        const std::vector<std::string_view> absent = names_.Absent(names);
        AppendRows(absent);
        rows = absent.size();
    }
    // Without a new entry or row there is nothing to undo, and an empty step would only cost the
    // user an extra Undo. Marking the document modified does not depend on this.
    if (entries > 0 || rows > 0) {
        Record(std::make_unique<AppendStep>(*this, stepName, entries, rows, headerImage_,
                                            headerImage_));
    }
    if (markModified) session_.MarkModified();
}

void SiteListEditor::PasteSiteText(std::string_view text) {
    AddNames(exchange::SplitNamesText(text), true, true, "Paste");
}

SiteListEditor::PasteResult SiteListEditor::PasteSites(const ClipboardSites& offered) {
    PasteResult result;
    // Names text wins when a URL is offered as well. In that case the result keeps its defaults,
    // and the caller learns of no added row.
    if (offered.namesText) {
        PasteSiteText(*offered.namesText);
        return result;
    }
    if (!offered.offersUrl || !offered.url) return result;
    const std::optional<std::string> host = exchange::HostOfUrl(*offered.url);
    if (!host) return result;
    // Set as soon as the URL yields a host, even if AddSite then returns no row.
    result.focusView = true;
    result.added = AddSite(*host);
    return result;
}

void SiteListEditor::ImportSites() {
    FileChoice choice;
    choice.title = "Import Sites";
    // The switch below depends on this order: filter counts from 0, so 1 is XML, 2 is text, and
    // HTML is the default case.
    choice.filters = {kHtmlFilter, kXmlFilter, kTextFilter};
    choice.defaultExtension = "htm";
    choice.mustExist = true;
    const std::optional<ChosenFile> chosen = dialogs_.ChooseFile(choice);
    if (!chosen) return;
    BusyScope busy(dialogs_);
    exchange::ImportNameList names;
    // A file that cannot be read yields no names; nothing is said.
    switch (chosen->filter) {
        case 1:
            exchange::ReadXmlSiteList(chosen->path, names);
            break;
        case 2:
            exchange::ReadTextSiteList(chosen->path, names);
            break;
        default:
            exchange::ReadHtmlSiteList(chosen->path, names);
            break;
    }
    // These are views into names, which must therefore live until AddNames has made its copies.
    const std::vector<std::string_view> read(names.Names().begin(), names.Names().end());
    // The document is marked modified also when every name was there already.
    AddNames(read, true, !read.empty(), "Import");
}

// Writes what the document holds, not the rows. The view's sort order does not reach the file, nor
// do names that only the view shows.
void SiteListEditor::ExportSites() const {
    FileChoice choice;
    choice.save = true;
    choice.title = "Export Sites";
    // XML and HTML stand the other way round than in ImportSites: here 0 is XML and 1 is HTML. A
    // change of order must be made in the switch too.
    choice.filters = {kXmlFilter, kHtmlFilter, kTextFilter};
    choice.defaultExtension = "xml";
    choice.mustExist = false;
    choice.promptOverwrite = true;
    const std::optional<ChosenFile> chosen = dialogs_.ChooseFile(choice);
    if (!chosen) return;
    BusyScope busy(dialogs_);
    const config::ConfigDocument& document = session_.Document();
    // The result is not shown.
    switch (chosen->filter) {
        case 1:
            document.ExportHtml(ListPath(), chosen->path);
            break;
        case 2:
            document.ExportText(ListPath(), chosen->path);
            break;
        default:
            document.ExportXml(ListPath(), chosen->path);
            break;
    }
}

// --- rename ----------------------------------------------------------------------------------

SiteListEditor::RenameResult SiteListEditor::Rename(std::size_t row,
                                                    std::optional<std::string_view> text) {
    if (!text || row >= Count()) return RenameResult::Refused;
    const std::string name(*text);
    // Tested before the document is touched, so a taken name leaves the entry, the row and the
    // history as they were.
    if (names_.FindOther(name, row) != npos) {
        dialogs_.ShowMessage(FormatEditorString(IDS_RENAME_EXISTS, name),
                             LoadEditorString(IDS_RENAME_CAPTION), MB_OK | MB_ICONERROR);
        return RenameResult::NameTaken;
    }
    // A copy, because names_.Rename replaces the text in the row while the undo step still needs
    // the old one.
    std::string old = names_[row];
    if (!session_.Document().RenameSite(std::string(ListPath()) + "/" + old, name)) {
        // An empty text, or one no element can be named: the old name stays.
        return RenameResult::Refused;
    }
    const bool failedBefore = IsFailed(row);
    const ListChange change = ListChange::Row(row);
    Changing(change);
    // Under its new name the entry has no mark; failedHosts keeps the old name.
    failed_[row] = 0;
    names_.Rename(row, name);
    Changed(change);
    // Confirming the same text on an unmarked row leaves nothing to undo, so no step is made; the
    // session is marked modified all the same. The same text on a marked row does get a step,
    // since the mark was cleared.
    if (old != name || failedBefore) {
        Record(std::make_unique<RenameStep>(*this, row, std::move(old), name, failedBefore));
    }
    session_.MarkModified();
    return RenameResult::Renamed;
}

// --- removing --------------------------------------------------------------------------------

void SiteListEditor::Remove(const Removal& removal, const char* stepName) {
    if (removal.parts.empty()) return;
    // The step copies the names before the rows that hold them go.
    auto step = std::make_unique<RemoveStep>(*this, stepName, removal);
    std::vector<std::size_t> rows;
    for (const Removal::Part& part : removal.parts) {
        if (part.entry) RemoveFromDocument(part.name);
        if (part.row) rows.push_back(*part.row);
    }
    std::sort(rows.begin(), rows.end());
    EraseRows(rows);
    Record(std::move(step));
}

bool SiteListEditor::DeleteSites(std::span<const std::size_t> rows) {
    if (rows.empty()) return false;
    if (dialogs_.ShowMessage(LoadEditorString(IDS_DELETE_QUESTION),
                             LoadEditorString(IDS_DELETE_CAPTION),
                             MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    std::vector<std::string_view> names;
    names.reserve(rows.size());
    for (std::size_t row : rows) names.emplace_back(names_[row]);
    // One result for each name, in the same order, and empty where the document has no entry to
    // give up. The lookup comes before the removal, as the step needs the places from before it.
    const std::vector<std::optional<std::size_t>> places =
        RemovalPlaces(session_.Document(), ListPath(), names);
    Removal removal;
    removal.parts.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A removal the document refuses is ignored: the row leaves the view all the same.
        removal.parts.push_back({names[i], rows[i], IsFailed(rows[i]), places[i]});
    }
    Remove(removal, "Delete");
    session_.MarkModified();
    return true;
}

bool SiteListEditor::CopySites(std::span<const std::size_t> rows) const {
    if (rows.empty()) return false;
    return clipboard_.PutSites(NamesText(rows), rows.size() == 1);
}

void SiteListEditor::CutSites(std::span<const std::size_t> rows) {
    // The question comes first, also when nothing is selected.
    if (dialogs_.ShowMessage(LoadEditorString(IDS_DELETE_QUESTION),
                             LoadEditorString(IDS_DELETE_CAPTION),
                             MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // If the copy fails, nothing is removed, so a cut does not lose names that never reached the
    // clipboard. An empty selection ends here as well.
    if (!CopySites(rows)) return;
    std::vector<std::string_view> names;
    names.reserve(rows.size());
    for (std::size_t row : rows) names.emplace_back(names_[row]);
    const std::vector<std::optional<std::size_t>> places =
        RemovalPlaces(session_.Document(), ListPath(), names);
    // A name the document does not give up stays in the view.
    Removal removal;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (places[i]) removal.parts.push_back({names[i], rows[i], IsFailed(rows[i]), places[i]});
    }
    if (removal.parts.empty()) return;
    Remove(removal, "Cut");
    session_.MarkModified();
}

// Takes the moved names out of this list. If the rows are no longer of the given generation, no
// part gets a row and only document entries are removed.
void SiteListEditor::CompleteMove(std::span<const std::string> names, std::uint64_t generation) {
    std::vector<std::string_view> views(names.begin(), names.end());
    const std::vector<std::optional<std::size_t>> places =
        RemovalPlaces(session_.Document(), ListPath(), views);
    Removal removal;
    // The row of each name, ignoring letter case; each row is taken once.
    std::vector<bool> taken(RowsOf(generation) ? Count() : 0, false);
    for (std::size_t i = 0; i < names.size(); ++i) {
        Removal::Part part{views[i], std::nullopt, false, places[i]};
        if (RowsOf(generation)) {
            // The search can hit a row that an earlier name has claimed, so it goes on to the next
            // match. If a name occurs twice in names and two rows match it, each occurrence gets
            // its own row.
            std::size_t row = names_.Find(views[i]);
            while (row != npos && taken[row]) row = names_.FindAfter(views[i], row);
            if (row != npos && names_[row] == views[i]) {
                taken[row] = true;
                part.row = row;
                part.failed = IsFailed(row);
            } else if (row != npos) {
                // A row of the same name in another letter case: a part of its own.
                taken[row] = true;
                // This part carries the row's own spelling, so that Undo restores the row as it
                // was, and has no entry, so the document is not asked to remove that spelling. The
                // entry of the moved name follows as a separate part.
                removal.parts.push_back({names_[row], row, IsFailed(row), std::nullopt});
            }
        }
        // A name found neither in the rows nor in the document leaves no part.
        if (part.row || part.entry) removal.parts.push_back(part);
    }
    Remove(removal, "Move");
    session_.MarkModified();
}

// --- sorting and marks -------------------------------------------------------------------------

std::vector<std::uint32_t> SiteListEditor::SortRows(int mode) {
    // Sorts and reports only: the header image, sortMode and the history are left to the callers.
    // The returned order lets ClickHeader give its undo step the way back.
    Changing(ListChange::Sorted());
    std::vector<std::uint32_t> from =
        names_.Sort(mode == 1 ? SortOrder::Ascending : SortOrder::Descending);
    std::vector<std::uint8_t> failed(from.size());
    for (std::size_t row = 0; row < from.size(); ++row) failed[row] = failed_[from[row]];
    failed_ = std::move(failed);
    ListChange change = ListChange::Sorted();
    change.from = from;
    Changed(change);
    return from;
}

void SiteListEditor::SortSiteListView(int mode) {
    // Any other mode only takes the image off the header; the rows keep the order they have.
    if (mode != 1 && mode != 2) {
        SetHeaderImage(-1);
        return;
    }
    SetHeaderImage(mode - 1);
    SortRows(mode);
}

void SiteListEditor::ClickHeader() {
    const int before = shared_.sortMode;
    // From any mode but 1 a click sorts ascending, and from 1 descending. Starting at 0, repeated
    // clicks give 1, 2, 1.
    const int mode = before == 1 ? 2 : 1;
    // Made before the header changes, because it stores the present image. That image does not
    // follow from the mode: after AddSite it is -1 while sortMode may still be 1, and Undo has to
    // restore both.
    auto step = std::make_unique<SortStep>(*this, before, headerImage_, mode);
    shared_.sortMode = mode;
    SetHeaderImage(mode - 1);
    step->SetOrder(SortRows(mode));
    Record(std::move(step));
}

// Changes the mark of one row without an undo step and without touching failedHosts, so the next
// Fill sets the mark again from the hosts alone. A row past the end or a mark already right sends
// no notice.
void SiteListEditor::MarkSite(std::size_t row, bool failed) {
    if (row >= Count() || IsFailed(row) == failed) return;
    const ListChange change = ListChange::Row(row);
    Changing(change);
    failed_[row] = failed ? 1 : 0;
    Changed(change);
}

// --- drops -------------------------------------------------------------------------------------

std::optional<std::size_t> SiteListEditor::DropAddress(std::string_view url) {
    const std::optional<std::string> host = exchange::HostOfUrl(url);
    if (!host) return std::nullopt;
    return AddSite(*host);
}

// Adds the names to the document only. The undo step then counts no rows, and there is none at all
// if every name was there already or was refused.
void SiteListEditor::AddNamesToDocument(std::string_view text) {
    // The document is marked modified whatever the names were.
    AddNames(exchange::SplitNamesText(text), false, true, "Drop");
}

// Uses the host exactly as the URL gives it, without the FreeName call that AddSite makes, and
// adds no row.
void SiteListEditor::AddAddressToDocument(std::string_view url) {
    const std::optional<std::string> host = exchange::HostOfUrl(url);
    if (!host) return;
    const bool newEntry = !InDocument(*host);
    if (!AddToDocument(*host)) return;
    // Covers one entry and no rows, with the header image -1 that Release leaves on both sides. An
    // entry that was there before gets no step, because Undo would take the last entry of the
    // list, whichever that is.
    if (newEntry) Record(std::make_unique<AppendStep>(*this, "Drop", 1, 0, -1, -1));
    session_.MarkModified();
}

}  // namespace quillet::core
