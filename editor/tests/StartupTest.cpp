// The program's start as a user meets it: which document opens, the title, the Save
// state, the General page, the tree, the splitter, the menus and the toolbar; and the
// program's exit statuses.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidgetItem>
#include <ostream>

#include "FrameFixture.h"
#include "config/DefaultDocument.h"
#include "editor/CategoryTree.h"
#include "editor/CommandTable.h"
#include "editor/EditorResources.h"
#include "editor/EditorStatusBar.h"
#include "editor/Quillet.h"
#include "platform/qt/IconRegistry.h"

namespace testsupport {

using namespace editor;  // the code under test
namespace {

// Starts the real editor frame through the shared fixture and compares what it shows with fixed
// expectations. The document cases run one test body per StartCase row: the row's file is
// registered first, because the registered path decides what the start opens, and the frame is
// then inspected. The layout tests start a frame with nothing registered and read its tree, menus,
// toolbar and status bar. The program tests call RunQuillet instead, which returns when the
// program ends, so the timer or the message box answer they depend on must be set up before that
// call.
struct StartCase {
    const char* name;
    // What the registry names, made in the test's folder; nullptr: no value at all.
    const char* file;
    // A std::string, as the binary row holds a NUL byte that would cut a C string short. Not used
    // when file is nullptr or "missing.xml".
    std::string content;
    const char* title;
    // Also the expected modified flag: the untitled rows are modified from the start, the row that
    // loads its file is not.
    bool saveEnabled;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name for a failure
// instead of the raw bytes of the struct.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

std::string Big() {
    // A document far past the engine's size bound: refused, never loaded.
    std::string text = "<Palisar>";
    // 65 MiB of blanks are 68,157,440 bytes, and the two tags add 19. Blanks between the tags keep
    // the text well-formed.
    text.append(std::size_t{65} * 1024 * 1024, ' ');
    text += "</Palisar>";
    return text;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second Test base
// beside the one FrameFixture already has.
class StartTest : public FrameFixture, public ::testing::WithParamInterface<StartCase> {};

// One body serves the rows that keep their file and those that fall back to the untitled document;
// the row's title and Save state tell which outcome is expected.
TEST_P(StartTest, OpensTheRightDocumentWithItsTitleSaveStateAndGeneralPage) {
    const StartCase& c = GetParam();
    if (c.file) {
        // The name is compared as a std::string, since == on two char pointers compares addresses.
        // For "missing.xml" the path is registered but no file is written.
        const std::string path =
            std::string(c.file) == "missing.xml" ? File(c.file) : WriteFile(c.file, c.content);
        // Has to precede StartFrame, or the frame would start as if no document were registered.
        Register(path);
    }
    EditorFrame& frame = StartFrame();
    EXPECT_EQ(frame.windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(frame.CommandState().IsEnabled(ID_FILE_SAVE), c.saveEnabled);
    // The command state and the toolbar button are checked separately: the state could be right
    // while the button still shows an old one.
    EXPECT_EQ(frame.ToolbarAction(ID_FILE_SAVE)->isEnabled(), c.saveEnabled);
    EXPECT_EQ(frame.Document().Modified(), c.saveEnabled ? 1 : 0);
    // The tree took the focus and selected its first node: the General page shows.
    EXPECT_EQ(frame.ShownCategory(), CATEGORY_GENERAL);
    // An ASSERT, because the next line dereferences this pointer.
    ASSERT_NE(frame.General().Window(), nullptr);
    EXPECT_TRUE(frame.General().Window()->isVisible());
    EXPECT_EQ(frame.RightPaneWindow(), frame.General().View());
    // The site commands are disabled with no site list shown.
    for (int id : {ID_SITE_NEW, ID_SITE_DELETE, ID_EDIT_PASTE, ID_SITES_EXPORT, ID_SITE_CHECK}) {
        EXPECT_FALSE(frame.CommandState().IsEnabled(id)) << id;
    }
    // Holds for the refused files too: a broken, binary or oversized document leads to the
    // untitled one without a word to the user.
    EXPECT_TRUE(Boxes().empty()) << "a start never shows a message";
}

// The valid row writes this text to disk and registers it. Loaded that way it carries the file's
// name and counts as unmodified, unlike the untitled rows.
const std::string kDefault(config::DefaultDocumentText());

// Six rows end in the untitled document with Save enabled, and the last keeps its file. The binary
// content is built with an explicit length of 5, since its first byte is NUL and a plain literal
// would give an empty string.
INSTANTIATE_TEST_SUITE_P(
    Documents, StartTest,
    ::testing::Values(
        StartCase{"no registered document", nullptr, "", "Untitled - Palisar config", true},
        StartCase{"registered file missing", "missing.xml", "", "Untitled - Palisar config", true},
        StartCase{"not well-formed", "broken.xml", "<Palisar><general>",
                  "Untitled - Palisar config", true},
        StartCase{"lacking a required element", "partial.xml",
                  "<Palisar><general><mode>0</mode></general></Palisar>",
                  "Untitled - Palisar config", true},
        StartCase{"binary", "binary.xml", std::string("\x00\xff\xfe<\x01", 5),
                  "Untitled - Palisar config", true},
        StartCase{"very large", "large.xml", Big(), "Untitled - Palisar config", true},
        StartCase{"a valid registered document", "filter.xml", kDefault,
                  "filter.xml - Palisar config", false}),
    [](const ::testing::TestParamInfo<StartCase>& info) {
        // GoogleTest accepts letters, digits and underscores in a parameter name, so "not
        // well-formed" becomes "not_well_formed". Two rows must still differ after this
        // replacement.
        std::string name = info.param.name;
        for (char& ch : name) {
            // The cast matters where char is signed: isalnum is undefined for negative values
            // other than EOF.
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

class FrameLayoutTest : public FrameFixture {};

TEST_F(FrameLayoutTest, TheTreeHoldsTheFiveCategoriesWithTheirImagesAndStaysExpanded) {
    EditorFrame& frame = StartFrame();
    CategoryTree* tree = frame.Tree();
    // Three nodes at the top, general, schedule and sites; Allowed and Banned are children of
    // sites, which makes five.
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    const struct {
        QTreeWidgetItem* node;
        const char* label;
        int category;
        int icon;
    } nodes[] = {
        {tree->GeneralNode(), "general", CATEGORY_GENERAL, IDI_SETTINGS_FOLDER},
        {tree->ScheduleNode(), "schedule", CATEGORY_SCHEDULE, IDI_SCHEDULE},
        {tree->SitesNode(), "sites", CATEGORY_SITES, IDI_INTERNET},
        {tree->AllowedNode(), "Allowed", CATEGORY_ALLOWED, IDI_WEB_PAGE},
        {tree->BannedNode(), "Banned", CATEGORY_BANNED, IDI_BANNED_PAGE},
    };
    for (const auto& n : nodes) {
        ASSERT_NE(n.node, nullptr) << n.label;
        EXPECT_EQ(n.node->text(0), QString::fromUtf8(n.label));
        EXPECT_EQ(CategoryTree::CategoryOf(n.node), n.category);
        // Checked before the keys are compared, as two null icons have the same cache key and
        // would pass for a match.
        EXPECT_FALSE(n.node->icon(0).isNull()) << n.label;
        // QIcon has no equality operator. Copies of one icon share their cache key, so equal keys
        // show that the node uses the registry's own icon.
        EXPECT_EQ(n.node->icon(0).cacheKey(), platform::qt::IconFor(n.icon).cacheKey()) << n.label;
    }
    EXPECT_EQ(tree->AllowedNode()->parent(), tree->SitesNode());
    EXPECT_EQ(tree->BannedNode()->parent(), tree->SitesNode());
    EXPECT_TRUE(tree->SitesNode()->isExpanded());
    // Without root decoration the top-level nodes get no expand arrow, so sites offers none to
    // fold it with.
    EXPECT_FALSE(tree->rootIsDecorated());
}

TEST_F(FrameLayoutTest, TheTreeStartsAtAQuarterOfTheWidthAndKeepsItsPixelsOnResize) {
    EditorFrame& frame = StartFrame();
    const int quarter = frame.width() / 4;
    const int treeWidth = frame.Tree()->width();
    // Two pixels of play either way: for a frame 800 wide the tree may be 198 to 202.
    EXPECT_NEAR(treeWidth, quarter, 2) << "frame width " << frame.width();
    // Wider by 240, then narrower by 400. A splitter that shared the change in proportion would
    // give the tree about 60 pixels more here and 100 fewer below.
    frame.resize(frame.width() + 240, frame.height() + 50);
    Settle();
    EXPECT_EQ(frame.Tree()->width(), treeWidth);
    frame.resize(frame.width() - 400, frame.height());
    Settle();
    EXPECT_EQ(frame.Tree()->width(), treeWidth);
}

TEST_F(FrameLayoutTest, MenusHoldTheCommandsWithTheirTextsMnemonicsShortcutsAndImages) {
    EditorFrame& frame = StartFrame();
    const QList<QAction*> bar = frame.menuBar()->actions();
    ASSERT_EQ(bar.size(), 4);
    const char* titles[] = {"&File", "&Edit", "&View", "&Help"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar[i]->text(), QString::fromUtf8(titles[i]));
        QMenu* menu = bar[i]->menu();
        ASSERT_NE(menu, nullptr);
        const std::vector<int>& expected = MainMenu()[i].items;
        const QList<QAction*> items = menu->actions();
        // Stops the test on a different length, so that items[k] below stays within the list.
        ASSERT_EQ(items.size(), static_cast<qsizetype>(expected.size())) << titles[i];
        for (std::size_t k = 0; k < expected.size(); ++k) {
            // A 0 in the command table stands for a separator.
            if (expected[k] == 0) {
                EXPECT_TRUE(items[k]->isSeparator());
            } else {
                EXPECT_EQ(CommandOf(items[k]), expected[k]);
            }
        }
    }
    // The text includes the mnemonic's ampersand, and an empty shortcut means that the command
    // must have none.
    struct Item {
        int id;
        const char* text;
        const char* shortcut;
    };
    const Item items[] = {
        {ID_FILE_NEW, "&New", "Ctrl+N"},
        {ID_FILE_OPEN, "&Open...", "Ctrl+O"},
        {ID_FILE_SAVE, "&Save", "Ctrl+S"},
        {ID_FILE_SAVE_AS, "Save &As...", ""},
        {ID_SITES_EXPORT, "Export Sites", ""},
        {ID_WORK_OFFLINE, "Work Offline", ""},
        {ID_APP_EXIT, "E&xit", ""},
        {ID_SITE_NEW, "New", "Ins"},
        {ID_SITE_DELETE, "Delete", ""},
        {ID_EDIT_CUT, "Cu&t", "Ctrl+X"},
        {ID_EDIT_COPY, "&Copy", "Ctrl+C"},
        {ID_EDIT_PASTE, "&Paste", "Ctrl+V"},
        {ID_SITE_CHECK, "Check Hyperlink", ""},
        {ID_EDIT_SELECT_ALL, "Select All", "Ctrl+A"},
        {ID_VIEW_TOOLBAR, "&Toolbar", ""},
        {ID_VIEW_STATUS_BAR, "&Status Bar", ""},
        {ID_HELP_TIP, "Ti&p of the Day...", ""},
        {ID_APP_ABOUT, "&About Palisar...", ""},
    };
    for (const Item& item : items) {
        QAction* action = frame.MenuAction(item.id);
        ASSERT_NE(action, nullptr) << item.text;
        EXPECT_EQ(action->text(), QString::fromUtf8(item.text));
        // PortableText gives "Ctrl+N" whatever the platform or language, where the native form may
        // differ. An empty sequence gives an empty string.
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText),
                  QString::fromUtf8(item.shortcut))
            << item.text;
    }
    // Menu items show the toolbar image of the same command, and only those.
    EXPECT_FALSE(frame.MenuAction(ID_FILE_SAVE)->icon().isNull());
    EXPECT_FALSE(frame.MenuAction(ID_APP_ABOUT)->icon().isNull());
    EXPECT_TRUE(frame.MenuAction(ID_FILE_SAVE_AS)->icon().isNull());
    // Check marks for the toggles, shown as the menu opens.
    QMenu* view = bar[2]->menu();
    // Emitting the signal runs what is connected to the menu's opening without putting a popup on
    // the screen.
    emit view->aboutToShow();
    EXPECT_TRUE(frame.MenuAction(ID_VIEW_TOOLBAR)->isChecked());
    EXPECT_TRUE(frame.MenuAction(ID_VIEW_STATUS_BAR)->isChecked());
    emit view->aboutToHide();
}

TEST_F(FrameLayoutTest, TheToolbarHasTenButtonsInOrderWithSeparatorsAfterThe3rd4th7thAnd9th) {
    EditorFrame& frame = StartFrame();
    const QList<QAction*> actions = frame.ToolBar()->actions();
    std::vector<int> buttons;
    // Holds the number of buttons seen before each separator. New, Open and Save come before the
    // first, which records 3; Delete makes it 4, the three edit buttons 7, the two site buttons 9.
    std::vector<std::size_t> separatorsAfter;
    for (QAction* action : actions) {
        if (action->isSeparator()) {
            separatorsAfter.push_back(buttons.size());
        } else {
            buttons.push_back(CommandOf(action));
            EXPECT_FALSE(action->icon().isNull());
        }
    }
    const std::vector<int> expected = {ID_FILE_NEW,   ID_FILE_OPEN, ID_FILE_SAVE,  ID_SITE_DELETE,
                                       ID_EDIT_CUT,   ID_EDIT_COPY, ID_EDIT_PASTE, ID_SITE_OPEN,
                                       ID_SITE_CHECK, ID_APP_ABOUT};
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(separatorsAfter, (std::vector<std::size_t>{3, 4, 7, 9}));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Positions in the command table count from 1: New at index 0 has position 1, About at
        // index 9 has 10.
        EXPECT_EQ(FindCommand(expected[i])->toolbarPosition, static_cast<int>(i + 1));
    }
}

TEST_F(FrameLayoutTest, TheStatusBarShowsReadyAndTheOfflinePaneSizedForItsLongestText) {
    EditorFrame& frame = StartFrame();
    EXPECT_EQ(frame.Status()->DefaultPane()->text(), QStringLiteral("Ready"));
    OfflinePane* pane = frame.Status()->Offline();
    EXPECT_EQ(pane->Text(), QStringLiteral("Working Online"));
    EXPECT_EQ(pane->IconId(), IDI_ONLINE);
    // Measured with the offline text although the online one is showing, so the pane already has
    // room for the longer text when the mode changes.
    EXPECT_EQ(pane->width(),
              pane->fontMetrics().horizontalAdvance(QStringLiteral("Working Offline")) + 20);
}

class ProgramTest : public FrameFixture {};

TEST_F(ProgramTest, EndsWithOneAfterTheWindowCloses) {
    // Shows that the timer really met a visible frame; the exit status alone would not prove it.
    bool closed = false;
    // Armed before RunQuillet, because that call returns after the window has closed. The timer
    // fires inside the program's own event loop.
    QTimer::singleShot(300, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* frame = qobject_cast<EditorFrame*>(w); frame && frame->isVisible()) {
                EXPECT_EQ(frame->windowTitle(), QStringLiteral("Untitled - Palisar config"));
                // Shown and activated: the tree took the focus and the General page shows.
                EXPECT_EQ(frame->ShownCategory(), CATEGORY_GENERAL);
                // Untitled and modified: closed without a question, its changes lost.
                frame->close();
                closed = true;
            }
        }
    });
    EXPECT_EQ(RunQuillet(), 1);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ProgramTest, EndsWithOneAfterInvalidResourceWhenNotEvenTheDefaultDocumentLoads) {
    // The answer is queued beforehand, since the box appears while RunQuillet is still running.
    Answer(IDOK);
    EditorFrame::Options options;
    // Replaces the loading of the default document with one that fails, which leaves the start
    // with nothing to open.
    options.loadDefault = [](config::ConfigDocument&) { return false; };
    // The status equals that of a normal end, so the message box and the absent frame are what
    // tell this end apart.
    EXPECT_EQ(RunQuillet(std::move(options)), 1);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Invalid resource"));
    EXPECT_EQ(boxes[0].caption, QString());
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(qobject_cast<EditorFrame*>(w) && w->isVisible()) << "no frame was shown";
    }
}

}  // namespace
}  // namespace testsupport
