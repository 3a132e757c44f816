// The document as a whole: the start, Open, Save, Save As, the question before changes
// would be lost, the close, and Undo and Redo back to the saved state.
#include <filesystem>
#include <fstream>
#include <ostream>

#include "CoreFixture.h"
#include "config/DefaultDocument.h"
#include "platform/WinUser.h"
#include "testsupport/DocumentTexts.h"

namespace quillet::core::tests {
namespace {

// The one value Edit() changes. The built-in default holds it as 1 and Edit() writes false, so a
// file that reads back 0 was written after the edit and one that reads back 1 was not. The checks
// on disk rest on that difference.
constexpr char kPopupPath[] = "Palisar/general/popup";
// Compared whole with the type of the recorded box, so a changed button set, icon or added flag
// fails the test.
constexpr unsigned kQuestion = MB_YESNOCANCEL | MB_ICONWARNING;

// Dialogs are scripted: a test queues its answers first, then makes the call that asks, then
// compares what dialogs_ and events_ recorded. An answer queued after the call would come too
// late, because the box is answered inside it.
class DocumentSessionTest : public CoreFixture {
protected:
    DocumentSession& Session() { return core_->Session(); }
    // An edit as a page makes it: a value changed, the document marked modified.
    void Edit() {
        // The document is written directly, not through an editor, so the session has to be told
        // separately. A failed ASSERT leaves only this helper: the test calling it runs on, with
        // the document not marked.
        ASSERT_TRUE(Session().Document().SetBool(kPopupPath, false));
        Session().MarkModified();
    }
    // Loads the file into a fresh document, so the result is what is on disk and not what the
    // session holds in memory.
    static std::int32_t IntIn(const std::filesystem::path& path, const char* element) {
        config::ConfigDocument doc;
        EXPECT_TRUE(doc.Load(path.string()));
        return doc.GetInt(element);
    }
    // Only writes the file and returns its path. It becomes the registered document when the test
    // passes that path to StoreLocation.
    std::string SaveDefault(const std::string& name) {
        config::ConfigDocument doc;
        EXPECT_TRUE(doc.LoadDefault());
        const std::string path = File(name).string();
        EXPECT_TRUE(doc.Save(path));
        return path;
    }
};

struct StartCase {
    const char* name;
    // None stores no location at all, while Invalid stores the location of a file that exists but
    // lacks the self mode. Both have to end at the default, by different ways.
    enum { None, Valid, Invalid } registered;
    bool defaultLoads;
    DocumentSession::StartResult result;
    const char* title;
    bool modified;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartTest : public DocumentSessionTest, public ::testing::WithParamInterface<StartCase> {};

// Uses a session of its own instead of the one in core_, because the options that replace the
// loading of the default are given at construction. The location has to be stored before Start(),
// which reads it.
TEST_P(StartTest, TheRegisteredDocumentElseTheDefaultElseInvalidResource) {
    const StartCase& c = GetParam();
    if (c.registered == StartCase::Valid) StoreLocation(SaveDefault("filter.xml"));
    if (c.registered == StartCase::Invalid)
        StoreLocation(WriteFile("filter.xml", testsupport::DocumentWithoutSelfMode()));
    DocumentSession::Options options;
    // With defaultLoads false the && stops before LoadDefault, so the document is left untouched
    // and Start() sees a plain failure. Capturing the row by reference is fine, as it outlives the
    // session.
    options.loadDefault = [&c](config::ConfigDocument& d) {
        return c.defaultLoads && d.LoadDefault();
    };
    DocumentSession session(dialogs_, events_, options);
    // Queued only for the row that shows a box. The other rows expect Start() to be silent, even
    // when the registered file turned out to be unusable.
    if (c.result == DocumentSession::StartResult::InvalidResource) Answer(IDOK);
    EXPECT_EQ(session.Start(), c.result);
    EXPECT_EQ(session.Title(), c.title);
    EXPECT_EQ(session.IsModified(), c.modified);
    if (c.result == DocumentSession::StartResult::InvalidResource) {
        ASSERT_EQ(dialogs_.boxes.size(), 1u);
        EXPECT_EQ(dialogs_.boxes[0].text, "Invalid resource");
        EXPECT_EQ(dialogs_.boxes[0].caption, "");
        EXPECT_EQ(dialogs_.boxes[0].type, static_cast<unsigned>(MB_OK));
    } else {
        EXPECT_TRUE(dialogs_.boxes.empty()) << "a missing or unusable document says nothing";
    }
}

using R = DocumentSession::StartResult;
// A start from the default is untitled and counts as modified at once, before any edit. When even
// the default fails, the title is the program's part alone and the session is not modified.
INSTANTIATE_TEST_SUITE_P(Cases, StartTest,
                         ::testing::Values(StartCase{"registered", StartCase::Valid, true,
                                                     R::Registered, "filter.xml - Palisar config",
                                                     false},
                                           StartCase{"none_registered", StartCase::None, true,
                                                     R::Default, "Untitled - Palisar config", true},
                                           StartCase{"registered_invalid", StartCase::Invalid, true,
                                                     R::Default, "Untitled - Palisar config", true},
                                           StartCase{"not_even_the_default", StartCase::None, false,
                                                     R::InvalidResource, "Palisar config", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Open and the close from each state, with each answer to the question.
struct OpenCase {
    // The flags first build the starting state, then script the answers, then give the expected
    // result. For a close, chosen is not read, and loads only decides what other.xml contains,
    // which the close does not open.
    const char* name;
    bool named;  // the registered document, else the default (untitled)
    bool edited;
    bool close;         // the close, else Open of another document
    bool chosen;        // Open: a file was chosen (else the dialog was cancelled)
    bool loads;         // Open: the chosen file is a valid document
    int answer;         // 0: no question is asked
    bool saved;         // the old document was written
    bool wentOn;        // the other document is open, or the window may close
    const char* error;  // the box after it, if any
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenCloseTest : public DocumentSessionTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenCloseTest, TheStateAndTheAnswerDecide) {
    const OpenCase& c = GetParam();
    // Written for the untitled rows too, though not registered there. It then serves as a witness:
    // it has to keep its 1, since nothing may be saved to it.
    const std::string registered = SaveDefault("filter.xml");
    if (c.named) StoreLocation(registered);
    Session().Start();
    if (c.edited) Edit();
    const std::string other = c.loads
                                  ? SaveDefault("other.xml")
                                  : WriteFile("other.xml", testsupport::DocumentWithoutSelfMode());
    if (!c.close) AnswerFile(c.chosen ? std::optional<std::string>(other) : std::nullopt);
    // The order of these two answers matters, because the question comes before the error box. In
    // open_fails_to_load the IDNO goes to the question and the IDOK to the load error.
    if (c.answer != 0) Answer(c.answer);
    if (c.error != nullptr) Answer(IDOK);
    const std::string titleBefore = Session().Title();
    const bool modifiedBefore = Session().IsModified();

    bool wentOn = false;
    if (c.close) {
        wentOn = Session().RequestClose();
    } else {
        Session().Open();
        // Success is read from the document's location, so a failed or cancelled Open shows up as
        // the old location still being there.
        wentOn = Session().Document().Location() == other;
    }
    EXPECT_EQ(wentOn, c.wentOn);
    // Counts the boxes already accounted for. The later check that the total equals it catches a
    // box no row asked for, such as a question about a clean document.
    std::size_t box = 0;
    if (c.answer != 0) {
        ASSERT_GT(dialogs_.boxes.size(), box);
        EXPECT_EQ(dialogs_.boxes[box].text,
                  "The \"filter.xml\" has  changed.\nDo you want to save the changes");
        EXPECT_EQ(dialogs_.boxes[box].caption, "Warning");
        EXPECT_EQ(dialogs_.boxes[box].type, kQuestion);
        ++box;
    }
    if (c.error != nullptr) {
        ASSERT_GT(dialogs_.boxes.size(), box);
        EXPECT_EQ(dialogs_.boxes[box].text, c.error);
        EXPECT_EQ(dialogs_.boxes[box].caption, "");
        ++box;
    }
    EXPECT_EQ(dialogs_.boxes.size(), box);
    // Edit() made the value 0 in memory, so the file holds 0 only if Yes wrote it; after No,
    // Cancel or no question it still holds the 1 from SaveDefault.
    EXPECT_EQ(IntIn(registered, kPopupPath), c.saved ? 0 : 1);
    if (!c.close && wentOn) {
        EXPECT_EQ(Session().Title(), "other.xml - Palisar config");
        EXPECT_FALSE(Session().IsModified());
        EXPECT_EQ(events_.replaced, 1);
        EXPECT_FALSE(Session().History().CanUndo()) << "the old document's steps are gone";
    } else if (!c.close) {
        // Everything stays as it was, the changes included.
        EXPECT_EQ(Session().Title(), titleBefore);
        // Matters most for open_fails_to_load: No was answered, yet the new file did not load, so
        // the old document must still be there and still count as modified. Dropping it before the
        // load succeeded would lose the edit.
        EXPECT_EQ(Session().IsModified(), modifiedBefore && !c.saved);
        EXPECT_EQ(Session().Document().GetBool(kPopupPath), !c.edited);
        EXPECT_EQ(events_.replaced, 0);
    }
}

// open_dialog_cancelled has unsaved edits and still expects no question, so the file is chosen
// first and the question follows only when there is a choice. The untitled rows are modified as
// well, yet ask nothing: their changes go without a word, on Open and on close.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenCloseTest,
    ::testing::Values(
        OpenCase{"open_yes", true, true, false, true, true, IDYES, true, true, nullptr},
        OpenCase{"open_no", true, true, false, true, true, IDNO, false, true, nullptr},
        OpenCase{"open_cancel", true, true, false, true, true, IDCANCEL, false, false, nullptr},
        OpenCase{"open_clean_asks_nothing", true, false, false, true, true, 0, false, true,
                 nullptr},
        OpenCase{"open_untitled_asks_nothing", false, true, false, true, true, 0, false, true,
                 nullptr},
        OpenCase{"open_dialog_cancelled", true, true, false, false, true, 0, false, false, nullptr},
        OpenCase{"open_fails_to_load", true, true, false, true, false, IDNO, false, false,
                 "Error loading file!\n"},
        OpenCase{"close_yes", true, true, true, false, false, IDYES, true, true, nullptr},
        OpenCase{"close_no", true, true, true, false, false, IDNO, false, true, nullptr},
        OpenCase{"close_cancel", true, true, true, false, false, IDCANCEL, false, false, nullptr},
        OpenCase{"close_untitled_loses_the_changes", false, true, true, false, false, 0, false,
                 true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentSessionTest, SaveOfAnUntitledDocumentAsksWhereAndSaveAsThenSaveGoesThere) {
    Session().Start();
    ASSERT_TRUE(Session().IsUntitled());
    // An empty choice stands for the cancelled dialog. Save() takes this way only because the
    // document has no location yet.
    AnswerFile(std::nullopt);
    Session().Save();
    ASSERT_EQ(dialogs_.choices.size(), 1u);
    EXPECT_TRUE(dialogs_.choices[0].save);
    EXPECT_EQ(dialogs_.choices[0].title, "Save As");
    EXPECT_EQ(dialogs_.choices[0].filters, std::vector<std::string>{"XML Files (*.xml)"});
    EXPECT_EQ(dialogs_.choices[0].defaultExtension, "xml");
    EXPECT_TRUE(dialogs_.choices[0].promptOverwrite);
    EXPECT_TRUE(Session().IsUntitled()) << "cancelled: untitled and modified";
    EXPECT_TRUE(Session().IsModified());
    // No page was stored, so the choice of a file comes before the store: cancelling leaves the
    // document without even the values on the shown page.
    EXPECT_EQ(events_.stores, 0);

    const std::string path = File("mine.xml").string();
    AnswerFile(path);
    Session().SaveAs();
    EXPECT_EQ(Session().Title(), "mine.xml - Palisar config");
    EXPECT_FALSE(Session().IsModified());
    EXPECT_EQ(events_.stores, 1) << "the shown page is stored before the save";
    Edit();
    // Edit() made the document modified again, and no file choice is queued now: the location
    // taken by SaveAs() is used without asking.
    Session().Save();
    EXPECT_EQ(IntIn(path, kPopupPath), 0);
    EXPECT_FALSE(Session().IsModified());
    // A clean document is written again by Save all the same.
    std::filesystem::remove(path);
    Session().Save();
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(DocumentSessionTest, AFailedSaveSaysSoAndChangesNothingAndYesThenAFailedSaveStops) {
    StoreLocation(SaveDefault("filter.xml"));
    Session().Start();
    Edit();
    // A folder where the file was: no save can write there.
    const std::filesystem::path blocked = File("blocked");
    std::filesystem::create_directories(blocked / "in");
    // The chosen path is an existing folder, so the write fails after a valid choice, not at the
    // dialog.
    AnswerFile((blocked / "in").string());
    Answer(IDOK);
    Session().SaveAs();
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(dialogs_.boxes[0].text, "Error writing file!\n");
    // The old name stays because the new location counts only once the write has succeeded.
    // Otherwise the next Save() would go to a place that cannot be written.
    EXPECT_EQ(Session().Title(), "filter.xml - Palisar config");
    EXPECT_TRUE(Session().IsModified());
    // The registered file goes, and its name becomes a folder: Yes cannot save, so the
    // close stops instead of losing the changes.
    std::filesystem::remove(File("filter.xml"));
    // The file has to be removed first, since a folder cannot be created over it. Creating the
    // inner folder makes filter.xml itself a folder that is not empty.
    std::filesystem::create_directories(File("filter.xml") / "x");
    // The first answer is for the question and the second for the error box that follows the
    // failed save.
    Answer(IDYES);
    Answer(IDOK);
    EXPECT_FALSE(Session().RequestClose());
    EXPECT_EQ(dialogs_.boxes.back().text, "Error writing file!\n");
}

TEST_F(DocumentSessionTest, UndoingToTheSavedStateMakesTheDocumentUnmodified) {
    StartWith({"a.example"});
    SiteListEditor& allowed = Show(SiteList::Allowed);
    ASSERT_TRUE(allowed.AddSite("b.example"));
    EXPECT_TRUE(Modified());
    Session().Undo();
    EXPECT_FALSE(Modified()) << "back where it was loaded";
    Session().Redo();
    EXPECT_TRUE(Modified());
    // The save moves the clean point. The load left it before the added site and the save puts it
    // after, so the undo that made the document clean above now makes it modified, and the redo
    // makes it clean.
    Session().Save();
    EXPECT_FALSE(Modified());
    EXPECT_TRUE(Session().History().CanUndo()) << "a save keeps the history";
    Session().Undo();
    EXPECT_TRUE(Modified());
    EXPECT_EQ(Entries(SiteList::Allowed), std::vector<std::string>{"a.example"});
    Session().Redo();
    EXPECT_FALSE(Modified()) << "back where it was saved";
}

// The default was not read from a file, so there is no saved state to come back to: the undo takes
// the site away again, but the document stays modified.
TEST_F(DocumentSessionTest, TheUntitledDefaultIsNeverCleanWhateverIsUndone) {
    Session().Start();
    SiteListEditor& allowed = Show(SiteList::Allowed);
    ASSERT_TRUE(allowed.AddSite("b.example"));
    Session().Undo();
    EXPECT_TRUE(Modified());
    EXPECT_TRUE(Entries(SiteList::Allowed).empty());
}

TEST_F(DocumentSessionTest, NewStartsAnotherInstanceAndLeavesThisOneAlone) {
    int started = 0;
    DocumentSession::Options options;
    // Replaces the start of a real process with a counter. The counter is declared before the
    // session, so it is still alive whenever the session calls this.
    options.startInstance = [&started] { ++started; };
    DocumentSession session(dialogs_, events_, options);
    session.Start();
    session.NewInstance();
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(session.IsUntitled());
    // The session holds a modified, untitled document, and still nothing is asked: starting
    // another instance puts no changes at risk.
    EXPECT_TRUE(dialogs_.boxes.empty());
}

}  // namespace
}  // namespace quillet::core::tests
