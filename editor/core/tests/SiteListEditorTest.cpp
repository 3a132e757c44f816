// The rules of a site list without a window: filling and sorting, new sites and their
// numbering, rename, delete, cut, copy, paste, import, export, the drops' edits, the
// failed marks, and Undo and Redo of each edit, exact to the document's text.
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

#include "CoreFixture.h"
#include "platform/WinUser.h"

namespace quillet::core::tests {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test loads a document with StartWith, shows one of its two lists, edits through the
// SiteListEditor and compares three things: the rows, the entries of the document, and what the
// view was told. Rows and entries are checked apart because an edit may change one without the
// other.
class SiteListEditorTest : public CoreFixture {
protected:
    SiteListEditor& Allowed() { return core_->Allowed(); }
    SiteListEditor& Banned() { return core_->Banned(); }
    // Shows the list with a recording view on it.
    SiteListEditor& Watch(SiteList list) {
        // Show comes first, so the view is not attached while the rows are first filled. A test
        // that checks view_.changes still clears it just before the edit, so that only the edit's
        // own changes are compared.
        SiteListEditor& editor = Show(list);
        editor.SetObserver(&view_);
        return editor;
    }
    void TearDown() override {
        // Checked here and not in the tests, so every test that watches a list also proves that
        // its changes came in pairs.
        EXPECT_EQ(view_.unpaired, 0) << "every change is told before and after";
        // view_ is a member of this class and is destroyed before the members of CoreFixture, so
        // neither editor may keep a pointer to it. The base's TearDown runs last because core_ is
        // still used here.
        core_->Allowed().SetObserver(nullptr);
        core_->Banned().SetObserver(nullptr);
        CoreFixture::TearDown();
    }
    RecordingView view_;
};

TEST_F(SiteListEditorTest, TheRowsAreTheListInReverseOrderAndHeaderClicksSortThem) {
    StartWith({"a.example", "b.example", "c.example"});
    SiteListEditor& list = Watch(SiteList::Allowed);
    EXPECT_THAT(Rows(list), ElementsAre("c.example", "b.example", "a.example"));
    // -1 means that the header shows no triangle; 0 and 1 are the images that go with sortMode 1
    // and 2.
    EXPECT_EQ(list.HeaderImage(), -1);
    struct Step {
        int sortMode;
        int image;
        std::vector<std::string> rows;
    };
    // The first click sorts upwards, then the two directions alternate. The third click gives mode
    // 1 again and not the unsorted order the list started with.
    const std::vector<Step> clicks = {
        {1, 0, {"a.example", "b.example", "c.example"}},
        {2, 1, {"c.example", "b.example", "a.example"}},
        {1, 0, {"a.example", "b.example", "c.example"}},
    };
    for (const Step& step : clicks) {
        list.ClickHeader();
        EXPECT_EQ(core_->Shared().sortMode, step.sortMode);
        EXPECT_EQ(list.HeaderImage(), step.image);
        EXPECT_EQ(Rows(list), step.rows);
    }
    // Indexed by new row, holding the old one. The last click turned c, b, a into a, b, c, so new
    // row 0 came from old row 2, row 1 stayed, and row 2 came from row 0.
    EXPECT_THAT(view_.lastFrom, ElementsAre(2, 1, 0)) << "where each row came from";
    EXPECT_THAT(Entries(SiteList::Allowed), ElementsAre("a.example", "b.example", "c.example"));
    EXPECT_FALSE(Modified()) << "a sort changes the view only";
    // The other list is shown sorted by the same sortMode.
    StartWith({}, {"y.example", "Z.example", "x.example"});
    // sortMode is still 1 from the last click, and loading another document did not reset it.
    // Z.example comes last because letter case is ignored; by byte values the capital Z would come
    // first.
    EXPECT_THAT(Rows(Show(SiteList::Banned)), ElementsAre("x.example", "y.example", "Z.example"));
}

// One call of AddSite: the entries the list starts with, the name asked for, the row it must get
// and the name it must end up with. When row is none, shown is not looked at.
struct AddCase {
    const char* name;
    std::vector<std::string> present;
    const char* added;
    std::optional<std::size_t> row;  // none: refused
    const char* shown;
};
// GoogleTest finds this by the type of the parameter and prints the case's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

class AddSiteTest : public SiteListEditorTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddSiteTest, AddSiteTakesTheFirstFreeNumberOrNothingTheDocumentRefuses) {
    const AddCase& c = GetParam();
    StartWith(c.present);
    SiteListEditor& list = Watch(SiteList::Allowed);
    // Drops whatever was recorded while the list was set up, since the checks below look at the
    // first change or expect none.
    view_.changes.clear();
    EXPECT_EQ(list.AddSite(c.added), c.row);
    // A refusal must leave no trace: no row, no entry, no modified mark, no step to undo and no
    // word to the view. The early return also keeps the checks below from reading an empty
    // optional.
    if (!c.row) {
        EXPECT_EQ(list.Count(), c.present.size());
        EXPECT_EQ(Entries(SiteList::Allowed).size(), c.present.size());
        EXPECT_FALSE(Modified());
        EXPECT_FALSE(core_->Session().History().CanUndo());
        EXPECT_THAT(view_.changes, IsEmpty());
        return;
    }
    EXPECT_EQ(list.Name(*c.row), c.shown);
    // The new name is last in the document and also last in the view, although a freshly filled
    // list shows the document in reverse. The order of the rows after an add therefore differs
    // from the order a new fill would give.
    EXPECT_EQ(Entries(SiteList::Allowed).back(), c.shown);
    EXPECT_TRUE(Modified());
    // The record reads first row, plus sign, number of rows: a site added below one existing row
    // gives "inserted 1+1".
    EXPECT_EQ(view_.changes.front(), "inserted " + std::to_string(*c.row) + "+1");
}

// A name is taken when a row holds it in any letter case, and the number goes behind the spelling
// that was asked for. In first_free_number x.example and x.example1 are taken and 2 is free, so
// the result is x.example2 even though a 3 exists. A host that begins with a digit cannot be an
// element name and is refused. The lambda names the tests, so each name may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddSiteTest,
    ::testing::Values(AddCase{"new", {"a.example"}, "b.example", 1, "b.example"},
                      AddCase{"other_case", {"Example.com"}, "EXAMPLE.COM", 1, "EXAMPLE.COM1"},
                      AddCase{"first_free_number",
                              {"x.example", "x.example1", "X.EXAMPLE3"},
                              "x.example",
                              3,
                              "x.example2"},
                      AddCase{"numeric_host", {"a.example"}, "10.0.0.1", std::nullopt, ""},
                      AddCase{"empty", {}, "", std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A new site has to stay where the user can see and rename it, so it is not sorted in. The rows
// are then no longer in sorted order, which is why the header loses its image while sortMode keeps
// its value.
TEST_F(SiteListEditorTest, NewSitesNumberTheStartNameAndStayAtTheEndOfASortedList) {
    StartWith({"b.example", "a.example"});
    SiteListEditor& list = Watch(SiteList::Allowed);
    list.ClickHeader();
    ASSERT_EQ(list.HeaderImage(), 0);
    const std::string start = list.StartName();
    EXPECT_EQ(start, DefaultSite(SiteList::Allowed));
    // The first site gets the start name itself because no row holds it yet; the next two find it
    // taken and get 1 and 2.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(list.NewSite());
    EXPECT_THAT(Rows(list), ElementsAre("a.example", "b.example", start, start + "1", start + "2"));
    EXPECT_EQ(list.HeaderImage(), -1) << "the triangle goes";
    EXPECT_EQ(core_->Shared().sortMode, 1) << "sortMode itself stays";
    // The click goes on from the stored mode 1 to 2, not back to 1, although no triangle was
    // showing.
    list.ClickHeader();
    EXPECT_EQ(core_->Shared().sortMode, 2);
}

// One call of Rename on row 1, which shows a.example. typed is none when the edit was cancelled,
// and kept is the name that the row and the document must hold afterwards.
struct RenameCase {
    const char* name;
    std::optional<std::string> typed;
    SiteListEditor::RenameResult result;
    const char* kept;
    bool modified;
};
void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }

class RenameTest : public SiteListEditorTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameTest, ARenameStoresANewNameAndRefusesOneThatAnotherRowHolds) {
    const RenameCase& c = GetParam();
    StartWith({"a.example", "b.example"});  // rows: b.example, a.example
    SiteListEditor& list = Watch(SiteList::Allowed);
    // The list is already filled, so adding the host here marks no row; MarkSite sets the mark by
    // hand. Both are needed to see below that a rename treats the mark and failedHosts
    // differently.
    core_->Shared().failedHosts.Add("a.example");
    list.MarkSite(1, true);
    const bool taken = c.result == SiteListEditor::RenameResult::NameTaken;
    // Only a taken name brings up a message box, so only that case prepares an answer. The other
    // refusals must stay silent, which the empty list of boxes below checks.
    if (taken) Answer(IDOK);
    EXPECT_EQ(list.Rename(1, c.typed), c.result);
    EXPECT_EQ(list.Name(1), c.kept);
    // Row 1 is the first entry of the document because the view is reversed. The renamed entry
    // must keep its place there and not move to the end.
    EXPECT_THAT(Entries(SiteList::Allowed), ElementsAre(c.kept, "b.example"));
    EXPECT_EQ(Modified(), c.modified);
    if (taken) {
        ASSERT_EQ(dialogs_.boxes.size(), 1u);
        EXPECT_EQ(dialogs_.boxes[0].caption, "Error Renaming");
        EXPECT_EQ(dialogs_.boxes[0].text, "Cannot rename \"" + *c.typed +
                                              "\" The specified name already exists.\nType "
                                              "another name and try again");
        EXPECT_EQ(dialogs_.boxes[0].type, static_cast<unsigned>(MB_OK | MB_ICONERROR));
    } else {
        EXPECT_THAT(dialogs_.boxes, IsEmpty());
    }
    // A stored rename takes the mark away; failedHosts keeps the name.
    EXPECT_EQ(list.IsFailed(1), !c.modified);
    EXPECT_TRUE(core_->Shared().failedHosts.Contains("a.example"));
}

using RR = SiteListEditor::RenameResult;
INSTANTIATE_TEST_SUITE_P(
    Cases, RenameTest,
    ::testing::Values(
        RenameCase{"new_name", "c.example", RR::Renamed, "c.example", true},
        RenameCase{"another_rows_name_in_other_case", "B.EXAMPLE", RR::NameTaken, "a.example",
                   false},
        RenameCase{"same_name", "a.example", RR::Renamed, "a.example", true},
        RenameCase{"own_name_in_other_case", "A.Example", RR::Renamed, "A.Example", true},
        RenameCase{"begins_with_a_digit", "1a.example", RR::Refused, "a.example", false},
        RenameCase{"empty", "", RR::Refused, "a.example", false},
        RenameCase{"cancelled", std::nullopt, RR::Refused, "a.example", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteListEditorTest, DeleteAsksThenEveryRowLeavesTheViewAndItsEntryTheDocument) {
    StartWith({"a.example", "b.example", "c.example", "d.example"});
    SiteListEditor& list = Watch(SiteList::Allowed);  // d c b a
    const std::vector<std::size_t> none;
    EXPECT_FALSE(list.DeleteSites(none)) << "nothing selected: no question";
    // The rows are d, c, b, a, so these are d, b and a. The gap at row 1 shows that each row
    // number means the position before the delete, not one that shifts as rows go.
    const std::vector<std::size_t> rows = {0, 2, 3};
    // With No the question has been asked, but the rows, the document and its modified state stay
    // as they were.
    Answer(IDNO);
    EXPECT_FALSE(list.DeleteSites(rows));
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(dialogs_.boxes[0].text, "Are you syre want to delete this Site(s)");
    EXPECT_EQ(dialogs_.boxes[0].caption, "Confirn Site delete");
    EXPECT_EQ(dialogs_.boxes[0].type, static_cast<unsigned>(MB_YESNO | MB_ICONWARNING));
    EXPECT_EQ(list.Count(), 4u);
    EXPECT_FALSE(Modified());
    Answer(IDYES);
    view_.changes.clear();
    EXPECT_TRUE(list.DeleteSites(rows));
    EXPECT_THAT(Rows(list), ElementsAre("c.example"));
    EXPECT_THAT(Entries(SiteList::Allowed), ElementsAre("c.example"));
    EXPECT_THAT(view_.changes, ElementsAre("removed 0,2,3")) << "one change for all rows";
    EXPECT_TRUE(Modified());
}

// The view can hold a row that has no entry in the document, and the two ways of removing rows
// treat it differently. Cut removes a row only if the document gave up its entry; delete removes
// the selected rows in either case.
TEST_F(SiteListEditorTest, ARowTheDocumentDoesNotHoldLeavesTheViewOnDeleteButStaysOnCut) {
    StartWith({"a.example"});
    SiteListEditor& list = Watch(SiteList::Allowed);
    // A pasted name no element can have: shown, not stored.
    list.PasteSiteText("9lives");
    ASSERT_THAT(Rows(list), ElementsAre("a.example", "9lives"));
    ASSERT_THAT(Entries(SiteList::Allowed), ElementsAre("a.example"));
    const std::vector<std::size_t> both = {0, 1};
    Answer(IDYES);
    list.CutSites(both);
    // The copy is made from the rows, so the clipboard also gets the name that the document never
    // held and that stays in the view.
    EXPECT_EQ(clipboard_.text, "a.example\r\n9lives");
    EXPECT_THAT(Rows(list), ElementsAre("9lives")) << "cut takes only what the document gave up";
    const std::vector<std::size_t> first = {0};
    Answer(IDYES);
    // True although the document had no entry to remove: the result does not depend on the
    // document having held the name.
    EXPECT_TRUE(list.DeleteSites(first));
    EXPECT_THAT(Rows(list), IsEmpty()) << "delete takes the row all the same";
}

TEST_F(SiteListEditorTest, CutAsksFirstAlsoWithNothingSelectedAndStopsWhenCopyCannot) {
    StartWith({"a.example", "b.example"});
    SiteListEditor& list = Watch(SiteList::Allowed);
    Answer(IDYES);
    // Unlike DeleteSites, which returns before the question when no row is given, CutSites asks
    // first. The copy then has nothing to put on the clipboard, so puts stays 0.
    list.CutSites({});
    EXPECT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(clipboard_.puts, 0);
    // The copy comes before the removal, so a clipboard that cannot be written ends the cut with
    // both rows still in place, even after a Yes.
    clipboard_.writable = false;
    const std::vector<std::size_t> rows = {0};
    Answer(IDYES);
    list.CutSites(rows);
    EXPECT_EQ(list.Count(), 2u) << "without the clipboard nothing goes";
    // The clipboard works again here, so the answer No is the only thing left that can stop the
    // cut.
    Answer(IDNO);
    clipboard_.writable = true;
    list.CutSites(rows);
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_FALSE(Modified());
}

// One call of CopySites: the rows to copy, whether it reports a copy, the text the clipboard then
// holds, and the flag that goes with it when the text is exactly one name.
struct CopyCase {
    const char* name;
    std::vector<std::size_t> rows;
    bool copied;
    const char* text;
    bool single;
};
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class CopyTest : public SiteListEditorTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyTest, CopyPutsTheNamesInViewOrderAndSaysWhenThereIsOne) {
    const CopyCase& c = GetParam();
    // The document is given backwards so that the rows read a, b, c. The expected text can then
    // only come from the order of the view, not from the order of the document.
    StartWith({"c.example", "b.example", "a.example"});  // rows: a b c
    SiteListEditor& list = Watch(SiteList::Allowed);
    EXPECT_EQ(list.CopySites(c.rows), c.copied);
    EXPECT_EQ(clipboard_.text, c.text);
    EXPECT_EQ(clipboard_.single, c.single);
    EXPECT_FALSE(Modified());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyTest,
    ::testing::Values(
        CopyCase{"three", {0, 1, 2}, true, "a.example\r\nb.example\r\nc.example", false},
        CopyCase{"one", {1}, true, "b.example", true}, CopyCase{"none", {}, false, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteListEditorTest, PasteTakesTheNamesTextElseTheHostOfTheAddress) {
    StartWith({"A.example"}, {"b.example"});
    SiteListEditor& list = Watch(SiteList::Allowed);
    ClipboardSites names;
    // Mixed line ends and a blank line split into a.example, b.example and b.example. The first is
    // already shown as A.example and gets no new row, but the document takes it as a separate
    // entry; b.example is added once to each. That the banned list also holds b.example makes no
    // difference.
    names.namesText = "a.example\nb.example\r\n\r\nb.example";
    EXPECT_FALSE(list.PasteSites(names).focusView);
    EXPECT_THAT(Rows(list), ElementsAre("A.example", "b.example"))
        << "a name the rows show in any case is not shown twice";
    EXPECT_THAT(Entries(SiteList::Allowed), ElementsAre("A.example", "a.example", "b.example"))
        << "the document counts letter case";
    // No names text this time, so the paste falls back to the address and adds its host as one new
    // site. Here b.example is already a row, so the new one becomes b.example1 at row 2, and the
    // result asks for the focus so that the caller can go to it.
    ClipboardSites address;
    address.offersUrl = true;
    address.url = "http://b.example/page";
    const SiteListEditor::PasteResult pasted = list.PasteSites(address);
    EXPECT_TRUE(pasted.focusView);
    EXPECT_EQ(pasted.added, std::optional<std::size_t>(2));
    EXPECT_EQ(list.Name(2), "b.example1");
    // The first two give no host: one is a bare name without a scheme, the other a mailto:
    // address. The third has a host, but it begins with a digit and the document refuses it.
    for (const char* url : {"b.example", "mailto:x@y.example", "http://10.1.2.3/"}) {
        address.url = url;
        EXPECT_FALSE(list.PasteSites(address).added) << url;
    }
    EXPECT_EQ(list.Count(), 3u);
    ClipboardSites nothing;
    EXPECT_FALSE(list.PasteSites(nothing).focusView);
}

TEST_F(SiteListEditorTest, ImportAddsEveryNameItReadsAndMarksTheDocumentAlsoWhenAllWereThere) {
    StartWith({"a.example"});
    SiteListEditor& list = Watch(SiteList::Allowed);
    const std::string file =
        Write("sites.txt", "http://a.example/\nftp://b.example/x\nc.example\n");
    AnswerFile(file, 2);
    list.ImportSites();
    ASSERT_EQ(dialogs_.choices.size(), 1u);
    const FileChoice& choice = dialogs_.choices[0];
    EXPECT_EQ(choice.title, "Import Sites");
    EXPECT_EQ(choice.filters,
              (std::vector<std::string>{"HTML Document(*.htm;*.html;*.shtml;*.shtm)",
                                        "XML Files (*.xml)", "Text Files(*.txt)"}));
    EXPECT_EQ(choice.defaultExtension, "htm");
    EXPECT_TRUE(choice.mustExist);
    EXPECT_THAT(Rows(list), ElementsAre("a.example", "b.example"));
    EXPECT_THAT(Entries(SiteList::Allowed), ElementsAre("a.example", "b.example"));
    // The busy sign must go on and off once each, so that it does not stay on after the import.
    EXPECT_EQ(dialogs_.busyOn, 1);
    EXPECT_EQ(dialogs_.busyOff, 1);
    // The import is one step, so a single Undo takes out the name it added and leaves the one that
    // was there before.
    ASSERT_TRUE(core_->Session().Undo());
    EXPECT_THAT(Rows(list), ElementsAre("a.example"));
    // Saved, then imported again with nothing new: modified all the same.
    core_->Session().Save();
    AnswerFile(Write("again.txt", "http://a.example/\n"), 2);
    list.ImportSites();
    EXPECT_TRUE(Modified());
    // No file chosen, as when the dialog is cancelled; the list must stay as it is.
    AnswerFile(std::nullopt);
    list.ImportSites();
    EXPECT_EQ(list.Count(), 1u);
}

TEST_F(SiteListEditorTest, ExportWritesTheListInTheChosenFormat) {
    StartWith({"a.example", "b.example"});
    SiteListEditor& list = Watch(SiteList::Allowed);
    const std::string path = File("out.txt").string();
    AnswerFile(path, 2);
    list.ExportSites();
    ASSERT_EQ(dialogs_.choices.size(), 1u);
    EXPECT_TRUE(dialogs_.choices[0].save);
    EXPECT_TRUE(dialogs_.choices[0].promptOverwrite);
    EXPECT_EQ(dialogs_.choices[0].filters.front(), "XML Files (*.xml)");
    // Binary mode keeps the line ends as they are in the file; in text mode Windows would turn CR
    // LF into LF and the comparison below would fail.
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named text.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The sites come in the order of the document, a before b, although the rows show b first. The
    // last line also ends with CR LF, unlike the text that Copy makes.
    EXPECT_EQ(text, "http://a.example\r\nhttp://b.example\r\n");
    EXPECT_FALSE(Modified());
}

TEST_F(SiteListEditorTest, FailedHostsMarkTheirRowsWhenTheListIsFilled) {
    StartWith({"a.example", "B.example"});
    // Added before the list is shown, because the fill is what looks up each name in failedHosts.
    // The different spelling shows that the lookup ignores letter case.
    core_->Shared().failedHosts.Add("b.EXAMPLE");
    SiteListEditor& list = Show(SiteList::Allowed);  // B a
    EXPECT_TRUE(list.IsFailed(0));
    EXPECT_FALSE(list.IsFailed(1));
    // A check's result marks the first row of its host in whichever list is shown.
    core_->CheckResult("http://a.example", false, &list);
    EXPECT_TRUE(list.IsFailed(1));
    EXPECT_TRUE(core_->Shared().failedHosts.Contains("A.EXAMPLE"));
    core_->CheckResult("http://b.example", true, &list);
    EXPECT_FALSE(list.IsFailed(0));
    EXPECT_FALSE(core_->Shared().failedHosts.Contains("b.example"));
    core_->CheckResult("", false, &list);
    // Only a.example is left: b.example went with its good result, and an address without a host
    // adds nothing.
    EXPECT_EQ(core_->Shared().failedHosts.Size(), 1u);
}

TEST_F(SiteListEditorTest, AddressesAreHttpAndTheNameCutAt259CharactersNeverHalfOfOne) {
    const std::string longName = std::string(251, 'a') + "\xC3\xA9z";
    StartWith({"a.example"});
    SiteListEditor& list = Watch(SiteList::Allowed);
    list.PasteSiteText(longName);
    const std::vector<std::size_t> rows = {0, 1};
    const std::vector<std::string> addresses = list.Addresses(rows);
    ASSERT_EQ(addresses.size(), 2u);
    EXPECT_EQ(addresses[0], "http://a.example");
    EXPECT_EQ(addresses[1], "http://" + std::string(251, 'a'))
        << "259 bytes would end inside the e-acute";
}

// --- Undo and Redo ---------------------------------------------------------------------------

struct UndoCase {
    const char* name;
    std::vector<std::string> allowed;
    std::vector<std::string> banned;
    // The fixture is passed along because some edits ask a question that has to be answered first.
    std::function<void(CoreFixture&, EditorCore&)> edit;  // on the shown Allowed list
    std::vector<std::string> rowsAfter;
    std::vector<std::string> allowedAfter;
    std::vector<std::string> bannedAfter;
    // False for an edit that changes only the view, such as a sort: it is a step that can be
    // undone, but it leaves Modified false.
    bool changesDocument = true;
    // Done before the edit, and not undone.
    std::function<void(EditorCore&)> prepare;
};
void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }

// Builds a case with defaults for the last two values, so that most cases can leave them out. The
// values are given by position, so their order must follow the members of UndoCase.
UndoCase Undo(const char* name, std::vector<std::string> allowed, std::vector<std::string> banned,
              std::function<void(CoreFixture&, EditorCore&)> edit,
              std::vector<std::string> rowsAfter, std::vector<std::string> allowedAfter,
              std::vector<std::string> bannedAfter, bool changesDocument = true,
              std::function<void(EditorCore&)> prepare = {}) {
    return {name,
            std::move(allowed),
            std::move(banned),
            std::move(edit),
            std::move(rowsAfter),
            std::move(allowedAfter),
            std::move(bannedAfter),
            changesDocument,
            std::move(prepare)};
}

class UndoTest : public SiteListEditorTest, public ::testing::WithParamInterface<UndoCase> {
public:
    // Public because the edits are lambdas outside the class. They get a CoreFixture, since
    // UndoCase is declared before this class, and cast it down; that holds because the test passes
    // itself.
    void AnswerYes() { Answer(IDYES); }
};

TEST_P(UndoTest, UndoRestoresTheDocumentExactlyAndTheRowsAndRedoDoesItAgain) {
    const UndoCase& c = GetParam();
    StartWith(c.allowed, c.banned);
    SiteListEditor& list = Watch(SiteList::Allowed);
    // One marked row in each case, so that Undo has to bring back the marks as well as the names.
    list.MarkSite(0, true);
    // Runs before the snapshots, so what it does belongs to the state that Undo must return to. It
    // may leave its own step in the history; the single Undo below must not reach that step.
    if (c.prepare) c.prepare(*core_);
    const std::string before = DocumentText();
    const std::vector<std::string> rowsBefore = Rows(list);
    // Read row by row after prepare, which may have changed the order of the rows.
    const std::vector<bool> marksBefore = [&] {
        std::vector<bool> marks;
        for (std::size_t row = 0; row < list.Count(); ++row) marks.push_back(list.IsFailed(row));
        return marks;
    }();
    c.edit(*this, *core_);
    EXPECT_EQ(Rows(list), c.rowsAfter);
    EXPECT_EQ(Entries(SiteList::Allowed), c.allowedAfter);
    EXPECT_EQ(Entries(SiteList::Banned), c.bannedAfter);
    const std::string after = DocumentText();
    ASSERT_TRUE(core_->Session().History().CanUndo());

    // Exactly one Undo: an edit that left two steps would come back only halfway and fail the
    // comparison with the saved text.
    ASSERT_NE(core_->Session().Undo(), nullptr);
    EXPECT_EQ(DocumentText(), before);
    EXPECT_EQ(Rows(list), rowsBefore);
    for (std::size_t row = 0; row < list.Count(); ++row)
        EXPECT_EQ(list.IsFailed(row), marksBefore[row]) << "row " << row;
    EXPECT_EQ(Modified(), false) << "back where it was loaded";

    ASSERT_NE(core_->Session().Redo(), nullptr);
    EXPECT_EQ(DocumentText(), after);
    EXPECT_EQ(Rows(list), c.rowsAfter);
    // After Redo the document counts as modified only if the edit really touched it, so redoing a
    // sort keeps it unmodified.
    EXPECT_EQ(Modified(), c.changesDocument);
}

// Lets an edit write its rows as a braced list. The vector is a temporary that lives until the
// call it is passed to has returned.
std::vector<std::size_t> RowList(std::initializer_list<std::size_t> rows) { return rows; }

INSTANTIATE_TEST_SUITE_P(
    Steps, UndoTest,
    ::testing::Values(
        Undo("add", {"a.example"}, {},
             [](CoreFixture&, EditorCore& core) { core.Allowed().AddSite("a.example"); },
             {"a.example", "a.example1"}, {"a.example", "a.example1"}, {}),
        Undo("delete_here_and_there",
             // rows: e d c b a; rows 0, 2 and 4 go, the document keeps b and d in place
             {"a.example", "b.example", "c.example", "d.example", "e.example"}, {},
             [](CoreFixture& f, EditorCore& core) {
                 static_cast<UndoTest&>(f).AnswerYes();
                 core.Allowed().DeleteSites(RowList({0, 2, 4}));
             },
             {"d.example", "b.example"}, {"b.example", "d.example"}, {}),
        Undo(
            "delete_in_a_sorted_list", {"c.example", "a.example", "b.example"}, {},
            [](CoreFixture& f, EditorCore& core) {
                static_cast<UndoTest&>(f).AnswerYes();
                // The sorted rows are a, b, c, so these are a and c, which stand at places 1 and 0
                // of the document. Undo must put each back at its own place there and at another
                // one in the view.
                core.Allowed().DeleteSites(RowList({0, 2}));
            },
            {"b.example"}, {"b.example"}, {}, true,
            // Sorted first, so the view and the document orders differ.
            [](EditorCore& core) { core.Allowed().ClickHeader(); }),
        Undo("cut", {"a.example", "b.example"}, {},
             [](CoreFixture& f, EditorCore& core) {
                 static_cast<UndoTest&>(f).AnswerYes();
                 core.Allowed().CutSites(RowList({1}));
             },
             {"b.example"}, {"b.example"}, {}),
        Undo("paste", {"a.example"}, {},
             [](CoreFixture&, EditorCore& core) {
                 // Each name takes a different path: A.EXAMPLE goes only into the document because
                 // a row already shows it in another case, z.example goes into both, and 9bad
                 // becomes only a row. Undo therefore cannot work out one side from the other.
                 core.Allowed().PasteSiteText("A.EXAMPLE\r\nz.example\r\n9bad");
             },
             {"a.example", "z.example", "9bad"}, {"a.example", "A.EXAMPLE", "z.example"}, {}),
        Undo("rename", {"a.example", "b.example"}, {},
             [](CoreFixture&, EditorCore& core) {
                 core.Allowed().Rename(0, std::string_view("bee.example"));
             },
             {"bee.example", "a.example"}, {"a.example", "bee.example"}, {}),
        Undo(
            "sort", {"b.example", "c.example", "a.example"}, {},
            [](CoreFixture&, EditorCore& core) { core.Allowed().ClickHeader(); },
            {"a.example", "b.example", "c.example"}, {"b.example", "c.example", "a.example"}, {},
            false),
        Undo("drop_names_on_the_other_list", {"a.example"}, {"x.example"},
             [](CoreFixture&, EditorCore& core) {
                 // The Banned list is not shown, so only the document changes and the rows of
                 // Allowed stay. x.example is already held and is not added a second time.
                 core.Banned().AddNamesToDocument("y.example\r\nx.example");
             },
             {"a.example"}, {"a.example"}, {"x.example", "y.example"}),
        Undo("drop_an_address_on_the_other_list", {"a.example"}, {},
             [](CoreFixture&, EditorCore& core) {
                 core.Banned().AddAddressToDocument("https://y.example/");
             },
             {"a.example"}, {"a.example"}, {"y.example"}),
        Undo("move_to_the_other_list", {"a.example", "b.example", "c.example"}, {},
             [](CoreFixture&, EditorCore& core) {
                 // The drop adds them there, the source takes them out: one step.
                 core.Session().History().BeginGroup("Move");
                 core.Banned().AddNamesToDocument("c.example\r\na.example");
                 const std::vector<std::string> names = {"c.example", "a.example"};
                 // The generation is the current one, so the rows are still those the names came
                 // from, and they are removed together with the entries. EndGroup then turns both
                 // halves of the move into one step.
                 core.Allowed().CompleteMove(names, core.Allowed().Generation());
                 core.Session().History().EndGroup();
             },
             {"b.example"}, {"b.example"}, {"c.example", "a.example"})),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteListEditorTest, AStepUndoneAfterTheListWasFilledAgainFillsItFromTheRestoredDocument) {
    StartWith({"a.example", "b.example", "c.example"});
    SiteListEditor& list = Watch(SiteList::Allowed);  // c b a
    Answer(IDYES);
    ASSERT_TRUE(list.DeleteSites(RowList({1})));
    // The other list is shown, then this one again: its rows are new.
    Show(SiteList::Banned);
    EXPECT_FALSE(list.IsShown());
    Show(SiteList::Allowed);
    // The view is attached again after the list was filled anew, so that the changes of the next
    // steps are recorded.
    list.SetObserver(&view_);
    list.ClickHeader();  // a c, sorted: a step made on the new rows
    view_.changes.clear();
    core_->Session().Undo();  // the sort, row by row
    EXPECT_THAT(view_.changes, ElementsAre("sorted", "header"));
    EXPECT_THAT(Rows(list), ElementsAre("c.example", "a.example"));
    // This step was made on rows that have since been replaced, so its row numbers cannot be used.
    // It restores the document and then fills the view from it, which the view sees as a reset.
    core_->Session().Undo();  // the delete, made on the old rows
    EXPECT_THAT(Entries(SiteList::Allowed), ElementsAre("a.example", "b.example", "c.example"));
    EXPECT_THAT(Rows(list), ElementsAre("c.example", "b.example", "a.example"));
    EXPECT_EQ(view_.changes.back(), "reset");
    // While the list is not shown, Undo and Redo change only the document.
    Show(SiteList::Banned);
    core_->Session().Redo();
    EXPECT_THAT(Entries(SiteList::Allowed), ElementsAre("a.example", "c.example"));
    // A list that is not shown holds no rows, so the count is 0 although the document has two
    // entries.
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(SiteListEditorTest, AMoveTakesEachNameOutOfTheDocumentAndItsRowInAnyLetterCase) {
    StartWith({"a.example", "B.example", "c.example"});
    SiteListEditor& list = Watch(SiteList::Allowed);  // c B a
    // Taken before the move, as at the start of a drag; it tells later whether the list has been
    // filled again in between.
    const std::uint64_t generation = list.Generation();
    // b.example finds the row B.example but no entry of exactly that spelling, so only the row
    // goes. a.example goes from both, and gone.example, which neither holds, is passed over.
    const std::vector<std::string> names = {"b.example", "a.example", "gone.example"};
    list.CompleteMove(names, generation);
    EXPECT_THAT(Rows(list), ElementsAre("c.example"));
    EXPECT_THAT(Entries(SiteList::Allowed), ElementsAre("B.example", "c.example"))
        << "the document removes exact names only";
    EXPECT_TRUE(Modified());
    // Once the list was filled again, the rows of the drag's start are gone: only the
    // document changes.
    Show(SiteList::Allowed);
    // The old generation no longer matches, so c.example leaves the document while its row stays
    // in the view.
    list.CompleteMove(std::vector<std::string>{"c.example"}, generation);
    EXPECT_THAT(Entries(SiteList::Allowed), ElementsAre("B.example"));
    EXPECT_THAT(Rows(list), ElementsAre("c.example", "B.example"));
}

}  // namespace
}  // namespace quillet::core::tests
