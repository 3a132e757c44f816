// Sites through the clipboard and drag-and-drop in the real frame: the formats Copy writes,
// Paste and Cut, links dropped from browsers (the MIME data Firefox and Chromium offer),
// drags between the lists and onto the tree with their effects and refusals, the drop
// highlight, and drags from another Quillet process.
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <ostream>

#include "SiteListFixture.h"
#include "editor/CategoryDropTarget.h"
#include "editor/CategoryTree.h"
#include "editor/EditorResources.h"
#include "editor/SiteDataObject.h"
#include "editor/SiteDropSource.h"
#include "editor/SiteListModel.h"
#include "editor/SiteMime.h"

namespace testsupport {

using namespace editor;  // the code under test
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The effects a source offers when it forbids nothing. DragTest expects the same set from the
// drags of a site list.
constexpr Qt::DropActions kEveryEffect = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

class SiteTransferTest : public SiteListFixture {
protected:
    // Fetched at each use, because the pointer Qt returns is valid only until the clipboard
    // changes.
    static const QMimeData* Clipboard() { return QApplication::clipboard()->mimeData(); }
    static bool ClipboardOffers(const char* type) {
        return Clipboard() != nullptr && Clipboard()->hasFormat(QString::fromLatin1(type));
    }
    static std::string ClipboardText(const char* type) {
        // An empty text can also mean that the type is absent; where the difference matters,
        // ClipboardOffers tells the two apart.
        return Clipboard() ? Clipboard()->data(QString::fromLatin1(type)).toStdString() : "";
    }
    static void PutOnClipboard(std::unique_ptr<QMimeData> data) {
        QApplication::clipboard()->setMimeData(data.release());
    }
    // Drags the selected sites of the shown view; the drag ends where `deliver` drops it.
    Qt::DropAction DragSelected(
        std::function<Qt::DropAction(const QMimeData&, Qt::DropActions)> deliver) {
        Qt::DropAction effect = Qt::IgnoreAction;
        // The runner stands in for the window system's drag loop: BeginSiteDrag hands it the data
        // and the allowed effects, and the returned effect is the outcome the source goes by, for
        // example to remove the sites after a move.
        SiteDropSource::SetRunner([&](QWidget*, const QMimeData& data, Qt::DropActions allowed) {
            effect = deliver(data, allowed);
            return effect;
        });
        View().BeginSiteDrag();
        // The runner refers to local variables of this function, so it has to be gone before they
        // are.
        SiteDropSource::SetRunner({});
        Settle();
        return effect;
    }
};

struct CopyCase {
    const char* name;
    // Rows of the view, which shows a, b, c because the document holds them the other way round.
    std::vector<int> selected;
    const char* text;
    bool offersUrl;
};
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class CopyTest : public SiteTransferTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyTest, CopyWritesTheNamesTextAndTheAddressOnlyForOneSite) {
    const CopyCase& c = GetParam();
    StartWithSites({"c.example", "b.example", "a.example"}, {});
    Show(CATEGORY_ALLOWED);  // a b c
    SelectItems(c.selected);
    Frame().OnCommand(ID_EDIT_COPY);
    const QMimeData* data = Clipboard();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(ClipboardText(kNamesTextMime), c.text);
    EXPECT_EQ(ClipboardText(kPlainTextMime), c.text);
    // QMimeData::text() goes by the standard text type, so this is what an ordinary text field
    // would paste.
    EXPECT_EQ(data->text().toStdString(), c.text);
    EXPECT_EQ(ClipboardText(kWindowHandleMime), c.text) << "WINDOW_HANDLE carries the names";
    // An address can name only one site, so with several selected the URL formats are left out
    // altogether.
    EXPECT_EQ(OffersUrl(*data), c.offersUrl);
    if (c.offersUrl) {
        const std::string url = std::string("http://") + c.text;
        EXPECT_EQ(ClipboardText(kUriListMime), url + "\r\n");
        // The Mozilla type is UTF-16 and may carry a title after a line feed, so only the first
        // line is compared.
        EXPECT_EQ(FirstLineOfUtf16(data->data(QString::fromLatin1(kMozUrlMime))), url);
        EXPECT_THAT(data->urls(), ElementsAre(QUrl(QString::fromStdString(url))));
    } else {
        EXPECT_FALSE(data->hasFormat(QString::fromLatin1(kUriListMime)));
        EXPECT_FALSE(data->hasFormat(QString::fromLatin1(kMozUrlMime)));
    }
    Settle();
    // Copy only reads the list.
    EXPECT_FALSE(Modified());
}

// The in_view_order case selects row 2 before row 0, and the text still begins with a.example. The
// names are joined by CR LF, with none after the last.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyTest,
    ::testing::Values(
        CopyCase{"a_b_and_c", {0, 1, 2}, "a.example\r\nb.example\r\nc.example", false},
        CopyCase{"in_view_order", {2, 0}, "a.example\r\nc.example", false},
        CopyCase{"b_alone", {1}, "b.example", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteTransferTest, CopyInAllowedPasteInBannedAddsWhatTheViewDoesNotShowInAnyCase) {
    StartWithSites({"c.example", "B.example", "a.example"}, {"x.example", "b.EXAMPLE"});
    Show(CATEGORY_ALLOWED);  // a B c
    Frame().OnCommand(ID_EDIT_SELECT_ALL);
    Frame().OnCommand(ID_EDIT_COPY);
    Show(CATEGORY_BANNED);  // b.EXAMPLE x
    Settle();
    // Showing a list is enough to have Paste evaluated against the clipboard.
    EXPECT_TRUE(Frame().CommandState().IsEnabled(ID_EDIT_PASTE));
    Frame().OnCommand(ID_EDIT_PASTE);
    Settle();
    // The view compares without letter case, so B.example counts as shown already and gets no row.
    // The others follow at the end in clipboard order. The view thus has four rows while the
    // document holds five entries.
    EXPECT_THAT(ViewNames(), ElementsAre("b.EXAMPLE", "x.example", "a.example", "c.example"));
    // In the document letter case counts: B.example is another entry than b.EXAMPLE.
    EXPECT_THAT(DocumentNames(false),
                ElementsAre("x.example", "b.EXAMPLE", "a.example", "B.example", "c.example"));
    EXPECT_TRUE(Modified());
    EXPECT_EQ(View().Model().HeaderImage(), -1);
}

TEST_F(SiteTransferTest, APastedNamesTextWithLinuxLineEndsGivesOneSitePerLine) {
    StartWithSites({}, {});
    Show(CATEGORY_BANNED);
    auto data = std::make_unique<QMimeData>();
    // Copy separates names by CR LF, but a bare LF has to work too. The empty line in the middle
    // and the line feed at the end add no site.
    data->setData(QString::fromLatin1(kWindowHandleMime), "a.example\nb.example\n\nc.example\n");
    PutOnClipboard(std::move(data));
    Frame().OnCommand(ID_EDIT_PASTE);
    EXPECT_THAT(ViewNames(), ElementsAre("a.example", "b.example", "c.example"));
    EXPECT_THAT(DocumentNames(false), ElementsAre("a.example", "b.example", "c.example"));
}

TEST_F(SiteTransferTest, PastingAnAddressAddsItsHostNumberedAndWithoutTheEditor) {
    StartWithSites({}, {});
    SiteListView& view = Show(CATEGORY_ALLOWED);
    // The same address is pasted twice. The second time its host is already in the list and gets
    // the number 1.
    for (const char* expected : {"news.example.org", "news.example.org1"}) {
        auto data = std::make_unique<QMimeData>();
        // Lines beginning with # are comments in a URI list. Of the address only the host is used:
        // scheme, port, path and query are dropped.
        data->setData(QString::fromLatin1(kUriListMime),
                      "# a comment\r\nhttps://news.example.org:8443/a/b?c=d\r\n");
        PutOnClipboard(std::move(data));
        Frame().OnCommand(ID_EDIT_PASTE);
        EXPECT_FALSE(view.IsEditing());
        // Found by name rather than by a fixed row, so the check does not depend on where the site
        // was put.
        const int item = view.FindSite(expected);
        ASSERT_GE(item, 0) << expected;
        EXPECT_EQ(view.currentIndex().row(), item);
        EXPECT_EQ(view.SelectedCount(), 0) << "the focus only";
    }
    EXPECT_THAT(DocumentNames(true), ElementsAre("news.example.org", "news.example.org1"));
    // Text alone is no site: Paste does nothing and is not offered.
    auto text = std::make_unique<QMimeData>();
    text->setText(QStringLiteral("plain.example"));
    PutOnClipboard(std::move(text));
    // OnCommand is called whatever the state of the command, so Paste itself has to see that the
    // clipboard holds no site.
    Frame().OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(view.ItemCount(), 2);
    // A clipboard change does not update the commands by itself, so the evaluation is asked for
    // here.
    Frame().UpdateSiteCommands();
    EXPECT_FALSE(Frame().CommandState().IsEnabled(ID_EDIT_PASTE));
}

TEST_F(SiteTransferTest, CutAsksFirstAlsoWithNothingSelectedThenCopiesAndRemoves) {
    StartWithSites({"a.example", "b.example"}, {});
    Show(CATEGORY_ALLOWED);  // b a
    // With nothing selected Cut still asks, unlike Delete, and even a Yes removes nothing and
    // leaves the clipboard without names.
    Answer(IDYES);
    Frame().OnCommand(ID_EDIT_CUT);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Are you syre want to delete this Site(s)");
    EXPECT_EQ(Boxes()[0].caption, "Confirn Site delete");
    EXPECT_EQ(View().ItemCount(), 2);
    EXPECT_FALSE(ClipboardOffers(kWindowHandleMime));

    SelectItems({1});
    Answer(IDNO);
    Frame().OnCommand(ID_EDIT_CUT);
    EXPECT_EQ(View().ItemCount(), 2);
    // No stops the whole command: the site is not copied either.
    EXPECT_FALSE(ClipboardOffers(kWindowHandleMime));

    Answer(IDYES);
    Frame().OnCommand(ID_EDIT_CUT);
    Settle();
    // The clipboard holds the name of row 1, the site that has just been removed from view and
    // document.
    EXPECT_EQ(ClipboardText(kNamesTextMime), "a.example");
    EXPECT_THAT(ViewNames(), ElementsAre("b.example"));
    EXPECT_THAT(DocumentNames(true), ElementsAre("b.example"));
    EXPECT_TRUE(Modified());
}

// --- links from browsers ------------------------------------------------------------------

struct BrowserCase {
    const char* name;
    // Builds fresh data for each drop from the address given.
    std::function<std::unique_ptr<QMimeData>(const std::string&)> link;
    Qt::DropActions allowed;
    // Expected both as the answer to the move and as the result of the drop.
    Qt::DropAction effect;
};
void PrintTo(const BrowserCase& c, std::ostream* os) { *os << c.name; }

class BrowserDropTest : public SiteTransferTest,
                        public ::testing::WithParamInterface<BrowserCase> {};

TEST_P(BrowserDropTest, ALinkDroppedOnTheViewAddsItsHostWithTheEditorOpen) {
    const BrowserCase& c = GetParam();
    StartWithSites({}, {"other.example"});
    SiteListView& view = Show(CATEGORY_BANNED);
    // The same link is dropped twice, so the second site gets the first free number. Unlike a
    // names text, a link is not skipped when its host is already listed.
    for (const char* expected : {"www.example.org", "www.example.org1"}) {
        // Scheme, path, query and fragment must all be gone from the name that is added.
        const auto data = c.link("https://www.example.org/news/today.html?x=1#top");
        const DragResult result = DragOnto(view.viewport(), QPoint(20, 20), *data, c.allowed);
        EXPECT_TRUE(result.entered);
        EXPECT_EQ(result.moved, c.effect);
        EXPECT_EQ(result.dropped, c.effect);
        const int item = view.FindSite(expected);
        ASSERT_GE(item, 0) << expected;
        // A dropped link opens the editor on its new site, whereas a pasted address does not.
        EXPECT_EQ(view.EditedItem(), item);
        // Esc closes the editor and keeps the name, so the next drop finds no open edit.
        QTest::keyClick(view.findChild<QLineEdit*>(), Qt::Key_Escape);
        Settle();
    }
    EXPECT_THAT(DocumentNames(false),
                ElementsAre("other.example", "www.example.org", "www.example.org1"));
    EXPECT_TRUE(Modified());
}

// Without Ctrl the view takes a move where the source allows one, otherwise a link. The last two
// cases also allow copying, yet the answer is LinkAction. The cases with a single kind of address
// type show that each format is read without help from a URI list.
INSTANTIATE_TEST_SUITE_P(
    Browsers, BrowserDropTest,
    ::testing::Values(BrowserCase{"Firefox", [](const std::string& u) { return FirefoxLink(u); },
                                  kEveryEffect, Qt::MoveAction},
                      BrowserCase{"Firefox_moz_url_only",
                                  [](const std::string& u) { return FirefoxLink(u, false); },
                                  kEveryEffect, Qt::MoveAction},
                      BrowserCase{"Chromium", [](const std::string& u) { return ChromiumLink(u); },
                                  Qt::CopyAction | Qt::LinkAction, Qt::LinkAction},
                      BrowserCase{"Netscape_url_only",
                                  [](const std::string& u) { return NetscapeLink(u); },
                                  Qt::CopyAction | Qt::LinkAction, Qt::LinkAction}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteTransferTest, DropsThatAreNoSiteAddNothing) {
    StartWithSites({}, {"other.example"});
    SiteListView& view = Show(CATEGORY_BANNED);
    // Text without an address: the view takes no part in the drag.
    QMimeData text;
    text.setText(QStringLiteral("http://text.example/"));
    // The text looks like an address, but the plain text type alone does not count, so the drag is
    // refused at the enter.
    EXPECT_FALSE(DragOnto(view.viewport(), QPoint(20, 20), text, kEveryEffect).entered);
    // A numeric host, and an address without a host.
    for (const char* url : {"http://10.0.0.1/index.html", "mailto:someone@example.org", "news"}) {
        const auto data = ChromiumLink(url);
        const DragResult result = DragOnto(view.viewport(), QPoint(20, 20), *data, kEveryEffect);
        // The enter is judged by the types offered, which are there. That the address gives no
        // usable host does not matter at this point.
        EXPECT_TRUE(result.entered) << url;
        EXPECT_FALSE(view.IsEditing()) << url;
    }
    // The source allows only copying, and Ctrl is not held: no drop.
    const auto copyOnly = ChromiumLink("http://copy.example/");
    // Copying is taken only with Ctrl, so no effect is left that both sides accept.
    EXPECT_EQ(DragOnto(view.viewport(), QPoint(20, 20), *copyOnly, Qt::CopyAction).moved,
              Qt::IgnoreAction);
    EXPECT_THAT(ViewNames(), ElementsAre("other.example"));
    EXPECT_THAT(DocumentNames(false), ElementsAre("other.example"));
    Settle();
    EXPECT_FALSE(Modified());
}

TEST_F(SiteTransferTest, ALinkOnTheTreeGoesToTheShownViewOrIntoTheOtherListOnce) {
    StartWithSites({"a.example"}, {"www.example.org"});
    Show(CATEGORY_ALLOWED);
    const auto link = FirefoxLink("http://www.example.org/page");
    // The node of the list not shown: into the document, unless it is there.
    DragResult result = DragOnto(TreeViewport(), NodePoint(CATEGORY_BANNED), *link, kEveryEffect);
    // The site is already in the Banned list, so nothing is added, yet the drop is still answered
    // as a move.
    EXPECT_EQ(result.dropped, Qt::MoveAction);
    Settle();
    EXPECT_THAT(DocumentNames(false), ElementsAre("www.example.org"));
    const auto other = FirefoxLink("https://news.example.org/");
    DragOnto(TreeViewport(), NodePoint(CATEGORY_BANNED), *other, kEveryEffect);
    Settle();
    // The new host is appended to the document only, since the Banned list has no view at the
    // moment.
    EXPECT_THAT(DocumentNames(false), ElementsAre("www.example.org", "news.example.org"));
    EXPECT_TRUE(Modified());
    EXPECT_EQ(Frame().ShownSiteListView()->IsAllowedList(), true) << "the shown list stays";
    EXPECT_THAT(ViewNames(), ElementsAre("a.example"));
    // The node of the shown list: into the view, numbered there, with the editor open.
    const auto again = ChromiumLink("http://a.example/x");
    result = DragOnto(TreeViewport(), NodePoint(CATEGORY_ALLOWED), *again, kEveryEffect,
                      Qt::ControlModifier);
    EXPECT_EQ(result.dropped, Qt::CopyAction);
    // On the node of the shown list a link is treated like a drop on the view: a.example exists,
    // so the site becomes a.example1. The node of the other list adds no numbered copy.
    EXPECT_THAT(ViewNames(), ElementsAre("a.example", "a.example1"));
    EXPECT_THAT(DocumentNames(true), ElementsAre("a.example", "a.example1"));
    EXPECT_TRUE(View().IsEditing());
    // Other nodes take nothing.
    for (int node : {CATEGORY_GENERAL, CATEGORY_SCHEDULE, CATEGORY_SITES}) {
        result = DragOnto(TreeViewport(), NodePoint(node), *link, kEveryEffect);
        // The tree takes the enter as a whole; whether a node accepts the drag is decided by the
        // move.
        EXPECT_TRUE(result.entered);
        EXPECT_EQ(result.moved, Qt::IgnoreAction) << node;
        // The drag ended with a leave event, and no highlight may remain after it.
        EXPECT_EQ(Frame().Tree()->DropHighlightNode(), nullptr);
    }
}

TEST_F(SiteTransferTest, TheNodeUnderADragShowsTheDropHighlightUntilTheDragLeaves) {
    StartWithSites({"a.example"}, {});
    Show(CATEGORY_ALLOWED);
    CategoryTree* tree = Frame().Tree();
    const auto link = FirefoxLink("http://www.example.org/");
    // The last argument leaves out the drop, so the drag stays over the Banned node and its
    // highlight can be looked at.
    DragResult result =
        DragOnto(TreeViewport(), NodePoint(CATEGORY_BANNED), *link, kEveryEffect, {}, false);
    EXPECT_EQ(result.moved, Qt::MoveAction);
    EXPECT_EQ(tree->DropHighlightNode(), tree->BannedNode());
    // Moving on to another node moves the highlight; leaving the tree removes it.
    QDragMoveEvent move(NodePoint(CATEGORY_GENERAL), kEveryEffect, link.get(), Qt::LeftButton, {});
    QApplication::sendEvent(TreeViewport(), &move);
    EXPECT_EQ(tree->DropHighlightNode(), nullptr);
    QDragMoveEvent back(NodePoint(CATEGORY_ALLOWED), kEveryEffect, link.get(), Qt::LeftButton, {});
    QApplication::sendEvent(TreeViewport(), &back);
    EXPECT_EQ(tree->DropHighlightNode(), tree->AllowedNode());
    // Leaving has to clear the highlight of a node that would have accepted the drop.
    QDragLeaveEvent leave;
    QApplication::sendEvent(TreeViewport(), &leave);
    EXPECT_EQ(tree->DropHighlightNode(), nullptr);
}

// --- drags out of a list --------------------------------------------------------------------

struct DragCase {
    const char* name;
    int target;  // a tree node, or 0 for the source view itself
    Qt::KeyboardModifiers keys;
    // What the target answers to the drop and what the source gets back as the outcome of its
    // drag.
    Qt::DropAction effect;
    std::vector<std::string> allowedAfter;  // document
    std::vector<std::string> bannedAfter;   // document
    std::vector<std::string> viewAfter;     // the Allowed view
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class DragTest : public SiteTransferTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragTest, TwoSitesDraggedOutOfTheAllowedList) {
    const DragCase& c = GetParam();
    StartWithSites({"c.example", "b.example", "a.example"}, {"x.example"});
    SiteListView& view = Show(CATEGORY_ALLOWED);  // a b c
    SelectItems({0, 2});
    const Qt::DropAction effect = DragSelected([&](const QMimeData& data, Qt::DropActions allowed) {
        // The source offers all three effects; which one results is up to the target and the keys.
        EXPECT_EQ(allowed, kEveryEffect);
        EXPECT_EQ(ReadNamesText(data), "a.example\r\nc.example");
        // A drag carries the address of its first site even when several are dragged, while Copy
        // writes an address for a single site only.
        EXPECT_EQ(ReadUrl(data), "http://a.example");
        // The identity in the data is how a target tells a drag of its own list from one that
        // comes from elsewhere.
        EXPECT_EQ(ReadSourceView(data), view.Identity());
        if (c.target == 0)
            return DragOnto(view.viewport(), QPoint(20, 20), data, allowed, c.keys).dropped;
        return DragOnto(TreeViewport(), NodePoint(c.target), data, allowed, c.keys).dropped;
    });
    EXPECT_EQ(effect, c.effect);
    EXPECT_EQ(DocumentNames(true), c.allowedAfter);
    EXPECT_EQ(DocumentNames(false), c.bannedAfter);
    // A drop on the other list's node must not switch the shown list.
    ASSERT_EQ(Frame().ShownSiteListView(), &view);
    EXPECT_EQ(ViewNames(), c.viewAfter);
    EXPECT_EQ(Frame().Tree()->DropHighlightNode(), nullptr);
    const bool changed = c.effect != Qt::IgnoreAction;
    // The modified flag goes with the effect and not with the contents: the Ctrl drag onto the
    // list's own node leaves both lists as they were, but answers CopyAction and counts as a
    // change.
    EXPECT_EQ(Modified(), changed);
    // The Banned list shows what its document holds.
    if (view.IsEditing()) {
        // A drop on the view leaves the editor open on the new site; it is closed before the other
        // list is shown.
        QTest::keyClick(view.findChild<QLineEdit*>(), Qt::Key_Escape);
        Settle();
    }
    Show(CATEGORY_BANNED);
    std::vector<std::string> banned = c.bannedAfter;
    // A freshly filled, unsorted view shows the document backwards, so x, a, c in the document
    // appears as c, a, x.
    std::reverse(banned.begin(), banned.end());
    EXPECT_EQ(ViewNames(), banned);
}

// The Allowed list in document order, for the cases that leave it unchanged. It has to match the
// names DragTest starts with.
const std::vector<std::string> kAllowed = {"c.example", "b.example", "a.example"};

// A move takes a and c out of Allowed and appends them to Banned in view order, after x. On a node
// the names text counts, and names already in the list are skipped, so Ctrl on the list's own node
// adds nothing. On the view the address counts, which names only the first site: two sites are
// dragged, but a.example1 is the single one added.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, DragTest,
    ::testing::Values(DragCase{"onto_the_other_node_moves",
                               CATEGORY_BANNED,
                               {},
                               Qt::MoveAction,
                               {"b.example"},
                               {"x.example", "a.example", "c.example"},
                               {"b.example"}},
                      DragCase{"onto_the_other_node_with_ctrl_copies",
                               CATEGORY_BANNED,
                               Qt::ControlModifier,
                               Qt::CopyAction,
                               kAllowed,
                               {"x.example", "a.example", "c.example"},
                               {"a.example", "b.example", "c.example"}},
                      DragCase{"onto_its_own_node_is_refused",
                               CATEGORY_ALLOWED,
                               {},
                               Qt::IgnoreAction,
                               kAllowed,
                               {"x.example"},
                               {"a.example", "b.example", "c.example"}},
                      DragCase{"onto_its_own_node_with_ctrl_adds_nothing",
                               CATEGORY_ALLOWED,
                               Qt::ControlModifier,
                               Qt::CopyAction,
                               kAllowed,
                               {"x.example"},
                               {"a.example", "b.example", "c.example"}},
                      DragCase{"onto_general_is_refused",
                               CATEGORY_GENERAL,
                               {},
                               Qt::IgnoreAction,
                               kAllowed,
                               {"x.example"},
                               {"a.example", "b.example", "c.example"}},
                      DragCase{"onto_general_with_ctrl_is_refused",
                               CATEGORY_GENERAL,
                               Qt::ControlModifier,
                               Qt::IgnoreAction,
                               kAllowed,
                               {"x.example"},
                               {"a.example", "b.example", "c.example"}},
                      DragCase{"onto_its_own_view_changes_nothing",
                               0,
                               {},
                               Qt::IgnoreAction,
                               kAllowed,
                               {"x.example"},
                               {"a.example", "b.example", "c.example"}},
                      DragCase{"onto_its_own_view_with_ctrl_adds_the_first_numbered",
                               0,
                               Qt::ControlModifier,
                               Qt::CopyAction,
                               {"c.example", "b.example", "a.example", "a.example1"},
                               {"x.example"},
                               {"a.example", "b.example", "c.example", "a.example1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteTransferTest, ADragOntoItsOwnViewWithCtrlOpensTheEditorOnTheNewSite) {
    StartWithSites({"a.example"}, {});
    SiteListView& view = Show(CATEGORY_ALLOWED);
    SelectItems({0});
    DragSelected([&](const QMimeData& data, Qt::DropActions allowed) {
        return DragOnto(view.viewport(), QPoint(20, 20), data, allowed, Qt::ControlModifier)
            .dropped;
    });
    // a.example is taken, so the copy is named a.example1, and the editor has to be on that row
    // and not on the dragged one.
    EXPECT_EQ(view.EditedItem(), view.FindSite("a.example1"));
}

TEST_F(SiteTransferTest, ADragFromAnotherQuilletCountsAsComingFromAnotherList) {
    StartWithSites({"a.example"}, {});
    SiteListView& view = Show(CATEGORY_ALLOWED);
    // The Allowed view of another Quillet process: same view number, another process.
    const SiteViewIdentity elsewhere{static_cast<std::int64_t>(::getpid()) + 1,
                                     view.Identity().view};
    // A.EXAMPLE differs from the site already listed only in letter case, which view and document
    // treat differently below.
    const auto sites = SiteDataObject::ForDrag("b.example\r\nA.EXAMPLE\r\nc.example", elsewhere);
    // Onto the node of the shown list without Ctrl: taken, into document and view.
    const DragResult result =
        DragOnto(TreeViewport(), NodePoint(CATEGORY_ALLOWED), *sites, kEveryEffect);
    // The list's own drag is refused on this node without Ctrl, so a move shows that the identity
    // was recognised as another one.
    EXPECT_EQ(result.moved, Qt::MoveAction);
    EXPECT_EQ(result.dropped, Qt::MoveAction);
    // The view takes A.EXAMPLE for the a.example it already shows and adds two rows, while the
    // document, where letter case counts, gets all three names.
    EXPECT_THAT(ViewNames(), ElementsAre("a.example", "b.example", "c.example"));
    EXPECT_THAT(DocumentNames(true),
                ElementsAre("a.example", "b.example", "A.EXAMPLE", "c.example"));
    // Onto this view: not its own drag, so its first site is added.
    EXPECT_EQ(DragOnto(view.viewport(), QPoint(20, 20), *sites, kEveryEffect).dropped,
              Qt::MoveAction);
    // The first dragged site is b.example, which the drop before has already added, so the view
    // numbers it.
    EXPECT_GE(view.FindSite("b.example1"), 0);
    Settle();
    EXPECT_TRUE(Modified());
}

}  // namespace
}  // namespace testsupport
