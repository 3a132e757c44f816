// The keys of the command table as the window system delivers them: every key from every
// kind of focus reaches the frame's command handler exactly once and does what its command
// does, and the focused widget's own handling of the key does not run as well (the text
// field of an in-place rename keeps editing its text). Then the presses that open modal
// windows, with the real windows shown and answered: nothing is run twice when the window
// closes, and nothing crashes when the command replaces the widget that had the focus.
//
// On Qt's offscreen platform the keys go to the frame's window through the window system
// interface; on the xcb platform (the xvfb ctest entry) xdotool presses them on the X
// server, and answers the modal windows too once they have the keyboard, so the focus goes
// to the modal window and back as it does on a desktop.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QTimeEdit>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <thread>

#include "ModalScript.h"
#include "SiteListFixture.h"
#include "config/ConfigDocument.h"
#include "editor/CategoryTree.h"
#include "editor/CommandTable.h"
#include "editor/EditorResources.h"
#include "editor/InstanceLauncher.h"
#include "editor/SiteListModel.h"
#include "editor/SiteMime.h"
#include "platform/qt/Accelerators.h"
#include "platform/qt/FileDialog.h"

namespace testsupport {

using namespace editor;  // the code under test
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using namespace std::chrono_literals;

// One row of the key table. The same key is written twice because Qt and xdotool name keys
// differently, and both spellings must mean the same press.
struct Key {
    const char* name;
    const char* keys;     // as the command table writes it
    const char* xdotool;  // the same key for xdotool
    int command;
};

// Two keys may share a command: Ctrl+X and Shift+Del both cut, while Del alone deletes. A key
// added to the command table must be added here as well, or
// TheTableAboveHoldsEveryKeyOfTheCommandTable fails.
const Key kKeys[] = {
    {"CtrlN", "Ctrl+N", "ctrl+n", ID_FILE_NEW},
    {"CtrlO", "Ctrl+O", "ctrl+o", ID_FILE_OPEN},
    {"CtrlS", "Ctrl+S", "ctrl+s", ID_FILE_SAVE},
    {"Ins", "Ins", "Insert", ID_SITE_NEW},
    {"Del", "Del", "Delete", ID_SITE_DELETE},
    {"CtrlX", "Ctrl+X", "ctrl+x", ID_EDIT_CUT},
    {"ShiftDel", "Shift+Del", "shift+Delete", ID_EDIT_CUT},
    {"CtrlC", "Ctrl+C", "ctrl+c", ID_EDIT_COPY},
    {"CtrlIns", "Ctrl+Ins", "ctrl+Insert", ID_EDIT_COPY},
    {"CtrlV", "Ctrl+V", "ctrl+v", ID_EDIT_PASTE},
    {"ShiftIns", "Shift+Ins", "shift+Insert", ID_EDIT_PASTE},
    {"CtrlA", "Ctrl+A", "ctrl+a", ID_EDIT_SELECT_ALL},
};

// An unknown name aborts the program, so a misspelt key in a test cannot pass unnoticed as some
// other key.
const Key& KeyNamed(const char* name) {
    for (const Key& key : kKeys) {
        if (std::string_view(key.name) == name) return key;
    }
    std::abort();
}

// Parsed as portable text, so the result does not depend on the language of the user interface.
// Only the first chord is taken, as each key here is a single press.
QKeyCombination Combination(const Key& key) {
    return QKeySequence::fromString(QString::fromLatin1(key.keys), QKeySequence::PortableText)[0];
}

// The widgets that hold the focus when a key is pressed. PlaceFocus brings each one up, and for
// the first three it shows the Banned list.
enum class Focus { Tree, SiteList, RenameEditor, GeneralCheckBox, SchedulePicker };

// The result becomes part of a test name, where letters, digits and underscores are allowed; the
// final return serves only a value outside the enumeration.
const char* FocusName(Focus focus) {
    switch (focus) {
        case Focus::Tree:
            return "Tree";
        case Focus::SiteList:
            return "SiteList";
        case Focus::RenameEditor:
            return "RenameEditor";
        case Focus::GeneralCheckBox:
            return "GeneralCheckBox";
        case Focus::SchedulePicker:
            return "SchedulePicker";
    }
    return "?";
}

// Whether the Banned list is shown with that focus.
bool ShowsList(Focus focus) {
    // The tree counts as well: PlaceFocus shows the Banned list before focusing the tree, so the
    // site commands still have a list and a selection to work on.
    return focus == Focus::Tree || focus == Focus::SiteList || focus == Focus::RenameEditor;
}

// The document keeps the order of adding while the view sorts, so a check can tell which of the
// two it is looking at.
const std::vector<std::string> kBanned = {"c.example", "b.example", "a.example"};  // view: a b c
constexpr int kSelectedItem = 1;                                                   // b.example
// Must agree with the hour 7 and minute 30 that Start writes into the document.
const QTime kPickerTime(7, 30);

// Starts a frame with a known list and schedule, puts the focus somewhere, presses a key the way
// the platform delivers it and records the commands that start. ran_ is the evidence the tests
// rely on: one entry means that the key was dispatched once.
class KeyFixture : public SiteListFixture {
protected:
    void TearDown() override {
        // The program set for New is not a member of the fixture, so it is cleared here to keep it
        // from reaching the next test.
        SetInstanceProgramForTest(QString());
        SiteListFixture::TearDown();
    }

    // The Banned list a, b, c (b selected when it is shown), the browser's schedule with its
    // pickers enabled at 07:30.
    EditorFrame& Start() {
        EditorFrame& frame = StartWithSites({}, kBanned,
                                            {{"Palisar/schedule/ie/mode", "1"},
                                             {"Palisar/schedule/ie/interval/from/Hour", "7"},
                                             {"Palisar/schedule/ie/interval/from/Min", "30"}});
        // Connected once the frame is up, so commands run while it starts are not recorded. With
        // the frame as context object the connection ends with it.
        QObject::connect(&frame, &EditorFrame::CommandStarted, &frame,
                         [this](int id) { ran_.push_back(id); });
        return frame;
    }

    static bool UnderX() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

    // Runs xdotool (keys go to the window that has the X keyboard focus), with the event loop
    // running meanwhile.
    static void Xdotool(const QStringList& arguments) {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), arguments);
        // A failed ASSERT here leaves only this helper; the calling test goes on and fails at its
        // own checks too.
        ASSERT_TRUE(xdotool.waitForStarted()) << "xdotool is needed on the xcb platform";
        // Waits in slices of 10 ms with events processed in between, because the program under
        // test must handle the key presses while xdotool is still running.
        while (xdotool.state() != QProcess::NotRunning && !xdotool.waitForFinished(10))
            QApplication::processEvents();
        ASSERT_EQ(xdotool.exitCode(), 0);
    }

    // Keys a user gives a modal window (its widget `to`): under X once the window has the
    // keyboard, through the X server; elsewhere straight to the widget.
    static void WaitUntilActive(QWidget& window) {
        // Waits up to 3 seconds (300 times 10 ms). Keys sent earlier would go to whichever window
        // still has the keyboard.
        for (int i = 0; i < 300 && !window.isActiveWindow(); ++i) QTest::qWait(10);
        ASSERT_TRUE(window.isActiveWindow()) << window.objectName().toStdString();
    }
    // Under X the widget `to` is not used, as the server sends the keys to the focused widget; a
    // caller that needs a certain field must focus it first. Both key arguments must name the same
    // key.
    static void UserKeys(QWidget& window, QWidget& to, const char* xdotoolKeys, Qt::Key key) {
        if (!UnderX()) return QTest::keyClick(&to, key);
        WaitUntilActive(window);
        Xdotool({QStringLiteral("key"), QString::fromLatin1(xdotoolKeys)});
    }
    // (Offscreen the text is set at once: typed a letter at a time, it would open the name
    // box's completion list.)
    static void UserTypes(QWidget& window, QLineEdit& to, const QString& text) {
        if (!UnderX()) return to.setText(text);
        WaitUntilActive(window);
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("2"), text});
    }

    // The key as the window system gives it to the frame's window, then the posted calls run.
    void Press(const Key& key) {
        // The count is kept so that waiting ends as soon as a new command is recorded, however
        // many came before.
        const std::size_t before = ran_.size();
        if (UnderX()) {
            // Modifiers that are held down are released for the press, so they cannot turn it into
            // another key.
            Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                     QString::fromLatin1(key.xdotool)});
        } else {
            const QKeyCombination combination = Combination(key);
            // Sent to the native window handle and not to a widget, so Qt itself chooses between
            // the shortcut and the focused widget. That choice is what these tests are about.
            QTest::keyClick(Frame().windowHandle(), combination.key(),
                            combination.keyboardModifiers());
        }
        // The command is a posted call; under X the key itself comes through the server.
        for (int i = 0; i < 150 && ran_.size() == before; ++i) Settle();
        // One more round after the command was seen, so that a second, unwanted run of it would
        // also reach ran_ before the caller checks.
        Settle();
    }

    // Puts the focus where the case wants it and returns the widget that has it.
    QWidget* PlaceFocus(Focus focus) {
        // Returns null when the widget is missing or did not really get the focus, so callers
        // check the result before pressing a key.
        QWidget* target = nullptr;
        switch (focus) {
            case Focus::Tree:
            case Focus::SiteList:
            case Focus::RenameEditor: {
                Show(CATEGORY_BANNED);
                SelectItems({kSelectedItem});
                if (focus == Focus::Tree) {
                    target = Frame().Tree();
                } else if (focus == Focus::SiteList) {
                    target = &View();
                } else {
                    // Opens the in-place editor on b.example. It exists only while the edit lasts,
                    // so it is looked up after the events have run.
                    View().edit(View().Model().index(kSelectedItem));
                    Settle();
                    auto* editor = View().findChild<QLineEdit*>();
                    if (editor == nullptr) return nullptr;
                    // The caret before the first character, nothing selected.
                    editor->deselect();
                    // With the caret at 0 a Del handled by the field removes the "b", leaving
                    // ".example", which shows that the field edited its text.
                    editor->setCursorPosition(0);
                    target = editor;
                }
                break;
            }
            case Focus::GeneralCheckBox:
                Select(CATEGORY_GENERAL);
                target = Frame().General().Window()->Control(IDC_DISABLE_POPUPS);
                break;
            case Focus::SchedulePicker:
                Select(CATEGORY_SCHEDULE);
                target = Frame().Schedule().Window()->Control(IDC_IE_FROM);
                break;
        }
        if (target == nullptr) return nullptr;
        target->setFocus(Qt::OtherFocusReason);
        Settle();
        // A hidden or disabled widget does not take the focus, so the actual focus is compared
        // with the wanted one.
        return QApplication::focusWidget() == target ? target : nullptr;
    }

    static const QMimeData* Clipboard() { return QApplication::clipboard()->mimeData(); }
    // Gives an empty string both when the clipboard holds nothing and when it lacks this type.
    static std::string ClipboardText(const char* type) {
        const QMimeData* data = Clipboard();
        return data ? data->data(QString::fromLatin1(type)).toStdString() : std::string();
    }
    // A clipboard without a data object and one whose object offers no formats both count as
    // empty.
    static bool ClipboardEmpty() {
        const QMimeData* data = Clipboard();
        return data == nullptr || data->formats().isEmpty();
    }

    // Command ids in the order they started. Tests clear it after their preparations, which may
    // run commands of their own.
    std::vector<int> ran_;
};

// --- the table: every key from every focus --------------------------------------------------

using KeyAndFocus = std::tuple<Key, Focus>;

// One test for each pair of a table row and a focus, 12 times 5 or 60 in all.
class EveryFocusTest : public KeyFixture, public ::testing::WithParamInterface<KeyAndFocus> {};

// Prepares what the command will need, places the focus, presses the key once, then checks three
// things: the command ran once, its effect is there (or absent where no list is shown), and the
// focused widget kept its own state.
TEST_P(EveryFocusTest, TheKeyRunsItsCommandOnceAndOnlyItsCommand) {
    const auto& [key, focus] = GetParam();
    Start();
    // Confirms the key's entry first, so that a later failure points to the delivery of the key
    // and not to the table.
    ASSERT_EQ(Frame().Accelerators()->CommandFor(Combination(key)), key.command);
    const bool listShown = ShowsList(focus);
    // Copied now because the location changes when Open succeeds.
    const std::string registered = Frame().Document().Location();
    // What the commands need: another document for Open, names for Paste, a stand-in
    // program for New, a missing file for Save to write again.
    const std::string other = File("other.xml");
    {
        config::ConfigDocument document;
        ASSERT_TRUE(document.LoadDefault());
        // A site that the first document lacks, so its presence later proves which file was
        // loaded.
        ASSERT_TRUE(document.AddBanned("z.example"));
        ASSERT_TRUE(document.Save(other));
    }
    const std::filesystem::path program = folder_ / "quillet";
    // The link lies in the test's own folder, and the record is looked for under the link's path,
    // so every test finds only its own.
    std::filesystem::create_symlink(QUILLET_TEST_RECORDER, program);
    SetInstanceProgramForTest(QString::fromStdString(program.string()));

    QWidget* focused = PlaceFocus(focus);
    ASSERT_NE(focused, nullptr) << FocusName(focus);
    // Showing the list and opening the editor come before this point and must not count as results
    // of the key.
    ran_.clear();
    // The command may destroy the focused widget, for instance when the list is rebuilt, and
    // QPointer then turns null where a plain pointer would dangle. The casts leave at most one of
    // the three set; for the tree and the list all are null.
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(focused);
    QPointer<QTimeEdit> picker = qobject_cast<QTimeEdit*>(focused);
    QPointer<QAbstractButton> box = qobject_cast<QAbstractButton*>(focused);
    const bool boxChecked = box && box->isChecked();
    // Cut asks from all three list focuses, even from the rename editor, but Del in the editor
    // belongs to the text. So Shift+Del in the editor gives true, Del in the editor false, and
    // Ctrl+X in the schedule picker false.
    const bool asksToDelete =
        listShown && (key.command == ID_EDIT_CUT ||
                      (key.command == ID_SITE_DELETE && focus != Focus::RenameEditor));
    switch (key.command) {
        case ID_FILE_OPEN:
            // Answers are queued before the press, because the dialog opens while Press is still
            // waiting.
            AnswerFile(QString::fromStdString(other));
            break;
        case ID_FILE_SAVE:
            // With the file removed, its existence afterwards can only come from the save.
            std::filesystem::remove(registered);
            break;
        case ID_EDIT_PASTE: {
            auto data = std::make_unique<QMimeData>();
            data->setData(QString::fromLatin1(kWindowHandleMime), "p.example\r\nq.example");
            // The clipboard takes ownership of the data, hence the release.
            QApplication::clipboard()->setMimeData(data.release());
            break;
        }
        default:
            // The answer is given only where a question is expected; elsewhere a box would go
            // unanswered and count in unexpectedBoxes_.
            if (asksToDelete) Answer(IDYES);
            break;
    }

    Press(key);

    EXPECT_THAT(ran_, ElementsAre(key.command)) << "the command handler ran once";
    const std::vector<std::string> before = {"a.example", "b.example", "c.example"};
    switch (key.command) {
        case ID_FILE_NEW: {
            const std::string record = program.string() + ".record";
            // The record is written by another process, so its appearance is polled for up to 5
            // seconds (500 times 10 ms).
            for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
                std::this_thread::sleep_for(10ms);
            EXPECT_TRUE(std::filesystem::exists(record)) << "another instance started";
            break;
        }
        case ID_FILE_OPEN:
            EXPECT_EQ(platform::qt::RecordedFileDialogs().size(), 1u);
            EXPECT_EQ(Frame().windowTitle(), QStringLiteral("other.xml - Palisar config"));
            EXPECT_EQ(Frame().Document().Location(), other);
            EXPECT_THAT(DocumentNames(false), ElementsAre("z.example"));
            EXPECT_EQ(Frame().ShownCategory(), CATEGORY_GENERAL);
            break;
        case ID_FILE_SAVE:
            EXPECT_TRUE(std::filesystem::exists(registered)) << "written again, though greyed";
            EXPECT_FALSE(Modified());
            break;
        case ID_SITE_NEW:
            if (listShown) {
                EXPECT_THAT(DocumentNames(false), Contains(SiteListView::DefaultSite(false)));
                EXPECT_THAT(ViewNames(), Contains(SiteListView::DefaultSite(false)));
            } else {
                // Without a list nothing may be added, so the document keeps its three names in
                // their original order.
                EXPECT_THAT(DocumentNames(false),
                            ElementsAre("c.example", "b.example", "a.example"));
            }
            break;
        case ID_SITE_DELETE:
        case ID_EDIT_CUT:
            if (asksToDelete) {
                // Stops the test when the number of boxes is wrong, since the next line reads the
                // first one.
                ASSERT_EQ(Boxes().size(), 1u);
                EXPECT_EQ(Boxes()[0].caption, QStringLiteral("Confirn Site delete"));
                EXPECT_THAT(DocumentNames(false), ElementsAre("c.example", "a.example"));
                EXPECT_THAT(ViewNames(), ElementsAre("a.example", "c.example"));
            } else {
                EXPECT_TRUE(Boxes().empty());
                EXPECT_THAT(DocumentNames(false),
                            ElementsAre("c.example", "b.example", "a.example"));
            }
            if (key.command == ID_EDIT_CUT) {
                if (listShown) {
                    EXPECT_EQ(ClipboardText(kWindowHandleMime), "b.example");
                } else {
                    EXPECT_TRUE(ClipboardEmpty()) << "nothing cut";
                }
            }
            if (focus == Focus::RenameEditor && key.command == ID_SITE_DELETE) {
                // Del must leave the edit open, so the editor still has to exist before its text
                // is read.
                ASSERT_FALSE(editor.isNull());
                EXPECT_EQ(editor->text(), QStringLiteral(".example")) << "Del edits the label";
            }
            break;
        case ID_EDIT_COPY:
            if (listShown) {
                EXPECT_EQ(ClipboardText(kNamesTextMime), "b.example") << "not the node's label";
                EXPECT_EQ(ClipboardText(kWindowHandleMime), "b.example");
                ASSERT_NE(Clipboard(), nullptr);
                EXPECT_TRUE(OffersUrl(*Clipboard()));
            } else {
                EXPECT_TRUE(ClipboardEmpty()) << "nothing copied";
            }
            break;
        case ID_EDIT_PASTE:
            if (listShown) {
                // Pasted names go to the end of the document, after c, b, a, while the view sorts
                // all five.
                EXPECT_THAT(DocumentNames(false), ElementsAre("c.example", "b.example", "a.example",
                                                              "p.example", "q.example"));
                EXPECT_THAT(ViewNames(), ElementsAre("a.example", "b.example", "c.example",
                                                     "p.example", "q.example"));
            } else {
                EXPECT_THAT(DocumentNames(false),
                            ElementsAre("c.example", "b.example", "a.example"));
            }
            break;
        case ID_EDIT_SELECT_ALL:
            if (listShown) {
                EXPECT_EQ(View().SelectedCount(), 3);
            }
            break;
        default:
            break;
    }
    // The focused widget did not act on the key itself.
    if (key.command != ID_FILE_OPEN) {
        // Open is excluded because it loads another document and switches to General, so the
        // earlier state no longer applies. For the other commands the tree must still be on
        // Banned: had it handled the key itself, its selection could have moved.
        if (focus == Focus::Tree || focus == Focus::SiteList || focus == Focus::RenameEditor) {
            EXPECT_EQ(Frame().Tree()->SelectedCategory(), CATEGORY_BANNED);
        }
        if (picker) {
            EXPECT_EQ(picker->time(), kPickerTime);
        }
        if (box) {
            EXPECT_EQ(box->isChecked(), boxChecked);
        }
        if (!listShown) {
            EXPECT_FALSE(Modified()) << "no site list changed";
        }
    }
    // Catches a box that no answer was queued for and that the watchdog had to close.
    EXPECT_EQ(unexpectedBoxes_, 0);
}

std::vector<KeyAndFocus> AllCases() {
    std::vector<KeyAndFocus> cases;
    for (const Key& key : kKeys) {
        for (Focus focus : {Focus::Tree, Focus::SiteList, Focus::RenameEditor,
                            Focus::GeneralCheckBox, Focus::SchedulePicker})
            cases.emplace_back(key, focus);
    }
    return cases;
}

// Names the cases after key and focus, such as CtrlN_Tree. Test names must be unique, so no two
// rows of kKeys may share a name.
INSTANTIATE_TEST_SUITE_P(Keys, EveryFocusTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<KeyAndFocus>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    FocusName(std::get<1>(info.param));
                         });

TEST_F(KeyFixture, TheTableAboveHoldsEveryKeyOfTheCommandTable) {
    std::vector<std::pair<QKeyCombination, int>> table;
    for (const CommandSpec& command : Commands()) {
        for (const QKeySequence& key : CommandKeys(command)) table.emplace_back(key[0], command.id);
    }
    std::vector<std::pair<QKeyCombination, int>> above;
    for (const Key& key : kKeys) above.emplace_back(Combination(key), key.command);
    // The equal count catches a key that only this file has, and the loop below catches one that
    // only the command table has. The order does not matter.
    EXPECT_EQ(above.size(), table.size());
    for (const auto& entry : table) EXPECT_THAT(above, Contains(entry));
}

// --- modal windows, shown for real -------------------------------------------------------------

class ModalKeyTest : public KeyFixture {
protected:
    // The Open or Save As dialog's user: types a path into the name box and presses Enter,
    // or gives up with Escape.
    static std::function<void(QWidget&)> Choose(const std::string& path) {
        // The path is captured by value because the function runs later, when the dialog is up.
        return [path](QWidget& dialog) {
            // This is the object name Qt gives the name box of its own file dialog; a native
            // dialog would have no such child.
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            // Under X the typed text goes to the focused widget, so the name box needs the focus
            // first.
            name->setFocus();
            UserTypes(dialog, *name, QString::fromStdString(path));
            UserKeys(dialog, *name, "Return", Qt::Key_Return);
        };
    }
    static std::function<void(QWidget&)> Escape() {
        return [](QWidget& dialog) { UserKeys(dialog, dialog, "Escape", Qt::Key_Escape); };
    }
    std::string OtherDocument() {
        config::ConfigDocument document;
        EXPECT_TRUE(document.LoadDefault());
        EXPECT_TRUE(document.AddBanned("z.example"));
        // ExpectOpened compares the window title with this file name, so the two must change
        // together.
        const std::string path = File("other.xml");
        EXPECT_TRUE(document.Save(path));
        return path;
    }
    // Checks the location, the title and the pane shown, which together tell that the file was
    // really opened and not just chosen.
    void ExpectOpened(const std::string& path) {
        EXPECT_EQ(Frame().Document().Location(), path);
        EXPECT_EQ(Frame().windowTitle(), QStringLiteral("other.xml - Palisar config"));
        EXPECT_EQ(Frame().ShownCategory(), CATEGORY_GENERAL);
    }
};

TEST_F(ModalKeyTest, CtrlOInTheListAfterAPasteOpensTheFileOnce) {
    Start();
    Show(CATEGORY_BANNED);
    View().setFocus();
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kWindowHandleMime), "p.example\r\nq.example");
    QApplication::clipboard()->setMimeData(data.release());
    Press(KeyNamed("CtrlV"));
    ASSERT_THAT(ViewNames(), Contains("q.example"));
    // The paste changes the list, and the focus must still be on it afterwards, or the next key
    // would start from another widget than this test is about.
    ASSERT_EQ(QApplication::focusWidget(), &View());
    const std::string other = OtherDocument();
    // Drops the recorded paste, so that only what Ctrl+O starts is compared.
    ran_.clear();
    Answer(IDNO);  // the pasted sites are not saved
    // The script must exist before the press, since the dialog opens during it. Runs() then tells
    // how often the dialog appeared.
    ModalScript dialog(QStringLiteral("FileDialog"), Choose(other));
    Press(KeyNamed("CtrlO"));
    EXPECT_EQ(dialog.Runs(), 1);
    EXPECT_THAT(ran_, ElementsAre(ID_FILE_OPEN));
    ExpectOpened(other);
}

TEST_F(ModalKeyTest, CtrlOInTheListAfterInsAndARenameOpensTheFileOnce) {
    Start();
    Show(CATEGORY_BANNED);
    View().setFocus();
    Press(KeyNamed("Ins"));
    // Ins adds a site and opens its name for editing at once, which is why a field can be found
    // here.
    auto* editor = View().findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("renamed.example"));
    // Return goes directly to the field and commits the name; only Ctrl+O below takes the window
    // system's path.
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    ASSERT_THAT(ViewNames(), Contains("renamed.example"));
    ASSERT_EQ(QApplication::focusWidget(), &View());
    const std::string other = OtherDocument();
    ran_.clear();
    Answer(IDYES);  // the new site is saved first
    ModalScript dialog(QStringLiteral("FileDialog"), Choose(other));
    Press(KeyNamed("CtrlO"));
    EXPECT_EQ(dialog.Runs(), 1);
    EXPECT_THAT(ran_, ElementsAre(ID_FILE_OPEN));
    ExpectOpened(other);
    config::ConfigDocument saved;
    // The answer Yes must have written the first document before the other one was opened, so the
    // renamed site is looked for in that file.
    ASSERT_TRUE(saved.Load(File("sites.xml")));
    EXPECT_TRUE(saved.Document().SelectSingleNode("Palisar/sites/Banned/renamed.example"));
}

TEST_F(ModalKeyTest, CtrlOFromTheTreeShowsOneOpenDialog) {
    Start();
    Frame().Tree()->setFocus();
    Settle();
    const std::string other = OtherDocument();
    // Nothing was changed, so no question about saving comes first and no answer is queued.
    ModalScript dialog(QStringLiteral("FileDialog"), Choose(other));
    Press(KeyNamed("CtrlO"));
    EXPECT_EQ(dialog.Runs(), 1);
    EXPECT_THAT(ran_, ElementsAre(ID_FILE_OPEN));
    ExpectOpened(other);
}

TEST_F(ModalKeyTest, CtrlSOfAnUntitledDocumentShowsOneSaveAsDialogAfterEscape) {
    // No location was registered, so saving has to ask for a name. Start is not used here, and the
    // recording of commands is therefore connected by hand.
    StartFrame();  // untitled
    QObject::connect(&Frame(), &EditorFrame::CommandStarted, &Frame(),
                     [this](int id) { ran_.push_back(id); });
    Frame().Tree()->setFocus();
    Settle();
    ModalScript dialog(QStringLiteral("FileDialog"), Escape());
    Press(KeyNamed("CtrlS"));
    EXPECT_EQ(dialog.Runs(), 1);
    EXPECT_THAT(ran_, ElementsAre(ID_FILE_SAVE));
    // Giving up the dialog must leave everything as it was: still without a location and still
    // unsaved.
    EXPECT_TRUE(Frame().Document().Location().empty());
    EXPECT_TRUE(Modified());
}

TEST_F(ModalKeyTest, CtrlSOfADocumentThatCannotBeWrittenShowsOneError) {
    // A folder of its own can be removed as a whole without touching the other files of the test.
    const std::filesystem::path folder = folder_ / "gone";
    std::filesystem::create_directory(folder);
    const std::string path = (folder / "filter.xml").string();
    ASSERT_TRUE(std::filesystem::copy_file(SaveDefaultDocument("copy.xml"), path));
    Register(path);
    StartFrame();
    QObject::connect(&Frame(), &EditorFrame::CommandStarted, &Frame(),
                     [this](int id) { ran_.push_back(id); });
    // Removed only after the frame has loaded the document, so that loading works and the later
    // save has no folder to write to.
    std::filesystem::remove_all(folder);
    Frame().Tree()->setFocus();
    Settle();
    QString text;
    ModalScript box(QStringLiteral("MessageBox"), [&text](QWidget& w) {
        // The text is copied before the key closes the box. The cast relies on the object name
        // "MessageBox" being used for a QMessageBox.
        text = static_cast<QMessageBox&>(w).text();
        UserKeys(w, w, "Return", Qt::Key_Return);
    });
    Press(KeyNamed("CtrlS"));
    EXPECT_EQ(box.Runs(), 1);
    EXPECT_EQ(text, QStringLiteral("Error writing file!\n"));
    EXPECT_THAT(ran_, ElementsAre(ID_FILE_SAVE));
}

// A key, the answer to its question and the names that must remain, listed in the sorted order of
// the view.
struct DeleteCase {
    const char* key;
    QMessageBox::StandardButton answer;
    std::vector<std::string> left;  // in the view
};
// Google Test finds this function by its name and uses it to print a case in its messages.
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.key << " " << c.answer; }

class DeleteQuestionTest : public ModalKeyTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteQuestionTest, FromTheTreeTheQuestionIsAskedOnceWhateverTheAnswer) {
    const DeleteCase& c = GetParam();
    Start();
    Show(CATEGORY_BANNED);
    SelectItems({kSelectedItem});
    // The focus moves to the tree after b.example is selected; the command must still act on the
    // list's selection.
    Frame().Tree()->setFocus();
    Settle();
    QString caption;
    // Captures by reference, which is sound because the script is used up while this test's
    // variables are still alive.
    ModalScript box(QStringLiteral("MessageBox"), [&](QWidget& w) {
        caption = w.windowTitle();
        // Enter takes the default button, Yes; Escape gives No.
        if (c.answer == QMessageBox::Yes) {
            UserKeys(w, w, "Return", Qt::Key_Return);
        } else {
            UserKeys(w, w, "Escape", Qt::Key_Escape);
        }
    });
    Press(KeyNamed(c.key));
    EXPECT_EQ(box.Runs(), 1);
    EXPECT_EQ(caption, QStringLiteral("Confirn Site delete"));
    // Only the number is compared, because the command differs by key: Del runs ID_SITE_DELETE,
    // while Ctrl+X and Shift+Del run ID_EDIT_CUT.
    EXPECT_EQ(ran_.size(), 1u);
    // After No the list must be complete for Cut as well, so cutting removes nothing before the
    // question is answered.
    EXPECT_EQ(ViewNames(), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DeleteQuestionTest,
    ::testing::Values(DeleteCase{"Del", QMessageBox::Yes, {"a.example", "c.example"}},
                      DeleteCase{"Del", QMessageBox::No, {"a.example", "b.example", "c.example"}},
                      DeleteCase{"CtrlX", QMessageBox::Yes, {"a.example", "c.example"}},
                      DeleteCase{"CtrlX", QMessageBox::No, {"a.example", "b.example", "c.example"}},
                      DeleteCase{"ShiftDel", QMessageBox::Yes, {"a.example", "c.example"}},
                      DeleteCase{
                          "ShiftDel", QMessageBox::No, {"a.example", "b.example", "c.example"}}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) {
        // Gives names such as Del_Yes and ShiftDel_No, unique because each pair of key and answer
        // occurs once.
        return std::string(info.param.key) +
               (info.param.answer == QMessageBox::Yes ? "_Yes" : "_No");
    });

}  // namespace
}  // namespace testsupport
