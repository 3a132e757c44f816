// The locator dialog as its user meets it: opening, OK, Cancel and Browse, on the real
// dialog with the window kit's seams answering message boxes and file dialogs.
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "DialogDriver.h"
#include "FakeBrowser.h"
#include "LoopbackHttpServer.h"
#include "LocatorFixture.h"
#include "config/ConfigLocation.h"
#include "config/DefaultDocument.h"
#include "locator/LocatorDialog.h"
#include "locator/LocatorResources.h"
#include "platform/HostServices.h"
#include "platform/Registry.h"
#include "platform/qt/FileDialog.h"
#include "platform/qt/IconRegistry.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/WindowRegistry.h"

namespace testsupport {

using namespace locator;  // the code under test
namespace {

using platform::qt::RecordedFileDialogs;
using platform::qt::RecordedMessageBoxes;

// Compared character for character, including the two blanks before the second "XML" and the line
// break at the end.
const QString kInvalidMessage =
    QStringLiteral("Invalid structure of Palisar XML file or invalid path to Palisar  XML file\n");

// Runs the real dialog against a fake launcher. Message boxes and file dialogs are answered from
// lists the test fills, and what was shown is recorded for checking afterwards.
class LocatorDialogTest : public testsupport::LocatorFixture {
protected:
    void SetUp() override {
        testsupport::LocatorFixture::SetUp();
        // The answers and recordings live outside the fixture object, so they are cleared before
        // and after each test; otherwise one test's leftovers would be counted in the next.
        ResetSeams();
        // Any box the dialog shows is answered at once, so none can hold a test up.
        platform::qt::AnswerMessageBoxesByDefault(true);
    }
    void TearDown() override {
        ResetSeams();
        testsupport::LocatorFixture::TearDown();
    }
    static void ResetSeams() {
        platform::qt::ClearMessageBoxAnswers();
        platform::qt::ClearRecordedMessageBoxes();
        platform::qt::ClearFileDialogAnswers();
        platform::qt::ClearRecordedFileDialogs();
    }

    // Plays the script on the fixture's one dialog object, which a test may run several times in a
    // row.
    INT_PTR Run(const TemplateDialogScript& script) { return RunDialog(dialog_, script); }

    // The user types `text` and presses OK; the dialog is cancelled afterwards if it stayed
    // open. `stayedOpen` tells which happened.
    INT_PTR TypeAndOk(const std::string& text, bool* stayedOpen = nullptr) {
        return Run([&](TemplateDialog& d) {
            TypeLocation(d, QString::fromStdString(text));
            Press(d, IDOK);
            // Read before the cancel below, after which the dialog has ended in either case.
            if (stayedOpen) *stayedOpen = !d.HasEnded();
            // Without this, a refused location would leave the dialog open until RunDialog's guard
            // ends it a minute later.
            if (!d.HasEnded()) Press(d, IDCANCEL);
        });
    }

    // `dialog` is only compared, never used: it is gone by now. The box's detail is the
    // cause for the location tried, `cause`.
    static void ExpectOneInvalidLocationMessage(const void* dialog, const std::string& cause) {
        const auto boxes = RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, kInvalidMessage);
        EXPECT_EQ(boxes[0].detail.toStdString(), cause);
        EXPECT_EQ(boxes[0].caption, QStringLiteral("Error"));
        // The type packs the icon and the buttons into one number. Each is masked out and compared
        // alone, so other flags in it do not matter.
        EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONERROR);
        EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_OK);
        EXPECT_EQ(static_cast<const void*>(boxes[0].parent), dialog)
            << "the box belongs to the dialog";
    }

    // Declared before dialog_ because dialog_ is built with a reference to it. Members are
    // destroyed in reverse order, so the launcher is still there when the dialog goes.
    FakeLauncher launcher_;
    LocatorDialog dialog_{launcher_};
};

TEST_F(LocatorDialogTest, OpensAsTheTemplateSaysWithTheStoredLocation) {
    // The stored location is shown, not loaded: it names no file, yet no message appears.
    const std::string stored = File("not-there.xml").string();
    StoreLocation(stored);
    const INT_PTR result = Run([&](TemplateDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Set Palisar Config file URL"));
        EXPECT_FALSE(d.windowIcon().isNull());
        EXPECT_EQ(LocationText(d), QString::fromStdString(stored));

        QComboBox* field = LocationField(d);
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->isEditable());
        // The stored location is the field's text and not an entry in its drop-down list, which
        // stays empty.
        EXPECT_EQ(field->count(), 0);
        ASSERT_NE(field->lineEdit(), nullptr);
        EXPECT_EQ(field->lineEdit()->maxLength(), kLocationFieldChars);

        for (int id : {IDC_BROWSE, IDC_BROWSER}) {
            QPushButton* button = Button(d, id);
            ASSERT_NE(button, nullptr);
            // Browse and the browser button show an icon and no text, so a missing icon would
            // leave them blank.
            EXPECT_TRUE(button->text().isEmpty());
            EXPECT_FALSE(button->icon().isNull()) << id;
            EXPECT_EQ(button->iconSize(), QSize(16, 16)) << id;
        }
        ASSERT_NE(Button(d, IDOK), nullptr);
        EXPECT_TRUE(Button(d, IDOK)->isDefault());
        EXPECT_EQ(Button(d, IDOK)->text(), QStringLiteral("OK"));
        EXPECT_FALSE(Button(d, IDCANCEL)->isDefault());
        EXPECT_EQ(Button(d, IDCANCEL)->text(), QStringLiteral("Cancel"));
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(LocatorDialogTest, WithoutAKeyItIsCreatedAndCancelLeavesNoValue) {
    ASSERT_FALSE(testsupport::LocationKeyExists());
    const INT_PTR result = Run([&](TemplateDialog& d) {
        // The script runs once the dialog shows, so the key is created on opening and does not
        // wait for OK.
        EXPECT_TRUE(testsupport::LocationKeyExists());
        EXPECT_EQ(LocationText(d), QString());
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    // Cancel does not take back the key that opening created; it just leaves it without a value.
    EXPECT_TRUE(testsupport::LocationKeyExists());
    EXPECT_FALSE(testsupport::ReadStoredLocation());
}

struct CancelCase {
    const char* name;
    // Has to end the dialog. One that stays open would run into RunDialog's time limit and give
    // kTimedOut instead of IDCANCEL.
    std::function<void(TemplateDialog&)> act;
    friend void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }
};

class CancelTest : public LocatorDialogTest, public ::testing::WithParamInterface<CancelCase> {};

// A valid document is typed first, so OK would have accepted it. That the old value survives is
// therefore due to the way the dialog was left.
TEST_P(CancelTest, EndsWithTwoAndTouchesNothing) {
    StoreLocation("/srv/old.xml");
    const std::string valid = SaveDefaultDocument("palisar.xml");
    const INT_PTR result = Run([&](TemplateDialog& d) {
        TypeLocation(d, QString::fromStdString(valid));
        GetParam().act(d);
    });
    EXPECT_EQ(result, IDCANCEL);
    const auto value = testsupport::ReadStoredLocation();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->bytes, std::string("/srv/old.xml") + '\0');
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CancelTest,
    ::testing::Values(CancelCase{"CancelButton", [](TemplateDialog& d) { Press(d, IDCANCEL); }},
                      CancelCase{"Escape",
                                 [](TemplateDialog& d) {
                                     // The key goes to the edit line inside the combo box, where a
                                     // user would be typing, so it has to get from there to the
                                     // dialog.
                                     QTest::keyClick(LocationField(d)->lineEdit(), Qt::Key_Escape);
                                 }},
                      CancelCase{"CloseBox", [](TemplateDialog& d) { d.close(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocatorDialogTest, TheDefaultDocumentIsStoredAsTypedAndEndsWithOne) {
    const std::string path = SaveDefaultDocument("palisar.xml");
    // IDOK comes back just when the dialog ended on OK by itself; if it had stayed open, TypeAndOk
    // would have cancelled it.
    EXPECT_EQ(TypeAndOk(path), IDOK);
    const auto value = testsupport::ReadStoredLocation();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, REG_SZ);
    EXPECT_EQ(value->bytes, path + '\0');
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    // No override cursor may be left on the application's stack, or the wait cursor would remain
    // after the dialog has gone.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "wait cursor restored";
}

TEST_F(LocatorDialogTest, EnterPressesOk) {
    const std::string path = SaveDefaultDocument("palisar.xml");
    const INT_PTR result = Run([&](TemplateDialog& d) {
        TypeLocation(d, QString::fromStdString(path));
        // Return is sent to the edit line, not to the OK button, so this covers the default button
        // being pressed from the field.
        QTest::keyClick(LocationField(d)->lineEdit(), Qt::Key_Return);
        if (!d.HasEnded()) Press(d, IDCANCEL);
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_TRUE(testsupport::ReadStoredLocation());
}

// Needed ahead of its definition: InvalidCase takes a reference to the fixture, while the fixture
// needs the complete InvalidCase as its parameter type.
class InvalidLocationTest;

struct InvalidCase {
    const char* name;
    // The text to type, made in the test's folder.
    std::function<std::string(InvalidLocationTest&)> text;
    // The box's detail after the text typed and ": ".
    const char* cause;
    friend void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.name; }
};

class InvalidLocationTest : public LocatorDialogTest,
                            public ::testing::WithParamInterface<InvalidCase> {
public:
    // The lambdas in the case list are not members of the fixture, so they make their files
    // through these public methods.
    std::string Write(const std::string& name, const std::string& content) {
        return WriteFile(name, content);
    }
    std::string Path(const std::string& name) { return File(name).string(); }
    std::string WithoutSelfMode() { return WriteFile("noselfmode.xml", DocumentWithoutSelfMode()); }
    std::string DefaultAt(const std::string& name) { return SaveDefaultDocument(name); }
};

TEST_P(InvalidLocationTest, ShowsTheMessageKeepsTheDialogOpenAndStoresNothing) {
    // Called before the dialog opens, so the case's file is in place by the time OK checks it.
    const std::string text = GetParam().text(*this);
    QString shownAfter;
    const void* shownBy = nullptr;
    const INT_PTR result = Run([&](TemplateDialog& d) {
        shownBy = &d;
        TypeLocation(d, QString::fromStdString(text));
        Press(d, IDOK);
        EXPECT_FALSE(d.HasEnded());
        // Read while the dialog is open, because the field can no longer be asked once Run has
        // returned.
        shownAfter = LocationText(d);
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    ExpectOneInvalidLocationMessage(
        shownBy, text.empty() ? GetParam().cause : text + ": " + GetParam().cause);
    EXPECT_EQ(shownAfter, QString::fromStdString(text)) << "the field keeps its text";
    // The key is there because opening the dialog created it. The refused location must not have
    // become its value.
    EXPECT_TRUE(testsupport::LocationKeyExists());
    EXPECT_FALSE(testsupport::ReadStoredLocation());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "wait cursor restored";
}

INSTANTIATE_TEST_SUITE_P(
    Locations, InvalidLocationTest,
    ::testing::Values(
        InvalidCase{"EmptyField", [](auto&) { return std::string(); }, "no location given"},
        InvalidCase{"WithoutSelfMode", [](InvalidLocationTest& t) { return t.WithoutSelfMode(); },
                    "missing element Palisar/schedule/self/mode"},
        InvalidCase{"NotXml", [](InvalidLocationTest& t) { return t.Write("a.xml", "<Palisar>"); },
                    "line 1, column 10: unexpected end of document"},
        InvalidCase{"MissingFile", [](InvalidLocationTest& t) { return t.Path("missing.xml"); },
                    "No such file or directory"},
        // Typed text is taken as it is: no blanks are trimmed.
        InvalidCase{"BlankBeforePath",
                    [](InvalidLocationTest& t) { return " " + t.DefaultAt("palisar.xml"); },
                    "No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocatorDialogTest, AnHttpUrlIsValidatedAndStoredExactlyAsTyped) {
    testsupport::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    server.Serve("/settings/palisar.xml", std::string(config::DefaultDocumentText()));
    const std::string url = server.Url("/settings/palisar.xml");
    EXPECT_EQ(TypeAndOk(url), IDOK);
    // The last request is for the path as typed, so the document that was accepted came from there
    // and not from the slashed form.
    EXPECT_EQ(server.LastRequestLine(), "GET /settings/palisar.xml HTTP/1.1");
    const auto value = testsupport::ReadStoredLocation();
    ASSERT_TRUE(value);
    // The slash used while checking is for the request alone. The registry gets the URL the user
    // typed, plus its NUL.
    EXPECT_EQ(value->bytes, url + '\0') << "no slash appended";
}

TEST_F(LocatorDialogTest, ARefusedUrlNamesTheServersAnswerOrTheFailedConnection) {
    testsupport::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    std::string closed;
    {
        // This server exists just to obtain a port. It is destroyed at the end of the block, so a
        // connection to its URL is refused afterwards.
        testsupport::LoopbackHttpServer gone;
        ASSERT_TRUE(gone.IsRunning());
        closed = gone.Url("/palisar.xml");
    }
    // The two causes name different forms of the URL. After a 404 the plain one is named, while a
    // refused connection is reported for the slashed one, as that was the first tried.
    const struct {
        std::string url;
        std::string cause;
    } cases[] = {
        {server.Url("/missing.xml"), server.Url("/missing.xml") + ": HTTP 404"},
        // The readers' slashed form was tried first; curl names the refused connection.
        {closed, closed + "/: Failed to connect"},
    };
    for (const auto& c : cases) {
        // Recordings add up over the runs in this loop, so they are cleared for each case to make
        // the count of one box hold.
        platform::qt::ClearRecordedMessageBoxes();
        EXPECT_EQ(TypeAndOk(c.url), IDCANCEL) << c.url;
        const auto boxes = RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.url;
        EXPECT_EQ(boxes[0].text, kInvalidMessage);
        // rfind with position 0 tests for a prefix: the detail must begin with the cause, and
        // whatever curl adds after it is left open.
        EXPECT_EQ(boxes[0].detail.toStdString().rfind(c.cause, 0), 0u)
            << boxes[0].detail.toStdString();
    }
    EXPECT_FALSE(testsupport::ReadStoredLocation());
}

TEST_F(LocatorDialogTest, AKeyThatCannotBeOpenedOnOkStoresNothingAndShowsNothing) {
    const std::string path = SaveDefaultDocument("palisar.xml");
    bool stayedOpen = false;
    const INT_PTR result = Run([&](TemplateDialog& d) {
        // Someone removes the key while the dialog is open.
        ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, config::ConfigKey), ERROR_SUCCESS);
        // The document is valid, so the check passes and the missing key is what stops OK.
        TypeLocation(d, QString::fromStdString(path));
        Press(d, IDOK);
        stayedOpen = !d.HasEnded();
        if (!d.HasEnded()) Press(d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    // Unlike an invalid location, a key that cannot be opened brings up no box; the dialog just
    // stays open.
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_FALSE(testsupport::LocationKeyExists()) << "OK creates no key";
}

TEST_F(LocatorDialogTest, AWriteThatFailsKeepsTheDialogOpen) {
    // Gives the key an old value, so the end of the test can tell a kept value from a lost or
    // half-written one.
    StoreLocation("/srv/old.xml");
    const std::string path = SaveDefaultDocument("palisar.xml");
    // A folder where the registry writes its new file: the key opens, the write fails.
    std::filesystem::create_directories(platform::RegistryFolder() + "/HKEY_CURRENT_USER.reg.tmp");
    bool stayedOpen = false;
    EXPECT_EQ(TypeAndOk(path, &stayedOpen), IDCANCEL);
    // A failed write counts as not done: the dialog does not end with IDOK, and the user can try
    // again or cancel.
    EXPECT_TRUE(stayedOpen);
    const auto value = testsupport::ReadStoredLocation();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->bytes, std::string("/srv/old.xml") + '\0');
}

TEST_F(LocatorDialogTest, BrowseChecksTheChosenFileBeforeItFillsTheField) {
    const std::string valid = SaveDefaultDocument("palisar.xml");
    const std::string invalid = WriteFile("noselfmode.xml", DocumentWithoutSelfMode());
    // The answers are used up in order, one for each press of Browse: the invalid file, then
    // nullopt for a cancelled file dialog, then the valid file.
    platform::qt::SetNextFileDialogAnswer(QString::fromStdString(invalid));
    platform::qt::SetNextFileDialogAnswer(std::nullopt);
    // Without an extension the dialog's default extension names the file.
    platform::qt::SetNextFileDialogAnswer(QString::fromStdString(File("palisar").string()));

    std::vector<QString> shown;
    const void* shownBy = nullptr;
    const INT_PTR result = Run([&](TemplateDialog& d) {
        shownBy = &d;
        TypeLocation(d, QStringLiteral("typed.xml"));
        Press(d, IDC_BROWSE);  // invalid file: message, field unchanged
        shown.push_back(LocationText(d));
        Press(d, IDC_BROWSE);  // the user cancels
        shown.push_back(LocationText(d));
        Press(d, IDC_BROWSE);  // valid file
        shown.push_back(LocationText(d));
        EXPECT_FALSE(d.HasEnded());
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    // The first two presses leave the typed text alone. The third was answered with "palisar",
    // which became "palisar.xml" and so equals the path of the valid document.
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("typed.xml"), QStringLiteral("typed.xml"),
                                           QString::fromStdString(valid)}));
    // One box for three presses: neither the cancelled choice nor the valid one may show a
    // message. Its detail names the chosen file, not the text in the field.
    ExpectOneInvalidLocationMessage(shownBy,
                                    invalid + ": missing element Palisar/schedule/self/mode");
    EXPECT_FALSE(testsupport::ReadStoredLocation()) << "browsing stores nothing";

    const auto dialogs = RecordedFileDialogs();
    // The cancelled press counts too, since each press opens a file dialog, whatever the answer.
    ASSERT_EQ(dialogs.size(), 3u);
    for (const auto& options : dialogs) {
        EXPECT_EQ(options.filters, QStringList{QStringLiteral("XML Files (*.xml)")});
        EXPECT_EQ(options.defaultExtension, QStringLiteral("xml"));
        EXPECT_TRUE(options.mustExist);
    }
}

TEST_F(LocatorDialogTest, CentresOnTheWorkAreaWithoutAnOwnerAndOnItsOwnerWithOne) {
    QPoint centreAlone;
    Run([&](TemplateDialog& d) {
        centreAlone = d.frameGeometry().center();
        Press(d, IDCANCEL);
    });
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    // manhattanLength adds the horizontal and vertical distances. Being off by 2 each way gives 4
    // and passes, 3 and 2 give 5 and fail; this leaves room for rounding when odd sizes are
    // halved.
    EXPECT_LE((centreAlone - workArea.center()).manhattanLength(), 4);

    QWidget owner;
    // Without its frame, this rectangle has its centre at about (289, 259). A dialog centred on
    // the work area would miss it wherever that area's centre lies elsewhere.
    owner.setGeometry(40, 60, 500, 400);
    owner.show();
    QPoint centreOwned;
    // The same dialog object runs a second time, so its place must be worked out anew on each
    // opening and not kept from the first run.
    RunDialog(
        dialog_,
        [&](TemplateDialog& d) {
            centreOwned = d.frameGeometry().center();
            Press(d, IDCANCEL);
        },
        platform::qt::HwndFor(&owner));
    EXPECT_LE((centreOwned - owner.frameGeometry().center()).manhattanLength(), 4);
}

TEST_F(LocatorDialogTest, WithoutAWindowKitTheDialogCannotBeCreated) {
    // Takes the host services away while `none` is in scope, so there is nothing to create a
    // window with.
    platform::ScopedHostServices none(nullptr);
    // Called directly and not through RunDialog, because no dialog appears that a script could be
    // played on.
    EXPECT_EQ(RunLocator(launcher_), -1);
    // Opening the dialog normally creates the key, so its absence shows that the opening steps did
    // not run.
    EXPECT_FALSE(testsupport::LocationKeyExists()) << "nothing ran";
}

}  // namespace
}  // namespace testsupport
