// The site list view in the real frame: filling and sorting (sortMode shared by both
// views, the header images), new sites and their numbering, the in-place rename and its
// refusals, delete with its question, open, the failed mark, the context menu and the
// moments at which the site commands are evaluated.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <ostream>

#include "SiteListFixture.h"
#include "editor/CategoryTree.h"
#include "editor/EditorResources.h"
#include "editor/SiteItemDelegate.h"
#include "editor/SiteListHeader.h"
#include "editor/SiteListModel.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ShellOpen.h"

namespace testsupport {

using namespace editor;  // the code under test
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The helpers ask for View() at each use, so they act on the list shown last, also after a test
// has changed the category.
class SiteListViewTest : public SiteListFixture {
protected:
    void ClickHeader() {
        SiteListHeader& header = View().Header();
        // The click goes to the middle of the only section, away from its edge, where a press
        // would start a resize instead of a sort.
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                          QPoint(header.sectionSize(0) / 2, header.height() / 2));
        Settle();
    }
    // The search goes through all descendants, because Qt makes an item editor a child of the
    // viewport. It gives null while no label is edited.
    QLineEdit* Editor() { return View().findChild<QLineEdit*>(); }
    // Types text into the open in-place editor and confirms it with Enter.
    void Rename(const QString& text) {
        QLineEdit* editor = Editor();
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        Settle();
    }
    void StartEditing(int item) {
        // Opens the editor directly through the view, without the posted request that
        // ID_SITE_MODIFY uses.
        View().edit(View().Model().index(item));
        Settle();
        ASSERT_TRUE(View().IsEditing());
    }
};

TEST_F(SiteListViewTest, TheViewShowsItsListInReverseOrderAndHeaderClicksSortIt) {
    StartWithSites({"a.example", "b.example", "c.example"}, {});
    SiteListView& view = Show(CATEGORY_ALLOWED);
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.Model().headerData(0, Qt::Horizontal).toString(), "URL");
    EXPECT_EQ(view.header()->sectionSize(0), 200);
    EXPECT_EQ(view.header()->count(), 1);
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    // The unsorted view is the document backwards, which for these names looks the same as a
    // descending sort. Only the header image and sortMode tell the two apart.
    EXPECT_THAT(ViewNames(), ElementsAre("c.example", "b.example", "a.example"));
    EXPECT_EQ(view.Model().HeaderImage(), -1);
    EXPECT_EQ(Frame().SortMode(), 0);

    struct Step {
        int sortMode;
        int image;
        std::vector<std::string> names;
    };
    // sortMode runs 0, 1, 2, 1: the first click sorts ascending, and after that the clicks
    // alternate without going back to the unsorted 0. In these steps the image is sortMode - 1, so
    // ascending has image 0 and descending image 1.
    const std::vector<Step> clicks = {
        {1, 0, {"a.example", "b.example", "c.example"}},
        {2, 1, {"c.example", "b.example", "a.example"}},
        {1, 0, {"a.example", "b.example", "c.example"}},
    };
    for (const Step& step : clicks) {
        ClickHeader();
        EXPECT_EQ(Frame().SortMode(), step.sortMode);
        EXPECT_EQ(view.Model().HeaderImage(), step.image);
        EXPECT_FALSE(view.Header().ImageRect(0).isEmpty());
        EXPECT_EQ(ViewNames(), step.names);
    }
    // The document keeps its own order.
    EXPECT_THAT(DocumentNames(true), ElementsAre("a.example", "b.example", "c.example"));
    // Sorting concerns the view alone, so it must not make the document ask to be saved.
    EXPECT_FALSE(Modified());
}

TEST_F(SiteListViewTest, SortModeIsSharedByBothViewsAndOutlivesThem) {
    StartWithSites({"b.example", "a.example"}, {"y.example", "Z.example", "x.example"});
    Show(CATEGORY_ALLOWED);
    ClickHeader();
    ClickHeader();  // descending
    // The unsorted view would show a.example first, so this order proves that the second click
    // sorted descending.
    EXPECT_THAT(ViewNames(), ElementsAre("b.example", "a.example"));
    SiteListView& banned = Show(CATEGORY_BANNED);
    EXPECT_EQ(banned.Model().HeaderImage(), 1);
    // The order ignores letter case. Unsorted, the view would show x, Z, y; compared by character
    // code, "Z" would come after "x" in a descending list, giving y, x, Z.
    EXPECT_THAT(ViewNames(), ElementsAre("Z.example", "y.example", "x.example"));
    ClickHeader();  // ascending, for both
    // General has no site list, so the Allowed view is filled anew afterwards and has to take its
    // order from the frame's sortMode.
    Select(CATEGORY_GENERAL);
    SiteListView& allowed = Show(CATEGORY_ALLOWED);
    EXPECT_EQ(allowed.Model().HeaderImage(), 0);
    EXPECT_THAT(ViewNames(), ElementsAre("a.example", "b.example"));
}

TEST_F(SiteListViewTest, NewSiteStartsWithTheListsStartNameAndNumbersItWhenItIsThere) {
    StartWithSites({}, {});
    Show(CATEGORY_BANNED);
    // Each round leaves its site in the list, so the next one finds the start name taken: the
    // three rounds give the plain name, then 1, then 2.
    for (int i = 0; i < 3; ++i) {
        Frame().OnCommand(ID_SITE_NEW);
        EXPECT_TRUE(View().IsEditing()) << i;
        ASSERT_NE(Editor(), nullptr);
        QTest::keyClick(Editor(), Qt::Key_Escape);  // keeps the start name
        Settle();
    }
    // The argument chooses the list: false is the Banned list's start name and true the Allowed
    // list's.
    const std::string start = SiteListView::DefaultSite(false);
    EXPECT_THAT(ViewNames(), ElementsAre(start, start + "1", start + "2"));
    // New sites are appended to view and document alike, so the two agree here. A view filled from
    // this document would show the reverse.
    EXPECT_EQ(DocumentNames(false), ViewNames());
    EXPECT_TRUE(Modified());
    Show(CATEGORY_ALLOWED);
    Frame().OnCommand(ID_SITE_NEW);
    EXPECT_THAT(ViewNames(), ElementsAre(SiteListView::DefaultSite(true)));
    EXPECT_THAT(DocumentNames(true), ElementsAre(SiteListView::DefaultSite(true)));
}

TEST_F(SiteListViewTest, ANewSiteOfASortedListStaysAtTheEndAndTheTriangleGoes) {
    StartWithSites({"b.example", "a.example"}, {});
    Show(CATEGORY_ALLOWED);
    ClickHeader();
    // Checked first, so that the -1 further down is known to come from the new site.
    ASSERT_EQ(View().Model().HeaderImage(), 0);
    Frame().OnCommand(ID_SITE_NEW);
    QTest::keyClick(Editor(), Qt::Key_Escape);
    Settle();
    EXPECT_THAT(ViewNames(),
                ElementsAre("a.example", "b.example", SiteListView::DefaultSite(true)));
    // The appended site is not sorted in, so the rows no longer follow the order a triangle would
    // claim.
    EXPECT_EQ(View().Model().HeaderImage(), -1);
    EXPECT_EQ(Frame().SortMode(), 1) << "sortMode itself stays";
    // The click goes on from the kept sortMode 1 to 2, descending, although the header showed no
    // triangle.
    ClickHeader();
    EXPECT_EQ(Frame().SortMode(), 2);
    EXPECT_EQ(View().Model().HeaderImage(), 1);
}

// One call of AddSiteToView on a list holding the names in present. A site that is taken goes to
// the end, so result equals the number of names present: three names give row 3.
struct AddCase {
    const char* name;
    std::vector<std::string> present;
    const char* added;
    int result;  // -1: refused
    const char* shown;
};
// GoogleTest finds PrintTo by the type's namespace and names the case in its messages; without it
// the struct would be printed as raw bytes.
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

class AddSiteTest : public SiteListViewTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddSiteTest, AddSiteToViewTakesTheFirstFreeNumberOrNothingTheDocumentRefuses) {
    const AddCase& c = GetParam();
    StartWithSites(c.present, {});
    SiteListView& view = Show(CATEGORY_ALLOWED);
    const int before = view.ItemCount();
    EXPECT_EQ(view.AddSiteToView(c.added, false), c.result);
    Settle();
    // A refusal is silent: no row, no document entry, no message box and no modified flag.
    if (c.result < 0) {
        EXPECT_EQ(view.ItemCount(), before);
        EXPECT_EQ(DocumentNames(true).size(), c.present.size());
        EXPECT_FALSE(Modified());
        EXPECT_THAT(Boxes(), IsEmpty());
        return;
    }
    EXPECT_EQ(view.SiteName(c.result), c.shown);
    // The document gets the numbered name, the same one the view shows, as its last entry.
    EXPECT_EQ(DocumentNames(true).back(), c.shown);
    EXPECT_TRUE(Modified());
}

// In other_case, EXAMPLE.COM matches Example.com without regard to letter case, and the number is
// put after the text as it was given. In first_free_number, x.example and x.example1 are taken, so
// 2 is the first gap and the 3 is never reached. A numeric host is refused because sites are
// stored as element names, and an XML name cannot begin with a digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddSiteTest,
    ::testing::Values(AddCase{"new", {"a.example"}, "b.example", 1, "b.example"},
                      AddCase{"other_case", {"Example.com"}, "EXAMPLE.COM", 1, "EXAMPLE.COM1"},
                      AddCase{"first_free_number",
                              {"x.example", "x.example1", "X.EXAMPLE3"},
                              "x.example",
                              3,
                              "x.example2"},
                      AddCase{"numeric_host", {"a.example"}, "10.0.0.1", -1, ""},
                      AddCase{"empty", {}, "", -1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// One rename of a.example to the text in typed. Cases without a box either store the name or drop
// it quietly; modified tells which of the two is expected.
struct RenameCase {
    const char* name;
    const char* typed;
    bool box;          // "Error Renaming"
    const char* kept;  // the item's name afterwards
    bool modified;
};
void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }

class RenameTest : public SiteListViewTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameTest, TheRenameStoresANewNameAndRefusesOneThatExists) {
    const RenameCase& c = GetParam();
    // The view shows b.example, then a.example; a.example is renamed.
    StartWithSites({"a.example", "b.example"}, {});
    Show(CATEGORY_ALLOWED);
    // The failed host list and the mark on the item are set separately, since the view was already
    // filled. That way the test can tell which of the two a rename clears.
    Frame().FailedHostList().Add("a.example");
    View().MarkSite(1, true);
    // The answer has to be waiting before the rename, because the box comes up while the name is
    // being confirmed.
    if (c.box) Answer(IDOK);
    StartEditing(1);
    // Created once the editor is open, so it counts only how this edit ends.
    QSignalSpy ended(&View(), &SiteListView::LabelEditEnded);
    Rename(QString::fromUtf8(c.typed));
    // A refused rename also reports its end exactly once, even though the editor opens again.
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(View().SiteName(1), c.kept);
    // The renamed entry keeps its place: row 1 of the view is the first entry of the document and
    // stays first.
    EXPECT_THAT(DocumentNames(true), ElementsAre(c.kept, "b.example"));
    EXPECT_EQ(Modified(), c.modified);
    if (c.box) {
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].caption, "Error Renaming");
        EXPECT_EQ(Boxes()[0].text, QStringLiteral("Cannot rename \"%1\" The specified name already "
                                                  "exists.\nType another name and try again")
                                       .arg(QString::fromUtf8(c.typed)));
        EXPECT_EQ(Boxes()[0].type, UINT(MB_OK | MB_ICONERROR));
        EXPECT_EQ(Boxes()[0].parent, &Frame());
        // The editor opens again on the same item, with its old name.
        ASSERT_TRUE(View().IsEditing());
        EXPECT_EQ(View().EditedItem(), 1);
        EXPECT_EQ(Editor()->text(), "a.example");
        EXPECT_TRUE(View().IsMarked(1));
    } else {
        EXPECT_THAT(Boxes(), IsEmpty());
        EXPECT_FALSE(View().IsEditing());
        // A stored rename takes the mark away; failedHosts keeps the name.
        EXPECT_EQ(View().IsMarked(1), !c.modified);
        EXPECT_TRUE(Frame().IsFailedHost("a.example"));
    }
}

// B.EXAMPLE collides with the other item, b.example, because letter case is ignored. An item never
// collides with itself, so its own name in any case is stored, and even the unchanged name sets
// the modified flag. A leading digit and an empty text cannot be element names; they are dropped
// without a box and the old name comes back.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenameTest,
    ::testing::Values(RenameCase{"new_name", "c.example", false, "c.example", true},
                      RenameCase{"another_items_name_in_other_case", "B.EXAMPLE", true, "a.example",
                                 false},
                      RenameCase{"same_name", "a.example", false, "a.example", true},
                      RenameCase{"own_name_in_other_case", "A.Example", false, "A.Example", true},
                      RenameCase{"begins_with_a_digit", "1a.example", false, "a.example", false},
                      RenameCase{"empty", "", false, "a.example", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteListViewTest, EscKeepsTheNameAndAClickOnASelectedLabelOrModifyOpensTheEditor) {
    StartWithSites({"a.example", "b.example"}, {});
    SiteListView& view = Show(CATEGORY_ALLOWED);
    // Item 0 is b.example; the typed c.example is thrown away by Esc and reaches neither view nor
    // document.
    StartEditing(0);
    Editor()->setText("c.example");
    QTest::keyClick(Editor(), Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(view.IsEditing());
    EXPECT_THAT(ViewNames(), ElementsAre("b.example", "a.example"));
    EXPECT_FALSE(Modified());

    // A click on the label of the selected item.
    SelectItems({1});
    // SelectItems does not move the current index. NoUpdate moves it without touching the
    // selection, so the click lands on an item that is both selected and current.
    view.selectionModel()->setCurrentIndex(view.Model().index(1), QItemSelectionModel::NoUpdate);
    const QRect rect = view.visualRect(view.Model().index(1));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rect.center());
    // Qt holds back the editor after such a click for as long as it could still become a double
    // click, so the test waits for it instead of settling once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.IsEditing(); }, 3000));
    EXPECT_EQ(view.EditedItem(), 1);
    QTest::keyClick(Editor(), Qt::Key_Escape);
    Settle();

    // ID_SITE_MODIFY opens it on the first selected item, once the command is done.
    SelectItems({1, 0});
    Frame().OnCommand(ID_SITE_MODIFY);
    EXPECT_FALSE(view.IsEditing()) << "a posted request";
    Settle();
    EXPECT_TRUE(view.IsEditing());
    // The first selected item is the topmost one, row 0, although row 1 was selected first.
    EXPECT_EQ(view.EditedItem(), 0);
}

TEST_F(SiteListViewTest, DeleteAsksAndRemovesEverySelectedSiteFromViewAndDocument) {
    StartWithSites({"a.example", "b.example", "c.example", "d.example"}, {});
    Show(CATEGORY_ALLOWED);  // d c b a
    // These are d, b and a. The gap at row 1 matters: rows move up as sites are removed, so
    // removing by outdated row numbers would hit c.example.
    SelectItems({0, 2, 3});
    Answer(IDNO);
    Frame().OnCommand(ID_SITE_DELETE);
    Settle();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Are you syre want to delete this Site(s)");
    EXPECT_EQ(Boxes()[0].caption, "Confirn Site delete");
    EXPECT_EQ(Boxes()[0].type, UINT(MB_YESNO | MB_ICONWARNING));
    EXPECT_EQ(View().ItemCount(), 4);
    EXPECT_FALSE(Modified());

    Answer(IDYES);
    // The refused first attempt left the selection as it was, so the same three sites are meant
    // again.
    Frame().OnCommand(ID_SITE_DELETE);
    Settle();
    EXPECT_THAT(ViewNames(), ElementsAre("c.example"));
    EXPECT_THAT(DocumentNames(true), ElementsAre("c.example"));
    EXPECT_TRUE(Modified());
    EXPECT_EQ(View().SelectedCount(), 0);
    EXPECT_FALSE(Frame().CommandState().IsEnabled(ID_SITE_DELETE));

    // Nothing selected: no question.
    Frame().OnCommand(ID_SITE_DELETE);
    Settle();
    // Still the two boxes from above, one for No and one for Yes.
    EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(SiteListViewTest, DelWhileALabelIsEditedDeletesCharactersAndNoSite) {
    StartWithSites({"a.example"}, {});
    Show(CATEGORY_ALLOWED);
    SelectItems({0});
    StartEditing(0);
    QLineEdit* editor = Editor();
    editor->setFocus();
    // With the cursor in front of the text, Del takes away the "a". The same key in the view
    // itself would ask to delete the selected site.
    editor->setCursorPosition(0);
    QTest::keyClick(editor, Qt::Key_Delete);
    Settle();
    EXPECT_EQ(editor->text(), ".example");
    EXPECT_THAT(Boxes(), IsEmpty());
    EXPECT_EQ(View().ItemCount(), 1);
}

TEST_F(SiteListViewTest, OpenHandsEverySelectedSiteToTheShellInViewOrderAndDoubleClickOpens) {
    // Switched on before anything is opened, so the addresses are collected instead of being
    // passed to the desktop. TearDown switches it off again.
    platform::qt::SetShellOpenRecording(true);
    StartWithSites({"a.example", "b.example", "c.example"}, {});
    SiteListView& view = Show(CATEGORY_ALLOWED);  // c b a
    // Selected as a, then c, but opened as c, then a: the order of the rows counts, not that of
    // the selection.
    SelectItems({2, 0});
    Frame().OnCommand(ID_SITE_OPEN);
    EXPECT_THAT(platform::qt::RecordedShellOpens(),
                ElementsAre(QUrl("http://c.example"), QUrl("http://a.example")));
    platform::qt::ClearRecordedShellOpens();
    const QRect rect = view.visualRect(view.Model().index(1));
    // A double click as the window system delivers it: a click, then the second press.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_THAT(platform::qt::RecordedShellOpens(), IsEmpty()) << "posted";
    Settle();
    EXPECT_THAT(platform::qt::RecordedShellOpens(), ElementsAre(QUrl("http://b.example")));
    platform::qt::ClearRecordedShellOpens();
    // A double click beside every item opens nothing.
    const QPoint beside(10, view.viewport()->height() - 5);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, beside);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, beside);
    Settle();
    EXPECT_THAT(platform::qt::RecordedShellOpens(), IsEmpty());
}

// Whether the row of an item shows red pixels right of its label's text (the mark is drawn
// pure red; its glyphs' edges are smoothed).
bool ShowsRedMark(SiteListView& view, int item) {
    // Paints at once, so the picture shows the mark as it stands now and not as it was before the
    // last change.
    view.viewport()->repaint();
    const QImage picture = view.viewport()->grab().toImage();
    const QRect row = view.visualRect(view.Model().index(item));
    // The scan starts to the right of the name: 16 pixels plus the width of the text from the left
    // edge of the row.
    const int textEnd =
        row.left() + 16 +
        view.fontMetrics().horizontalAdvance(QString::fromStdString(view.SiteName(item)));
    // The grabbed picture is in device pixels while the rectangles are in logical ones. At a ratio
    // of 2, the point at x 100 is pixel 200.
    const qreal scale = picture.devicePixelRatio();
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = textEnd; x < view.viewport()->width(); ++x) {
            const QColor c = picture.pixelColor(QPoint(int(x * scale), int(y * scale)));
            // Smoothed edges are still mostly red and pass. White fails, since its green and blue
            // are 255, and so do black and grey.
            if (c.red() > 200 && c.green() < 90 && c.blue() < 90) return true;
        }
    }
    return false;
}

TEST_F(SiteListViewTest, TheFailedMarkIsDrawnAndComesBackFromFailedHostsWhenTheListIsFilled) {
    StartWithSites({"a.example", "b.example"}, {"B.EXAMPLE", "c.example"});
    SiteListView& view = Show(CATEGORY_ALLOWED);  // b a
    EXPECT_FALSE(ShowsRedMark(view, 0));
    // Taken before the item is marked, so that the cache keys of the normal and the ghosted icon
    // can be compared.
    const QIcon plain = view.Model().data(view.Model().index(0), Qt::DecorationRole).value<QIcon>();
    view.MarkSite(0, true);
    EXPECT_TRUE(view.IsMarked(0));
    EXPECT_TRUE(view.Model().data(view.Model().index(0), SiteListModel::FailedRole).toBool());
    EXPECT_NE(
        view.Model().data(view.Model().index(0), Qt::DecorationRole).value<QIcon>().cacheKey(),
        plain.cacheKey())
        << "ghosted icon";
    EXPECT_TRUE(ShowsRedMark(view, 0));
    // The mark belongs to a single row; its neighbour must stay without red.
    EXPECT_FALSE(ShowsRedMark(view, 1));
    view.MarkSite(0, false);
    EXPECT_FALSE(ShowsRedMark(view, 0));

    // failedHosts marks every item of that name, ignoring letter case, in both lists.
    Frame().FailedHostList().Add("b.example");
    // Leaving the list and coming back fills the view again, and that is when the names in
    // failedHosts turn into marks.
    Select(CATEGORY_GENERAL);
    EXPECT_TRUE(Show(CATEGORY_ALLOWED).IsMarked(0));
    EXPECT_FALSE(View().IsMarked(1));
    // The document holds B.EXAMPLE, then c.example, so the marked site is in row 1. It matches
    // b.example although the letter case differs.
    SiteListView& banned = Show(CATEGORY_BANNED);  // c B
    EXPECT_TRUE(banned.IsMarked(1));
    EXPECT_FALSE(banned.IsMarked(0));
    // Renaming a marked site takes its mark away; renaming it back and refilling shows it.
    StartEditing(1);
    Rename("d.example");
    EXPECT_FALSE(banned.IsMarked(1));
    StartEditing(1);
    Rename("b.example");
    Select(CATEGORY_ALLOWED);
    EXPECT_TRUE(Show(CATEGORY_BANNED).IsMarked(1));
}

TEST_F(SiteListViewTest, SiteCommandsAreEvaluatedWhenTheSelectionChangesAndBeforeTheMenuOpens) {
    StartWithSites({"a.example", "b.example"}, {});
    SiteListView& view = Show(CATEGORY_ALLOWED);
    // A reference to the frame's own table, so each check below reads the state of that moment.
    const CommandStateTable& state = Frame().CommandState();
    EXPECT_TRUE(state.IsEnabled(ID_EDIT_SELECT_ALL));
    EXPECT_FALSE(state.IsEnabled(ID_SITE_MODIFY));
    EXPECT_FALSE(state.IsEnabled(ID_EDIT_PASTE));
    // Selecting posts UWM_UPDATE_COMMANDS.
    SelectItems({0});
    EXPECT_TRUE(state.IsEnabled(ID_SITE_MODIFY));
    EXPECT_TRUE(state.IsEnabled(ID_EDIT_COPY));
    Frame().OnCommand(ID_EDIT_SELECT_ALL);
    Settle();
    EXPECT_EQ(view.SelectedCount(), 2);
    // Modify needs a single selected site: it was on with one and goes off with two, while Delete
    // stays on.
    EXPECT_FALSE(state.IsEnabled(ID_SITE_MODIFY));
    EXPECT_TRUE(state.IsEnabled(ID_SITE_DELETE));
    // The clipboard is looked at only at the four moments: a right click is one.
    auto link = std::make_unique<QMimeData>();
    link->setData(QStringLiteral("text/uri-list"), "http://x.example/\r\n");
    // The clipboard takes ownership of the data, hence the release().
    QApplication::clipboard()->setMimeData(link.release());
    EXPECT_FALSE(state.IsEnabled(ID_EDIT_PASTE));
    QMenu* opened = nullptr;
    QObject::connect(&Frame(), &EditorFrame::PopupOpened, [&](QMenu* menu) {
        opened = menu;
        // The timer closes the menu as soon as events run again, so the test does not wait for
        // somebody to choose an entry.
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    const QRect rect = view.visualRect(view.Model().index(1));
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, rect.center());
    Settle();
    ASSERT_EQ(opened, Frame().SiteListMenu());
    EXPECT_TRUE(state.IsEnabled(ID_EDIT_PASTE));
    // The actions carry their command id as data; the default one is the command a double click
    // gives.
    EXPECT_EQ(opened->defaultAction()->data().toInt(), ID_SITE_OPEN);
    // The right click kept the selection it hit.
    EXPECT_EQ(view.SelectedCount(), 2);
}

TEST_F(SiteListViewTest, KeysPressedInTheViewGiveTheirCommandsOnce) {
    StartWithSites({"a.example", "b.example", "c.example"}, {});
    SiteListView& view = Show(CATEGORY_ALLOWED);  // c b a
    view.setFocus();
    SelectItems({0, 2});
    // Row 0 becomes current, so a copy made by the view itself would leave just "c.example" on the
    // clipboard and show up in the check below.
    view.selectionModel()->setCurrentIndex(view.Model().index(0), QItemSelectionModel::NoUpdate);
    ASSERT_EQ(QApplication::focusWidget(), &view);
    // Ctrl+C copies the sites; the view's own copy of its current item does not follow.
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    Settle();
    ASSERT_NE(QApplication::clipboard()->mimeData(), nullptr);
    EXPECT_EQ(QApplication::clipboard()->mimeData()->text(), "c.example\r\na.example");
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(view.SelectedCount(), 3);
    Answer(IDNO);
    QTest::keyClick(&view, Qt::Key_Delete);
    Settle();
    // A key handled both as a shortcut and by the view would have asked twice.
    EXPECT_EQ(Boxes().size(), 1u);
    QTest::keyClick(&view, Qt::Key_Insert);
    Settle();
    // The question was answered with No, so rows 0 to 2 are still there and the inserted site
    // becomes row 3.
    EXPECT_EQ(view.EditedItem(), 3);
    EXPECT_EQ(view.SiteName(3), SiteListView::DefaultSite(true));
}

TEST_F(SiteListViewTest, TheSelectionStaysVisibleWithoutFocus) {
    StartWithSites({"a.example"}, {});
    SiteListView& view = Show(CATEGORY_ALLOWED);
    // Many styles grey the selection of a view without focus. Here the inactive highlight has to
    // equal the active one and, by the second check, differ from the background.
    EXPECT_EQ(view.palette().color(QPalette::Inactive, QPalette::Highlight),
              view.palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_NE(view.palette().color(QPalette::Inactive, QPalette::Highlight),
              view.palette().color(QPalette::Inactive, QPalette::Base));
}

}  // namespace
}  // namespace testsupport
