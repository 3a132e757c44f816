// The General and the Schedule page: loading, the control rules, saving with every value
// mapping, page switching, the tree's refusal to collapse, Tab, and scrolling.
#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTimeEdit>
#include <ostream>

#include "FrameFixture.h"
#include "config/ConfigDocument.h"
#include "config/PasswordHash.h"
#include "editor/CategoryTree.h"
#include "editor/EditorResources.h"

namespace testsupport {

using namespace editor;  // the code under test
namespace {

// Fixture for the two pages: starts the frame on a document with chosen values and offers short
// ways to the pages, their buttons and the document.
class PageTest : public FrameFixture {
protected:
    // Writes the path and value pairs to a file and registers it before the frame starts, so the
    // frame loads it as its document. An empty list gives the default document. General is shown
    // at start, so only another category has to be selected.
    EditorFrame& StartOn(const std::vector<std::pair<std::string, std::string>>& values,
                         int category = CATEGORY_GENERAL) {
        registered_ = WriteDocument("filter.xml", values);
        Register(registered_);
        EditorFrame& frame = StartFrame();
        if (category != CATEGORY_GENERAL) Select(category);
        return frame;
    }
    // Looks the page up on each call, since its window goes away when another category is shown.
    // References to a page or its controls must not be kept across Leave() or Select().
    platform::qt::TemplatePage& General() { return *Frame().General().Window(); }
    platform::qt::TemplatePage& Schedule() { return *Frame().Schedule().Window(); }
    static QAbstractButton* Button(platform::qt::TemplatePage& page, int id) {
        return page.ControlAs<QAbstractButton>(id);
    }
    // Clicks near the left edge, where the box or circle is drawn, because the middle of a wide
    // button can lie outside the part that reacts. The ASSERT leaves only this helper, not the
    // calling test.
    static void Click(platform::qt::TemplatePage& page, int id) {
        QAbstractButton* button = Button(page, id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    }
    // Leaves the page (selecting "sites"), which writes it into the document.
    void Leave() { Select(CATEGORY_SITES); }
    config::ConfigDocument& Doc() { return Frame().Document(); }
    // Path of the file behind the document, for tests that read back what a save wrote.
    std::string registered_;
};

// --- General page ---------------------------------------------------------------------------

TEST_F(PageTest, TheDefaultDocumentShowsVisualModeTheThreeBoxesAndNoPassword) {
    // No values are given, so this pins what the frame makes of a default document.
    StartOn({});
    platform::qt::TemplatePage& page = General();
    EXPECT_TRUE(page.IsChecked(IDC_VISUAL_MODE));
    EXPECT_FALSE(page.IsChecked(IDC_ONLY_ALLOWED));
    for (int id : {IDC_DISABLE_BANNERS, IDC_DISABLE_POPUPS, IDC_DISABLE_BANNED}) {
        EXPECT_TRUE(page.IsChecked(id)) << id;
    }
    EXPECT_FALSE(page.IsChecked(IDC_PASSWORD_ENABLE));
    auto* password = page.ControlAs<QLineEdit>(IDC_PASSWORD);
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_FALSE(password->isEnabled());
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Button(page, IDC_VISUAL_MODE)->text(), QStringLiteral("Visual Mode"));
    EXPECT_EQ(Button(page, IDC_DISABLE_BANNED)->text(), QStringLiteral("Disable Baned Sites"));
    // Visiting the page marks nothing.
    Leave();
    // Leaving writes the page into the document; writing unchanged values must not count as a
    // modification.
    EXPECT_EQ(Doc().Modified(), 0);
}

// A stored mode as raw text, the buttons it must check, and the number the document must hold
// after the page was left.
struct ModeCase {
    const char* name;
    const char* stored;
    bool visual;
    bool onlyAllowed;
    std::int32_t afterLeaving;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class GeneralModeTest : public PageTest, public ::testing::WithParamInterface<ModeCase> {};

// Follows the mode through the whole round trip: file to buttons, buttons to document on leaving,
// document to file on saving.
TEST_P(GeneralModeTest, TheStoredModeSelectsItsButtonAndLeavingWritesTheShownOne) {
    const ModeCase& c = GetParam();
    StartOn({{"Palisar/general/mode", c.stored}});
    EXPECT_EQ(General().IsChecked(IDC_VISUAL_MODE), c.visual);
    EXPECT_EQ(General().IsChecked(IDC_ONLY_ALLOWED), c.onlyAllowed);
    Leave();
    EXPECT_EQ(Doc().GetInt("Palisar/general/mode"), c.afterLeaving);
    // And a save keeps it.
    Frame().OnCommand(ID_FILE_SAVE);
    Settle();
    // Reads the saved file, whereas the check before it looked at the document in memory.
    EXPECT_EQ(IntIn(registered_, "Palisar/general/mode"), c.afterLeaving);
}

// Modes 0 and 1 have a button each. Mode 2 checks neither and must survive, so leaving with no
// button checked keeps the stored value. Anything else falls back: "7" shows Visual Mode, and
// leaving then writes 0.
INSTANTIATE_TEST_SUITE_P(
    Modes, GeneralModeTest,
    ::testing::Values(ModeCase{"Visual", "0", true, false, 0},
                      ModeCase{"OnlyAllowed", "1", false, true, 1},
                      ModeCase{"TwoShowsNoneAndSurvives", "2", false, false, 2},
                      ModeCase{"SevenShowsVisual", "7", true, false, 0},
                      ModeCase{"MinusOneShowsVisual", "-1", true, false, 0},
                      ModeCase{"NotANumber", "abc", true, false, 0}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(PageTest, ModeButtonsSwitchDisableBanedSitesAndAClickMarksTheDocumentAfterwards) {
    StartOn({});
    platform::qt::TemplatePage& page = General();
    Click(page, IDC_ONLY_ALLOWED);
    // Posted: the mark arrives once the click has been handled.
    EXPECT_EQ(Doc().Modified(), 0);
    // Handles the posted mark. Without it Modified() would still be 0 in the next check.
    Settle();
    EXPECT_EQ(Doc().Modified(), 1);
    EXPECT_TRUE(page.IsChecked(IDC_ONLY_ALLOWED));
    EXPECT_FALSE(page.IsChecked(IDC_VISUAL_MODE));
    EXPECT_FALSE(page.Control(IDC_DISABLE_BANNED)->isEnabled());
    Click(page, IDC_VISUAL_MODE);
    // Checked without Settle(): unlike the mark, the enabling of the box follows within the click
    // itself.
    EXPECT_TRUE(page.Control(IDC_DISABLE_BANNED)->isEnabled());
    EXPECT_TRUE(Frame().CommandState().IsEnabled(ID_FILE_SAVE));
}

// Visual Mode is already checked in the default document, so this click changes no state. The mark
// therefore has to come from the click and not from a change of the checked state.
TEST_F(PageTest, ClickingTheSelectedRadioButtonAgainStillMarksTheDocument) {
    StartOn({});
    Click(General(), IDC_VISUAL_MODE);
    Settle();
    EXPECT_EQ(Doc().Modified(), 1);
}

// The rule that greys the box must also be applied when the page is loaded, not only after a click
// on a mode button.
TEST_F(PageTest, OnlyAllowedSitesLoadsWithDisableBanedSitesDisabled) {
    StartOn({{"Palisar/general/mode", "1"}});
    EXPECT_FALSE(General().Control(IDC_DISABLE_BANNED)->isEnabled());
}

// First leaves the page untouched, then comes back and types. "old-plain" is no hash, so finding
// it unchanged after the first visit shows that the page neither rewrites nor hashes a password
// nobody typed.
TEST_F(PageTest, ThePasswordIsStoredHashedOnlyWhenTypedWithEnableChecked) {
    StartOn(
        {{"Palisar/general/password/text", "old-plain"}, {"Palisar/general/password/enable", "1"}});
    platform::qt::TemplatePage& page = General();
    auto* password = page.ControlAs<QLineEdit>(IDC_PASSWORD);
    EXPECT_TRUE(page.IsChecked(IDC_PASSWORD_ENABLE));
    EXPECT_TRUE(password->isEnabled());
    EXPECT_TRUE(password->text().isEmpty()) << "the stored form is never shown";
    // Leaving without typing keeps the stored password.
    Leave();
    std::string stored;
    ASSERT_TRUE(Doc().GetText("Palisar/general/password/text", stored));
    EXPECT_EQ(stored, "old-plain");
    EXPECT_EQ(Doc().Modified(), 0);

    Select(CATEGORY_GENERAL);
    // Fetched again, because the page was left in between and the earlier pointer belongs to its
    // old window.
    password = General().ControlAs<QLineEdit>(IDC_PASSWORD);
    password->setFocus();
    QTest::keyClicks(password, QStringLiteral("s3cret"));
    Settle();
    EXPECT_EQ(Doc().Modified(), 1) << "typing marks the document";
    Leave();
    ASSERT_TRUE(Doc().GetText("Palisar/general/password/text", stored));
    // The stored text is tested through the hash functions rather than against a fixed string, and
    // it must not contain the typed password in clear.
    EXPECT_TRUE(config::IsPasswordHash(stored)) << stored;
    EXPECT_TRUE(config::CheckPassword("s3cret", stored));
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
}

// Text alone is not enough to replace the password: Enable must be checked on leaving too. Here
// "typed" stays in the greyed box, the stored password stays as it was, and just the switch is
// written as off.
TEST_F(PageTest, UncheckingEnableDisablesTheBoxKeepsItsTextAndKeepsTheStoredPassword) {
    StartOn(
        {{"Palisar/general/password/text", "old-plain"}, {"Palisar/general/password/enable", "1"}});
    auto* password = General().ControlAs<QLineEdit>(IDC_PASSWORD);
    QTest::keyClicks(password, QStringLiteral("typed"));
    Click(General(), IDC_PASSWORD_ENABLE);
    EXPECT_FALSE(password->isEnabled());
    EXPECT_EQ(password->text(), QStringLiteral("typed"));
    Leave();
    std::string stored;
    ASSERT_TRUE(Doc().GetText("Palisar/general/password/text", stored));
    EXPECT_EQ(stored, "old-plain");
    EXPECT_FALSE(Doc().GetBool("Palisar/general/password/enable"));
}

TEST_F(PageTest, EnableWithAnEmptyBoxWritesTheSwitchAndKeepsThePassword) {
    StartOn({});
    Click(General(), IDC_PASSWORD_ENABLE);
    EXPECT_TRUE(General().Control(IDC_PASSWORD)->isEnabled());
    Leave();
    EXPECT_TRUE(Doc().GetBool("Palisar/general/password/enable"));
    // Starts with a value the document does not hold, so the empty result shows that GetText()
    // really filled it in.
    std::string stored = "untouched";
    ASSERT_TRUE(Doc().GetText("Palisar/general/password/text", stored));
    EXPECT_EQ(stored, "");
}

// The password is cut to 259 characters before it is hashed. The second check matters as much as
// the first: the full 300 characters must not match, which shows that CheckPassword() does not cut
// its input in the same way.
TEST_F(PageTest, APasswordOfThreeHundredCharactersIsStoredAsItsFirst259) {
    StartOn({{"Palisar/general/password/enable", "1"}});
    const QString long300(300, QChar('k'));
    General().ControlAs<QLineEdit>(IDC_PASSWORD)->setText(long300);
    Leave();
    std::string stored;
    ASSERT_TRUE(Doc().GetText("Palisar/general/password/text", stored));
    EXPECT_TRUE(config::CheckPassword(std::string(259, 'k'), stored));
    EXPECT_FALSE(config::CheckPassword(std::string(300, 'k'), stored));
}

// One box is changed and another left alone, so the test sees both that the edit is written and
// that its neighbour keeps its value. Leaving for Schedule has to write the page just as leaving
// for the sites node does.
TEST_F(PageTest, LeavingTheGeneralPageWritesItsBoxesAndMarksOnlyAfterAnEdit) {
    StartOn({});
    Click(General(), IDC_DISABLE_BANNERS);
    Select(CATEGORY_SCHEDULE);
    EXPECT_FALSE(Doc().GetBool("Palisar/general/banners"));
    EXPECT_TRUE(Doc().GetBool("Palisar/general/popup"));
    EXPECT_EQ(Doc().Modified(), 1);
    // Coming back shows the values stored on leaving.
    Select(CATEGORY_GENERAL);
    EXPECT_FALSE(General().IsChecked(IDC_DISABLE_BANNERS));
}

// --- Schedule page --------------------------------------------------------------------------

TEST_F(PageTest, ScheduleShowsModesIntervalsAndWhichPickersAreEnabled) {
    // The two groups get different modes: 1 is the interval, which enables the pickers, and 2 is
    // disabled always, which greys them. The interval runs from 22:15 to 6:45, past midnight, and
    // must be kept in that order.
    StartOn({{"Palisar/schedule/ie/mode", "1"},
             {"Palisar/schedule/ie/interval/from/Hour", "22"},
             {"Palisar/schedule/ie/interval/from/Min", "15"},
             {"Palisar/schedule/ie/interval/to/Hour", "6"},
             {"Palisar/schedule/ie/interval/to/Min", "45"},
             {"Palisar/schedule/self/mode", "2"}},
            CATEGORY_SCHEDULE);
    platform::qt::TemplatePage& page = Schedule();
    EXPECT_TRUE(page.IsChecked(IDC_IE_DISABLE_INTERVAL));
    EXPECT_FALSE(page.IsChecked(IDC_IE_ENABLE_ALWAYS));
    EXPECT_TRUE(page.IsChecked(IDC_SELF_DISABLE_ALWAYS));
    EXPECT_FALSE(page.IsChecked(IDC_SELF_ENABLE_ALWAYS)) << "the groups are independent";
    EXPECT_EQ(page.Time(IDC_IE_FROM), QTime(22, 15));
    EXPECT_EQ(page.Time(IDC_IE_TO), QTime(6, 45));
    EXPECT_TRUE(page.Control(IDC_IE_FROM)->isEnabled());
    EXPECT_TRUE(page.Control(IDC_IE_TO)->isEnabled());
    EXPECT_FALSE(page.Control(IDC_SELF_FROM)->isEnabled());
    EXPECT_FALSE(page.Control(IDC_SELF_TO)->isEnabled());
    auto* picker = page.ControlAs<QTimeEdit>(IDC_IE_FROM);
    EXPECT_EQ(picker->displayFormat(), QStringLiteral("HH:mm"));
    EXPECT_EQ(picker->text(), QStringLiteral("22:15"));
    EXPECT_FALSE(picker->calendarPopup());
    EXPECT_TRUE(picker->alignment() & Qt::AlignRight);
    // Stored zeros show as midnight, so leaving writes back what the document held.
    EXPECT_EQ(page.Time(IDC_SELF_FROM), QTime(0, 0));
    Leave();
    // The visit must be neutral: nothing is marked, and the values read back below equal the
    // stored ones, including the zeros of the group without an interval.
    EXPECT_EQ(Doc().Modified(), 0);
    EXPECT_EQ(Doc().GetInt("Palisar/schedule/ie/interval/from/Hour"), 22);
    EXPECT_EQ(Doc().GetInt("Palisar/schedule/ie/interval/to/Min"), 45);
    EXPECT_EQ(Doc().GetInt("Palisar/schedule/self/interval/from/Hour"), 0);
    EXPECT_EQ(Doc().GetInt("Palisar/schedule/self/mode"), 2);
}

// Modes 5 and -3 lie outside 0 to 2, so both groups show Enable Always and leaving writes 0. Hour
// 25 with minute 61 is no valid time; the picker shows 00:00, and the hour is written back as 0.
TEST_F(PageTest, AnOutOfRangeScheduleModeShowsEnableAlwaysAndIsWrittenAsZero) {
    StartOn({{"Palisar/schedule/ie/mode", "5"},
             {"Palisar/schedule/self/mode", "-3"},
             {"Palisar/schedule/ie/interval/from/Hour", "25"},
             {"Palisar/schedule/ie/interval/from/Min", "61"}},
            CATEGORY_SCHEDULE);
    EXPECT_TRUE(Schedule().IsChecked(IDC_IE_ENABLE_ALWAYS));
    EXPECT_TRUE(Schedule().IsChecked(IDC_SELF_ENABLE_ALWAYS));
    EXPECT_EQ(Schedule().Time(IDC_IE_FROM), QTime(0, 0));
    Leave();
    EXPECT_EQ(Doc().GetInt("Palisar/schedule/ie/mode"), 0);
    EXPECT_EQ(Doc().GetInt("Palisar/schedule/self/mode"), 0);
    EXPECT_EQ(Doc().GetInt("Palisar/schedule/ie/interval/from/Hour"), 0);
}

// Walks one group from interval to always while watching the other. Only the hour 9 is stored, so
// the picker shows 9:00, and it must still do so after being greyed.
TEST_F(PageTest, EachGroupEnablesOnlyItsOwnPickersAndTheirValuesStay) {
    StartOn({{"Palisar/schedule/ie/interval/to/Hour", "9"}}, CATEGORY_SCHEDULE);
    platform::qt::TemplatePage& page = Schedule();
    Click(page, IDC_IE_DISABLE_INTERVAL);
    EXPECT_TRUE(page.Control(IDC_IE_FROM)->isEnabled());
    EXPECT_TRUE(page.Control(IDC_IE_TO)->isEnabled());
    EXPECT_FALSE(page.Control(IDC_SELF_FROM)->isEnabled());
    EXPECT_TRUE(page.IsChecked(IDC_SELF_ENABLE_ALWAYS));
    Click(page, IDC_IE_DISABLE_ALWAYS);
    EXPECT_FALSE(page.Control(IDC_IE_FROM)->isEnabled());
    EXPECT_EQ(page.Time(IDC_IE_TO), QTime(9, 0));
    Click(page, IDC_SELF_DISABLE_INTERVAL);
    EXPECT_TRUE(page.Control(IDC_SELF_TO)->isEnabled());
    EXPECT_FALSE(page.Control(IDC_IE_TO)->isEnabled());
    Settle();
    // Still 1 after three clicks: the mark is a state, not a count of edits.
    EXPECT_EQ(Doc().Modified(), 1);
}

// Mode 1 is stored so that the pickers are enabled and can take the focus.
TEST_F(PageTest, ChangingAPickerByItsSpinnerOrByTypingMarksTheDocumentAndIsWritten) {
    StartOn({{"Palisar/schedule/self/mode", "1"},
             {"Palisar/schedule/self/interval/to/Hour", "7"},
             {"Palisar/schedule/self/interval/to/Min", "30"}},
            CATEGORY_SCHEDULE);
    auto* picker = Schedule().ControlAs<QTimeEdit>(IDC_SELF_TO);
    picker->setFocus();
    // Up steps the selected section, so choosing the hour turns 7:30 into 8:30 and leaves the
    // minutes alone.
    picker->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClick(picker, Qt::Key_Up);
    Settle();
    EXPECT_EQ(Doc().Modified(), 1);
    EXPECT_EQ(picker->time(), QTime(8, 30));
    Leave();
    EXPECT_EQ(Doc().GetInt("Palisar/schedule/self/interval/to/Hour"), 8);
    EXPECT_EQ(Doc().GetInt("Palisar/schedule/self/interval/to/Min"), 30);
    EXPECT_EQ(Doc().GetInt("Palisar/schedule/self/mode"), 1);
}

// --- tree, switching, Tab, scrolling -------------------------------------------------------------

TEST_F(PageTest, SitesNodeRefusesEveryCollapse) {
    StartOn({});
    CategoryTree* tree = Frame().Tree();
    QTreeWidgetItem* sites = tree->SitesNode();
    tree->setCurrentItem(sites);
    tree->setFocus();
    const QRect rect = tree->visualItemRect(sites);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_TRUE(sites->isExpanded()) << "double click";
    // Minus and Left are the tree view's own collapse keys. Asterisk expands a whole branch and
    // must leave the node open as well.
    for (Qt::Key key : {Qt::Key_Minus, Qt::Key_Left, Qt::Key_Asterisk}) {
        QTest::keyClick(tree, key);
        EXPECT_TRUE(sites->isExpanded()) << key;
    }
    tree->collapseItem(sites);
    EXPECT_TRUE(sites->isExpanded()) << "asked by the program";
    // The rule on its own, without a tree: true is refused and false is allowed, so an open node
    // stays open while opening one remains possible.
    EXPECT_FALSE(CategoryTree::AllowExpansionChange(true));
    EXPECT_TRUE(CategoryTree::AllowExpansionChange(false));
}

// Goes through the three site nodes. The sites node has no window in the right pane, and each list
// node shows its own view; in both cases the General page's window must be gone.
TEST_F(PageTest, SitesShowsAnEmptyPaneWithTheSiteCommandsDisabledAndTheListsShowTheirViews) {
    StartOn({});
    const std::vector<int> siteCommands = {ID_SITE_NEW,     ID_SITE_MODIFY, ID_SITE_DELETE,
                                           ID_EDIT_CUT,     ID_EDIT_COPY,   ID_EDIT_PASTE,
                                           ID_SITE_OPEN,    ID_SITE_CHECK,  ID_EDIT_SELECT_ALL,
                                           ID_SITES_EXPORT, ID_SITES_IMPORT};
    Select(CATEGORY_SITES);
    EXPECT_EQ(Frame().RightPaneWindow(), nullptr);
    EXPECT_FALSE(Frame().General().HasWindow());
    for (int id : siteCommands) EXPECT_FALSE(Frame().CommandState().IsEnabled(id)) << id;
    // The default document's lists are empty: a list shows, with New, Export and Import.
    for (int category : {CATEGORY_ALLOWED, CATEGORY_BANNED}) {
        Select(category);
        ASSERT_NE(Frame().ShownSiteList(), nullptr) << category;
        EXPECT_EQ(Frame().RightPaneWindow(), Frame().ShownSiteList()->Widget());
        EXPECT_EQ(Frame().ShownSiteList()->IsAllowedList(), category == CATEGORY_ALLOWED);
        EXPECT_FALSE(Frame().General().HasWindow());
        for (int id : siteCommands) {
            // With an empty list just the commands that need neither items nor a selection are
            // enabled.
            const bool enabled =
                id == ID_SITE_NEW || id == ID_SITES_EXPORT || id == ID_SITES_IMPORT;
            EXPECT_EQ(Frame().CommandState().IsEnabled(id), enabled) << category << " " << id;
        }
    }
}

TEST_F(PageTest, TabGoesFromTheTreeThroughThePageAndBack) {
    // The password box is part of the expected order, and Tab skips disabled controls, so Enable
    // has to be stored as on.
    StartOn({{"Palisar/general/password/enable", "1"}});
    CategoryTree* tree = Frame().Tree();
    tree->setFocus();
    ASSERT_TRUE(tree->hasFocus());
    // The mode radio buttons are not among the stops: the first Tab from the tree lands on the
    // third box of the page, and one Tab past the last stop returns to the tree.
    const std::vector<int> order = {IDC_DISABLE_BANNED, IDC_DISABLE_BANNERS, IDC_DISABLE_POPUPS,
                                    IDC_PASSWORD, IDC_PASSWORD_ENABLE};
    for (int id : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), General().Control(id)) << id;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tree);
}

TEST_F(PageTest, APaneSmallerThanThePageScrollsByTheTenthAndTheHundredth) {
    EditorFrame& frame = StartOn({});
    platform::qt::ScrollView* view = frame.General().View();
    const QSize page = view->ScrollableSize();
    EXPECT_EQ(page, General().size());
    // Make the right pane smaller than the page.
    frame.resize(frame.Tree()->width() + page.width() / 2, 300);
    Settle();
    QScrollBar* bar = view->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The steps follow the page's width: a page 500 pixels wide would give a line step of 5 and a
    // page step of 50. The lower limit of 1 keeps a very narrow page scrollable.
    EXPECT_EQ(bar->singleStep(), std::max(1, page.width() / 100));
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(view->Offset().x(), std::max(1, page.width() / 10));
    // Moves to the far end, so that the later check for offset 0 can pass only if growing the
    // frame really pulls the page back.
    bar->setValue(bar->maximum());
    // Growing so that everything fits brings the offset back to 0.
    frame.resize(frame.Tree()->width() + page.width() + 200, 600);
    Settle();
    EXPECT_EQ(view->Offset().x(), 0);
}

}  // namespace
}  // namespace testsupport
