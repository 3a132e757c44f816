// The document as a whole: Open, Save, Save As, the question about unsaved changes before
// Open and Close, failed saves, the reload announcement, and File > New.

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <QSignalSpy>
#include <atomic>
#include <csignal>
#include <fstream>
#include <thread>

#include "FrameFixture.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/DocumentTexts.h"
#include "LoopbackHttpServer.h"
#include "config/ConfigDocument.h"
#include "config/DefaultDocument.h"
#include "editor/CategoryTree.h"
#include "editor/EditorResources.h"
#include "editor/InstanceLauncher.h"
#include "platform/qt/FileDialog.h"

namespace testsupport {

using namespace editor;  // the code under test
namespace {

using namespace std::chrono_literals;

// Base of the tests that run document commands on a live frame. A command runs its dialogs modally
// inside OnCommand, so a test queues its answers with Answer and AnswerFile first, runs the
// command, lets Settle finish the pending work, and then reads Boxes, the frame and the file on
// disk.
class DocumentCommandsTest : public FrameFixture {
protected:
    // Starts on a registered copy of the default document, clean.
    EditorFrame& StartNamed(const std::string& name = "filter.xml") {
        // The frame takes up the registered location while it is created, so the file must be
        // written and registered before StartFrame.
        registered_ = SaveDefaultDocument(name);
        Register(registered_);
        return StartFrame();
    }
    // An edit on the General page, as the user clicks: the document becomes modified.
    void EditGeneralPage() {
        // A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_NE(Frame().General().Window(), nullptr);
        auto* box = Frame().General().Window()->ControlAs<QAbstractButton>(IDC_DISABLE_POPUPS);
        ASSERT_NE(box, nullptr);
        // The click toggles the box. The default document holds 1 at kPopupPath, so one call makes
        // it 0, and a second call on the same document would put the 1 back.
        box->click();
        Settle();
        ASSERT_EQ(Frame().Document().Modified(), 1);
    }
    // Ctrl+S pressed where the focus is.
    void PressCtrlS() {
        // Without a focused widget the key goes to the frame itself, so the shortcut is still
        // delivered inside this window.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &Frame();
        QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
        Settle();
    }
    // Path of the document that StartNamed or StartInFolder registered; empty in tests that call
    // StartFrame directly.
    std::string registered_;
};

// The element behind the check box that EditGeneralPage clicks: 1 in a file that lacks the edit, 0
// in a file that was saved with it.
constexpr char kPopupPath[] = "Palisar/general/popup";
// The line break at the end belongs to the box's text, which is compared exactly.
const QString kWriteError = QStringLiteral("Error writing file!\n");
const QString kLoadError = QStringLiteral("Error loading file!\n");

// The load fails after the user has already agreed to drop the edits, so the old document, its
// modified mark, the shown page and the tree must all survive until the new file has proved
// readable.
TEST_F(DocumentCommandsTest, OpenOfADocumentLackingSelfModeLeavesEverythingAsItWas) {
    EditorFrame& frame = StartNamed();
    EditGeneralPage();  // "Disable popups" cleared
    Select(CATEGORY_SCHEDULE);
    const std::string bad = WriteFile("noself.xml", DocumentWithoutSelfMode());
    AnswerFile(QString::fromStdString(bad));
    Answer(IDNO);  // the question: go on without saving
    Answer(IDOK);  // the error
    // Capturing starts just before the command and ends before the checks, so the log holds what
    // Open wrote and failure messages still reach the console.
    testing::internal::CaptureStderr();
    frame.OnCommand(ID_FILE_OPEN);
    Settle();
    // The box keeps its fixed text; the cause goes to the log.
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(": not opened: " + bad + ": missing element Palisar/schedule/self/mode"),
              std::string::npos)
        << log;
    const auto boxes = Boxes();
    // ASSERT, because boxes[1] is read below: boxes[0] is the question about changes, boxes[1] the
    // load error.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, kLoadError);
    EXPECT_EQ(boxes[1].caption, QString());
    EXPECT_EQ(boxes[1].type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("filter.xml - Palisar config"));
    EXPECT_EQ(frame.Document().Location(), registered_);
    EXPECT_EQ(frame.Document().Modified(), 1);
    EXPECT_TRUE(frame.CommandState().IsEnabled(ID_FILE_SAVE));
    EXPECT_EQ(frame.ShownCategory(), CATEGORY_SCHEDULE);
    EXPECT_TRUE(frame.Schedule().HasWindow());
    EXPECT_EQ(frame.Tree()->SelectedCategory(), CATEGORY_SCHEDULE);
    EXPECT_NE(frame.Tree()->BannedNode(), nullptr);
    // A later Save writes the old document's content to the old location.
    frame.OnCommand(ID_FILE_SAVE);
    Settle();
    // 0 is the edit made before the failed Open: it was neither lost nor replaced by content of
    // the rejected file.
    EXPECT_EQ(IntIn(registered_, kPopupPath), 0);
    EXPECT_FALSE(std::filesystem::exists(bad + ".not-there"));
}

// Follows the location through three saves: an untitled Save that asks for a name, a Save As to a
// second name, and a plain Save that must go to the second file and leave the first alone.
TEST_F(DocumentCommandsTest, SaveAsThenSaveGoesToTheNewPathUnderItsName) {
    EditorFrame& frame = StartFrame();  // untitled: Save runs Save As
    // The name is given without an extension, so the file expected below is first.xml.
    AnswerFile(QString::fromStdString(File("first")));
    frame.OnCommand(ID_FILE_SAVE);
    Settle();
    const std::string first = File("first.xml");
    ASSERT_TRUE(std::filesystem::exists(first)) << "the default extension was added";
    EXPECT_EQ(frame.Document().Location(), first);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("first.xml - Palisar config"));
    EXPECT_EQ(frame.Document().Modified(), 0);
    EXPECT_FALSE(frame.CommandState().IsEnabled(ID_FILE_SAVE));
    EXPECT_FALSE(frame.ToolbarAction(ID_FILE_SAVE)->isEnabled());
    // A copy of the records so far; the Save As further down adds the second one.
    const auto dialogs = platform::qt::RecordedFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].filters, QStringList{QStringLiteral("XML Files (*.xml)")});
    EXPECT_EQ(dialogs[0].defaultExtension, QStringLiteral("xml"));
    EXPECT_TRUE(dialogs[0].promptOverwrite) << "an existing file is replaced only when confirmed";
    // An untitled document has no path to propose.
    EXPECT_TRUE(dialogs[0].initialPath.isEmpty());

    AnswerFile(QString::fromStdString(File("second.xml")));
    frame.OnCommand(ID_FILE_SAVE_AS);
    Settle();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("second.xml - Palisar config"));
    EditGeneralPage();
    frame.OnCommand(ID_FILE_SAVE);
    Settle();
    // Still the two dialogs of the first Save and of Save As; the last Save added none.
    EXPECT_EQ(platform::qt::RecordedFileDialogs().size(), 2u)
        << "Save of a named document asks nothing";
    // The edit came after the switch to second.xml, so that file holds 0 while first.xml keeps the
    // 1 it was saved with.
    EXPECT_EQ(IntIn(File("second.xml"), kPopupPath), 0);
    EXPECT_EQ(IntIn(first, kPopupPath), 1);
    EXPECT_EQ(frame.Document().Modified(), 0);
}

TEST_F(DocumentCommandsTest, SaveAsCancelledLeavesAnUntitledDocumentUntitledAndModified) {
    EditorFrame& frame = StartFrame();
    // An empty optional stands for a cancelled dialog.
    AnswerFile(std::nullopt);
    frame.OnCommand(ID_FILE_SAVE_AS);
    Settle();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Untitled - Palisar config"));
    EXPECT_TRUE(frame.Document().Location().empty());
    // No edit was made here: an untitled document counts as modified from the start, and the
    // cancelled dialog must not clear that.
    EXPECT_EQ(frame.Document().Modified(), 1);
}

// An untitled document may be replaced without the question even though it counts as modified. No
// box answer is queued, since no box may appear.
TEST_F(DocumentCommandsTest, OpenOverAnUntitledEditedDocumentAsksNothing) {
    EditorFrame& frame = StartFrame();
    const std::string other = SaveDefaultDocument("other.xml");
    AnswerFile(QString::fromStdString(other));
    frame.OnCommand(ID_FILE_OPEN);
    Settle();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("other.xml - Palisar config"));
    EXPECT_EQ(frame.Document().Modified(), 0);
    EXPECT_EQ(frame.ShownCategory(), CATEGORY_GENERAL);
    const auto dialogs = platform::qt::RecordedFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(dialogs[0].mustExist) << "the Open dialog takes a name that does not exist";
}

TEST_F(DocumentCommandsTest, OpenWhileTheScheduleShowsGivesTheNewDocumentsGeneralPageUntouched) {
    EditorFrame& frame = StartNamed();
    Select(CATEGORY_SCHEDULE);
    // The schedule values are read back from the loaded document at the end, and the password
    // switch shows that the General page was filled from the new file.
    const std::string other =
        WriteDocument("other.xml", {{"Palisar/schedule/ie/mode", "1"},
                                    {"Palisar/schedule/ie/interval/from/Hour", "22"},
                                    {"Palisar/general/password/enable", "1"}});
    AnswerFile(QString::fromStdString(other));
    frame.OnCommand(ID_FILE_OPEN);
    Settle();
    EXPECT_TRUE(Boxes().empty()) << "a clean document is not asked about";
    EXPECT_EQ(frame.ShownCategory(), CATEGORY_GENERAL);
    // ASSERT guards the use of Window() on the next line.
    ASSERT_TRUE(frame.General().HasWindow());
    EXPECT_TRUE(frame.General().Window()->IsChecked(IDC_PASSWORD_ENABLE));
    EXPECT_EQ(frame.Document().Modified(), 0);
    EXPECT_FALSE(frame.CommandState().IsEnabled(ID_FILE_SAVE));
    // The page that was showing wrote nothing of the old document into the new one.
    EXPECT_EQ(frame.Document().GetInt("Palisar/schedule/ie/mode"), 1);
    EXPECT_EQ(frame.Document().GetInt("Palisar/schedule/ie/interval/from/Hour"), 22);
    EXPECT_EQ(frame.Tree()->SelectedCategory(), CATEGORY_GENERAL);
}

// One answer to the question about unsaved changes, given during Open or Close, with the two
// outcomes it must lead to.
struct QuestionCase {
    const char* name;
    bool close;  // Close, else Open
    int answer;
    bool saved;   // the edited document was written
    bool wentOn;  // the file was opened, or the window closed
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// QuestionCase; without it a failing case is printed as raw bytes.
void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.name; }

// Adds the case parameter to the document fixture, so that StartNamed and EditGeneralPage can be
// used in a parameterised test.
class QuestionTest : public DocumentCommandsTest,
                     public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(QuestionTest, TheAnswerDecidesWhetherToSaveAndWhetherToGoOn) {
    const QuestionCase& c = GetParam();
    EditorFrame& frame = StartNamed("filter.xml");
    EditGeneralPage();
    // The mode of 1 is looked up after Open to show that the content, and not just the location,
    // was exchanged.
    const std::string other = WriteDocument("other.xml", {{"Palisar/general/mode", "1"}});
    // The spy counts from its construction, so it must exist before close() is called.
    QSignalSpy closed(&frame, &EditorFrame::Closed);
    Answer(c.answer);
    if (c.close) {
        frame.close();
    } else {
        AnswerFile(QString::fromStdString(other));
        frame.OnCommand(ID_FILE_OPEN);
    }
    Settle();
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The question names the file without its folder.
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("The \"filter.xml\" has  changed.\nDo you want to save the changes"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONWARNING));
    // The file starts with 1 and the edit makes it 0, so Yes leaves 0 on disk, while No and Cancel
    // leave 1.
    EXPECT_EQ(IntIn(registered_, kPopupPath), c.saved ? 0 : 1);
    if (c.close) {
        // A refused close must neither emit Closed nor hide the window.
        EXPECT_EQ(closed.count(), c.wentOn ? 1 : 0);
        EXPECT_EQ(frame.isVisible(), !c.wentOn);
    } else if (c.wentOn) {
        EXPECT_EQ(frame.Document().Location(), other);
        EXPECT_EQ(frame.windowTitle(), QStringLiteral("other.xml - Palisar config"));
        EXPECT_EQ(frame.Document().Modified(), 0);
        EXPECT_EQ(frame.Document().GetInt("Palisar/general/mode"), 1);
        EXPECT_EQ(frame.ShownCategory(), CATEGORY_GENERAL);
    } else {
        EXPECT_EQ(frame.Document().Location(), registered_);
        EXPECT_EQ(frame.windowTitle(), QStringLiteral("filter.xml - Palisar config"));
        EXPECT_EQ(frame.Document().Modified(), 1);
    }
}

// Both commands with each of the three answers: Yes saves and goes on, No goes on without saving,
// Cancel does neither.
INSTANTIATE_TEST_SUITE_P(
    Answers, QuestionTest,
    ::testing::Values(QuestionCase{"OpenYes", false, IDYES, true, true},
                      QuestionCase{"OpenNo", false, IDNO, false, true},
                      QuestionCase{"OpenCancel", false, IDCANCEL, false, false},
                      QuestionCase{"CloseYes", true, IDYES, true, true},
                      QuestionCase{"CloseNo", true, IDNO, false, true},
                      QuestionCase{"CloseCancel", true, IDCANCEL, false, false}),
    [](const ::testing::TestParamInfo<QuestionCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and wants them
        // unique.
        return std::string(info.param.name);
    });

// Saving into the folder that held the document fails from now on. A read-only folder
// does it for a normal user; root writes anywhere, so there the folder becomes a file.
class FailedSaveTest : public DocumentCommandsTest {
protected:
    // Call this once the document is saved and loaded, because it also closes the folder to the
    // test's own writes. Without the write permission no entry can be created, renamed or removed
    // there, while read and execute keep the files reachable.
    void MakeFolderUnwritable(const std::filesystem::path& folder) {
        if (geteuid() != 0) {
            std::filesystem::permissions(
                folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        } else {
            // With the folder moved away and a plain file in its place, a path such as
            // docs/filter.xml runs through something that is not a folder, which fails for root
            // too. The saved document lives on in docs.moved.
            std::filesystem::rename(folder, folder.string() + ".moved");
            std::ofstream(folder) << "not a folder";
        }
    }
    // The order matters: the folder must exist before the document is written into it, and the
    // frame must have loaded and edited the document before the folder is blocked.
    EditorFrame& StartInFolder() {
        std::filesystem::create_directories(folder_ / "docs");
        registered_ = SaveDefaultDocument("docs/filter.xml");
        Register(registered_);
        EditorFrame& frame = StartFrame();
        EditGeneralPage();
        MakeFolderUnwritable(folder_ / "docs");
        return frame;
    }
    // Expects more than `from` boxes so far and checks the newest one. With from = 1, a question
    // followed by the write error gives two boxes and passes; the question alone does not.
    void ExpectOnlyWriteErrors(std::size_t from) {
        const auto boxes = Boxes();
        ASSERT_GT(boxes.size(), from);
        EXPECT_EQ(boxes.back().text, kWriteError);
        EXPECT_EQ(boxes.back().caption, QString());
    }
};

TEST_F(FailedSaveTest, SaveAndSaveAsKeepTheStateAndSayErrorWritingFile) {
    EditorFrame& frame = StartInFolder();
    Answer(IDOK);
    frame.OnCommand(ID_FILE_SAVE);
    Settle();
    ExpectOnlyWriteErrors(0);
    EXPECT_EQ(frame.Document().Modified(), 1);
    EXPECT_TRUE(frame.CommandState().IsEnabled(ID_FILE_SAVE));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("filter.xml - Palisar config"));

    // The second attempt goes through Save As to a new name in the same blocked folder.
    Answer(IDOK);
    AnswerFile(QString::fromStdString((folder_ / "docs" / "new.xml").string()));
    frame.OnCommand(ID_FILE_SAVE_AS);
    Settle();
    ExpectOnlyWriteErrors(1);
    // The new location may be taken over only after a successful write, so title and location
    // still name the old file.
    EXPECT_EQ(frame.Document().Location(), registered_);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("filter.xml - Palisar config"));
    EXPECT_EQ(frame.Document().Modified(), 1);
}

TEST_F(FailedSaveTest, YesThenAFailedSaveStopsOpenAndClose) {
    EditorFrame& frame = StartInFolder();
    const std::string other = SaveDefaultDocument("other.xml");
    // Two boxes are expected in this order: Yes to the question, then OK to the write error that
    // the save brings up.
    Answer(IDYES);
    Answer(IDOK);
    AnswerFile(QString::fromStdString(other));
    frame.OnCommand(ID_FILE_OPEN);
    Settle();
    ExpectOnlyWriteErrors(1);
    EXPECT_EQ(frame.Document().Location(), registered_) << "Open did not load";
    EXPECT_EQ(frame.Document().Modified(), 1);

    // The same pair of answers for Close. The boxes of Open are still recorded, so the count to
    // pass is now 3 and four boxes are needed.
    QSignalSpy closed(&frame, &EditorFrame::Closed);
    Answer(IDYES);
    Answer(IDOK);
    frame.close();
    Settle();
    ExpectOnlyWriteErrors(3);
    EXPECT_EQ(closed.count(), 0) << "Close did not close";
    EXPECT_TRUE(frame.isVisible());
}

TEST_F(DocumentCommandsTest, SaveToAnHttpLocationSaysErrorWritingFileAndStaysModified) {
    testsupport::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    // Served with a slash at the end although the address is registered without one, because the
    // normalised location is what gets requested.
    server.Serve("/palisar.xml/", std::string(config::DefaultDocumentText()));
    Register(server.Url("/palisar.xml"));
    EditorFrame& frame = StartFrame();
    ASSERT_EQ(frame.Document().Location(), server.Url("/palisar.xml/"));
    // The normalised location ends with a slash: its display name is empty.
    EXPECT_EQ(frame.windowTitle(), QStringLiteral(" - Palisar config"));
    // The edit comes first so that the failed save has a modified mark to keep.
    EditGeneralPage();
    Answer(IDOK);
    frame.OnCommand(ID_FILE_SAVE);
    Settle();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kWriteError);
    EXPECT_EQ(frame.Document().Modified(), 1);
    EXPECT_TRUE(frame.CommandState().IsEnabled(ID_FILE_SAVE));
}

// The shortcut must save even when the command is shown as disabled, so that a user can have
// running filters reload an unchanged document.
TEST_F(DocumentCommandsTest, CtrlSWhileSaveIsGreyedWritesAndAnnouncesAgain) {
    EditorFrame& frame = StartNamed();
    ASSERT_FALSE(frame.CommandState().IsEnabled(ID_FILE_SAVE));
    ASSERT_FALSE(frame.ToolbarAction(ID_FILE_SAVE)->isEnabled());
    ASSERT_FALSE(frame.MenuAction(ID_FILE_SAVE)->isEnabled() &&
                 frame.CommandState().IsEnabled(ID_FILE_SAVE));
    // With the file gone, its presence after Ctrl+S proves a new write.
    std::filesystem::remove(registered_);
    // The reload waiter helper holds the event like a running filter: "ready", then exit 0
    // once woken.
    testsupport::ChildProcess waiter({QUILLET_TEST_WAITER, "20000"});
    ASSERT_TRUE(waiter.Started());
    // The key may be pressed only once the helper reports that it holds the event; an earlier
    // announcement could be missed.
    ASSERT_EQ(waiter.ReadLine(20000), "ready");
    PressCtrlS();
    EXPECT_TRUE(std::filesystem::exists(registered_)) << "the clean document was written again";
    EXPECT_EQ(waiter.WaitForExit(30000), 0) << "a filter waiting on the event saw the save";
    EXPECT_EQ(frame.Document().Modified(), 0);
    EXPECT_TRUE(Boxes().empty());
}

// One thread keeps loading the file while two frames save it in turn. Each load must succeed, so a
// save may not expose a truncated or partly written file.
TEST_F(DocumentCommandsTest, TwoInstancesSavingOneFileNeverShowAReaderHalfAFile) {
    EditorFrame& first = StartNamed();
    // Created but not shown: it takes the same registered location and needs no window to save.
    EditorFrame second;
    ASSERT_EQ(second.Create(), EditorFrame::CreateResult::Created);
    ASSERT_EQ(second.Document().Location(), registered_);
    // These three are shared with the reader thread, hence atomic. The reader counts failures and
    // leaves the assertion to the main thread.
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> failures{0};
    std::thread reader([&] {
        while (!stop) {
            config::ConfigDocument doc;
            if (!doc.Load(registered_)) ++failures;
            ++reads;
        }
    });
    // 40 rounds with one save per frame make 80 writes for the reader to collide with.
    for (int i = 0; i < 40; ++i) {
        first.OnCommand(ID_FILE_SAVE);
        second.OnCommand(ID_FILE_SAVE);
    }
    while (reads < 20) std::this_thread::sleep_for(1ms);
    // By now at least 20 loads have finished, so a result of no failures means something. The join
    // must come before the counters are judged and go out of scope.
    stop = true;
    reader.join();
    EXPECT_EQ(failures, 0) << "of " << reads << " reads";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DocumentCommandsTest, NewStartsThisProgramAgainWithNoArguments) {
    // A stand-in executable, so that the record lands in this test's folder.
    const std::filesystem::path program = folder_ / "quillet";
    std::filesystem::create_symlink(QUILLET_TEST_RECORDER, program);
    // The override outlives the fixture, so it is taken back below, ahead of the first ASSERT that
    // could leave the test.
    SetInstanceProgramForTest(QString::fromStdString(program.string()));
    EditorFrame& frame = StartFrame();
    frame.OnCommand(ID_FILE_NEW);
    const std::string record = program.string() + ".record";
    // Waits at most 500 times 10 ms, about 5 seconds, for the started program to leave its record.
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(10ms);
    // The record can exist before its content is complete, so the writer gets a moment to finish.
    std::this_thread::sleep_for(50ms);
    SetInstanceProgramForTest(QString());
    char folder[4096] = {};
    ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
    // The record is the number of arguments, 0, followed by the working folder, which the new
    // process shares with this one.
    EXPECT_EQ(ReadFile(record), "0\n" + std::string(folder) + "\n");
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Untitled - Palisar config"))
        << "the running editor is not touched";
}

TEST_F(DocumentCommandsTest, NewStartsTheRealProgramWhichRunsOnItsOwn) {
    SetInstanceProgramForTest(QStringLiteral(QUILLET_PROGRAM));
    qint64 pid = 0;
    ASSERT_TRUE(StartAnotherInstance(&pid));
    SetInstanceProgramForTest(QString());
    ASSERT_GT(pid, 0);
    // Until the child has replaced its image, /proc shows the command line of the process it was
    // forked from.
    std::this_thread::sleep_for(300ms);
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string arguments((std::istreambuf_iterator<char>(cmdline)), {});
    // Linux ends each argument in cmdline with a NUL byte, so the path and one NUL mean that there
    // is no further argument.
    EXPECT_EQ(arguments, std::string(QUILLET_PROGRAM) + '\0') << "the path and nothing else";
    // It waits for its user; this test started it, so it ends it.
    std::this_thread::sleep_for(700ms);
    // Signal 0 delivers nothing and just asks whether the process exists.
    EXPECT_EQ(kill(static_cast<pid_t>(pid), 0), 0) << "still running";
    // The checks since the pid was obtained are EXPECTs, so a failure there still reaches this
    // line and leaves no editor behind.
    kill(static_cast<pid_t>(pid), SIGKILL);
}

}  // namespace
}  // namespace testsupport
