// Tip of the Day, About, Contents and On the Web on the real frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "FrameFixture.h"
#include "ModalScript.h"
#include "config/ConfigLocation.h"
#include "editor/BuildSettings.h"
#include "editor/EditorResources.h"
#include "editor/HelpCommands.h"
#include "editor/TipDialog.h"
#include "editor/TipsSetting.h"
#include "platform/Registry.h"
#include "platform/qt/ShellOpen.h"

namespace testsupport {

using namespace editor;  // the code under test
namespace {

// The file of the Part's example: a comment, an empty line, A, an indented line, B.
constexpr char kTips[] = "; comment\n\nTip A\n indented\nTip B\n";

// Gives each test its own program folders, records what would be opened in the user's programs
// instead of opening it, and offers helpers for the stored "Tips" value and the dialog's controls.
// The dialogs are modal, so a test sets up its ModalScript before the call that opens one; the
// script then works the dialog from inside that call and has to end it. Results gathered by the
// script are mostly compared afterwards.
class TipsFixture : public FrameFixture {
protected:
    // The base runs first because folder_ is used right after it.
    void SetUp() override {
        FrameFixture::SetUp();
        std::filesystem::create_directories(folder_ / "bin");
        std::filesystem::create_directories(folder_ / "share");
        platform::qt::SetShellOpenRecording(true);
        // The record is shared by the whole process, so entries from an earlier test are dropped
        // before counting starts.
        platform::qt::ClearRecordedShellOpens();
    }
    // Undoes this class's own settings first and leaves the base for last, the reverse of SetUp.
    void TearDown() override {
        platform::qt::SetShellOpenRecording(false);
        platform::qt::ClearRecordedShellOpens();
        FrameFixture::TearDown();
    }
    // The frame with the test's own program folders: bin/ (beside the program), share/.
    EditorFrame& Start() {
        EditorFrame::Options options;
        // The order counts: a file in bin is preferred to the same file in share.
        options.programFileFolders = {folder_ / "bin", folder_ / "share"};
        return StartFrame(std::move(options));
    }
    // The folder named by where must exist already; SetUp makes bin and share.
    void WriteTips(const std::string& content, const char* where = "bin") {
        WriteFile(std::string(where) + "/Tips.tip", content);
    }
    // Needed by the tests that expect a value to be stored, since storing does not create the key
    // itself. A failed ASSERT here leaves this helper, not the test that called it.
    static void CreateConfigKey() {
        UniqueHKey key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, config::ConfigKey, KEY_ALL_ACCESS, key.put()),
                  ERROR_SUCCESS);
    }
    // The stored "Tips" value, -1 when there is none.
    static long long StoredTips() {
        UniqueHKey key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, config::ConfigKey, 0, KEY_QUERY_VALUE, key.put()) !=
            ERROR_SUCCESS) {
            // A DWORD runs from 0 to 4294967295, so in a long long -1 cannot be mistaken for a
            // stored value. An absent key and an absent value give the same result.
            return -1;
        }
        DWORD value = 0;
        // Goes in as the size of the buffer, 4 bytes, so a longer value fails the query and also
        // reads as -1.
        DWORD size = sizeof value;
        if (RegQueryValueExA(key.get(), kTipsValueName, nullptr, reinterpret_cast<BYTE*>(&value),
                             &size) != ERROR_SUCCESS) {
            return -1;
        }
        return value;
    }
    // The widget must be a TipDialog, as the result of the cast is dereferenced unchecked. The
    // scripts that use it ask for that class by name.
    static TipDialog& Tip(QWidget& w) { return *qobject_cast<TipDialog*>(&w); }
    static QCheckBox* StartupBox(QWidget& w) {
        return qobject_cast<QCheckBox*>(Tip(w).Control(IDC_STARTUP));
    }
    // A click on the box's square.
    static void ClickStartupBox(QWidget& w) {
        QCheckBox* box = StartupBox(w);
        // QTest clicks the middle of a widget unless told otherwise, and a check box reacts just
        // on its square and its text. A point 6 pixels from the left edge hits it however wide the
        // layout makes the box.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    static QPushButton* Button(QWidget& w, int id) {
        return qobject_cast<QPushButton*>(Tip(w).Control(id));
    }
};

TEST_F(TipsFixture, StartUpShowsTheFirstTipOnceTheFrameIsUpAndNextTipCycles) {
    WriteTips(kTips);
    std::vector<std::string> shown;
    bool checked = false;
    // In place before Start, because the tip opens during the start and the script must be there
    // to answer it.
    ModalScript script(QStringLiteral("TipDialog"), [&](QWidget& w) {
        checked = StartupBox(w)->isChecked();
        shown.push_back(Tip(w).CurrentTip());
        // Two clicks on a file with two tips: the first goes from A to B, the second passes the
        // end and comes back to A. The comment, the empty line and the indented line are skipped
        // on the way.
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(Button(w, IDC_NEXT_TIP), Qt::LeftButton);
            shown.push_back(Tip(w).CurrentTip());
        }
        // Ends the dialog, so that the modal call inside Start can return.
        QTest::mouseClick(Button(w, IDOK), Qt::LeftButton);
    });
    Start();
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_TRUE(script.OwnerWasShown()) << "the tip came before the frame";
    EXPECT_EQ(shown, (std::vector<std::string>{"Tip A\n", "Tip B\n", "Tip A\n"}));
    // Once the tip is closed the frame is active again and shows its first page.
    Settle();
    EXPECT_EQ(Frame().ShownCategory(), CATEGORY_GENERAL);
    EXPECT_TRUE(checked) << "without a Tips value the box is set";
    // No ConfigKey: OK stores nothing and creates no key.
    EXPECT_EQ(StoredTips(), -1);
}

TEST_F(TipsFixture, OkAfterClearingTheBoxStoresZeroAndTheNextStartShowsNoTip) {
    WriteTips(kTips);
    // Without the key, OK would have nowhere to store the 0.
    CreateConfigKey();
    std::vector<bool> before;  // the box as each opening shows it
    ModalScript script(QStringLiteral("TipDialog"), [&](QWidget& w) {
        before.push_back(StartupBox(w)->isChecked());
        // Toggles whatever the box shows: the first opening goes from set to clear and stores 0,
        // the one from the menu goes from clear to set and stores 1.
        ClickStartupBox(w);
        QTest::mouseClick(Button(w, IDOK), Qt::LeftButton);
    });
    Start();
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(StoredTips(), 0);
    // The second start has to read the stored value afresh, so the first frame is closed before
    // it.
    CloseFrame();
    Start();
    EXPECT_EQ(script.Runs(), 1) << "the second start showed a tip";
    // The menu command still shows the tips, with the box clear; setting it stores 1.
    Frame().OnCommand(ID_HELP_TIP);
    EXPECT_EQ(script.Runs(), 2);
    // Two entries for three chances: the start with the box set, no dialog at the second start,
    // then the menu command with the box clear.
    EXPECT_EQ(before, (std::vector<bool>{true, false}));
    EXPECT_EQ(StoredTips(), 1);
}

TEST_F(TipsFixture, EscapeAfterClearingTheBoxStoresNothing) {
    WriteTips(kTips);
    // With the key present, the -1 at the end is due to Escape; without it even OK would have
    // stored nothing.
    CreateConfigKey();
    ModalScript script(QStringLiteral("TipDialog"), [&](QWidget& w) {
        ClickStartupBox(w);
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    Start();
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(StoredTips(), -1);
}

TEST_F(TipsFixture, NoTipsFileShowsNothingAtStartOrFromTheMenu) {
    // The script should not run. Its Escape is there so that an unexpected dialog ends and the
    // count fails, rather than the test waiting on it.
    ModalScript script(QStringLiteral("TipDialog"),
                       [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); });
    Start();
    // The command is as quiet as the start: no dialog and no message when neither program folder
    // has the file.
    Frame().OnCommand(ID_HELP_TIP);
    Settle();
    EXPECT_EQ(script.Runs(), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(TipsFixture, EveryOpeningStartsAtTheFirstTipAndTheDataFolderServesToo) {
    // Only the installed data folder has the file; a stored 0 keeps the start quiet.
    WriteTips(kTips, "share");
    CreateConfigKey();
    // Asserted, because a setting that was not stored would let the tip open during Start and
    // upset the counts.
    ASSERT_TRUE(StoreTipsAtStartup(false));
    std::vector<std::string> first;
    ModalScript script(QStringLiteral("TipDialog"), [&](QWidget& w) {
        EXPECT_FALSE(StartupBox(w)->isChecked());
        first.push_back(Tip(w).CurrentTip());
        // Leaves the dialog at Tip B. The next opening must show Tip A again, which proves that
        // the place in the file is not kept between openings.
        QTest::mouseClick(Button(w, IDC_NEXT_TIP), Qt::LeftButton);
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    Start();
    EXPECT_EQ(script.Runs(), 0);
    Frame().OnCommand(ID_HELP_TIP);
    Frame().OnCommand(ID_HELP_TIP);
    EXPECT_EQ(first, (std::vector<std::string>{"Tip A\n", "Tip A\n"}));
}

TEST_F(TipsFixture, AFileWithoutATipEndsTheReadingAndShowsNoText) {
    // Two comments and an empty line, so the search for a tip reaches the end of the file without
    // finding one.
    WriteTips("; only\n; comments\n\n");
    CreateConfigKey();
    ASSERT_TRUE(StoreTipsAtStartup(false));
    Start();
    // A start value that no tip has, so an empty string afterwards must have come from the dialog.
    std::string tip = "unread";
    ModalScript script(QStringLiteral("TipDialog"), [&](QWidget& w) {
        // The search must give up after a fruitless pass; starting over until a tip turned up
        // would never end with this file.
        QTest::mouseClick(Button(w, IDC_NEXT_TIP), Qt::LeftButton);
        tip = Tip(w).CurrentTip();
        QTest::mouseClick(Button(w, IDOK), Qt::LeftButton);
    });
    Frame().OnCommand(ID_HELP_TIP);
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(tip, "");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(TipsFixture, AFileGoneAtTheSecondLookLeavesNoTipAndNextTipDisabled) {
    Start();
    // The first argument opens the tips file for the dialog. Returning false plays the case where
    // the file was there at the first look and is gone when the dialog wants it.
    TipDialog dialog([](TipsFile&) { return false; }, &Frame());
    // Both flags begin as true, so the false expected below must have been read from the dialog.
    bool nextEnabled = true;
    bool checked = true;
    ModalScript script(QStringLiteral("TipDialog"), [&](QWidget& w) {
        nextEnabled = Button(w, IDC_NEXT_TIP)->isEnabled();
        checked = StartupBox(w)->isChecked();
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.Run(), IDCANCEL);
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_FALSE(nextEnabled);
    // Clear even though no value is stored, a case in which the box is set when the tips can be
    // read.
    EXPECT_FALSE(checked);
    EXPECT_EQ(dialog.CurrentTip(), "");
}

TEST_F(TipsFixture, AFileThatCannotRewindSaysSoAndKeepsItsTip) {
    Start();
    int fds[2];
    // A pipe can be read but not rewound, which makes the return to the first tip fail on purpose.
    ASSERT_EQ(::pipe(fds), 0);
    // Nine bytes, the eight of the text and the newline, wait in the pipe's buffer without a
    // reader. Closing the write end afterwards gives the reader an end of file; with it open the
    // read would block.
    ASSERT_EQ(::write(fds[1], "Only tip\n", 9), 9);
    ::close(fds[1]);
    TipDialog dialog(
        [&](TipsFile& file) {
            // The read end is handed over here as a stream, and the test does not close it itself.
            file.Adopt(::fdopen(fds[0], "rb"));
            return true;
        },
        &Frame());
    std::string after;
    ModalScript script(QStringLiteral("TipDialog"), [&](QWidget& w) {
        // Queued before the click, since the message box opens and must be answered while the
        // click is being handled.
        Answer(IDOK);
        // The file holds one tip, so this click runs into the end and needs the rewind that fails.
        QTest::mouseClick(Button(w, IDC_NEXT_TIP), Qt::LeftButton);
        after = Tip(w).CurrentTip();
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    dialog.Run();
    EXPECT_EQ(after, "Only tip\n");
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Trouble reading the tips file"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    // The box belongs to the tip dialog rather than the frame, as the dialog is the window the
    // user is working in.
    EXPECT_EQ(boxes[0].parent, &dialog);
}

// Template 204 on its layout (its dialog units, more where a text needs it), and the
// painting: the window-coloured panel, the grey strip left of the text with the bulb on it,
// the line under the bulb, the heading.
TEST_F(TipsFixture, TheDialogIsLaidOutAndPaintedAsItsTemplateSays) {
    // A single tip that needs more than one line, yet short enough to leave the lower right corner
    // of the text rectangle empty for the pixel check below.
    WriteTips(
        "A tip long enough to be broken into a few lines inside the text rectangle of "
        "the dialog, word by word.\n");
    CreateConfigKey();
    ASSERT_TRUE(StoreTipsAtStartup(false));
    Start();
    ModalScript script(QStringLiteral("TipDialog"), [&](QWidget& w) {
        TipDialog& tip = Tip(w);
        // Dialog units depend on the font, so the template's numbers are turned into pixels with
        // the units of this very dialog.
        const platform::qt::DialogBaseUnits base = tip.BaseUnits();
        EXPECT_EQ(tip.windowTitle(), QStringLiteral("Tip of the Day"));
        EXPECT_GE(tip.width(), platform::qt::DluToPixelsX(270, base));
        EXPECT_GE(tip.height(), platform::qt::DluToPixelsY(157, base));
        // Each place at least its template size, where the template puts it relative to
        // the others: the bulb and the text inside the panel, the buttons below it, "Next
        // tip" left of OK.
        const struct {
            // The actual rectangle comes from the shown dialog, place from the template's left,
            // top, width and height in dialog units.
            QRect actual;
            QRect place;
        } places[] = {
            {tip.PanelRect(), platform::qt::MapDialogRect(8, 8, 253, 118, base)},
            {tip.TextRect(), platform::qt::MapDialogRect(50, 56, 199, 59, base)},
            {tip.BulbRect(), platform::qt::MapDialogRect(16, 24, 20, 20, base)},
            {Button(w, IDOK)->geometry(), platform::qt::MapDialogRect(209, 135, 50, 14, base)},
            {Button(w, IDC_NEXT_TIP)->geometry(),
             platform::qt::MapDialogRect(137, 135, 60, 14, base)},
        };
        // A grid column runs between two rounded edges, so a width may be one pixel off the
        // rounded width of the units.
        for (const auto& p : places) {
            EXPECT_GE(p.actual.width(), p.place.width() - 1);
            EXPECT_GE(p.actual.height(), p.place.height() - 1);
            EXPECT_GE(p.actual.left(), p.place.left());
            EXPECT_GE(p.actual.top(), p.place.top());
            EXPECT_TRUE(tip.rect().contains(p.actual));
        }
        EXPECT_TRUE(tip.PanelRect().contains(tip.TextRect()));
        EXPECT_TRUE(tip.PanelRect().contains(tip.BulbRect()));
        EXPECT_LT(tip.BulbRect().right(), tip.TextRect().left());
        EXPECT_GT(Button(w, IDOK)->y(), tip.PanelRect().bottom());
        // QRect::right() is the last column inside the rectangle, so "less than" means that the
        // buttons do not overlap.
        EXPECT_LT(Button(w, IDC_NEXT_TIP)->geometry().right(), Button(w, IDOK)->x());
        EXPECT_EQ(StartupBox(w)->text(), QStringLiteral("&Show tips on startup"));
        // The template's text and bulb controls exist but stay hidden. The dialog paints both
        // itself, which is why the checks below look at pixels.
        EXPECT_FALSE(tip.Control(IDC_TIPSTRING)->isVisible());
        EXPECT_FALSE(tip.Control(IDC_BULB)->isVisible());

        // Rendered from the widget, not taken from the screen. The probes use widget coordinates
        // as image pixels, which agree at a device pixel ratio of 1.
        const QImage image = tip.grab().toImage();
        // Expected colours come from the dialog's own palette, so the checks do not depend on one
        // theme.
        const QColor window = tip.palette().color(QPalette::Base);
        const QColor shadow = tip.palette().color(QPalette::Dark);
        const QRect panel = tip.PanelRect();
        const QRect text = tip.TextRect();
        const QRect bulb = tip.BulbRect();
        EXPECT_EQ(image.pixelColor(panel.left() + 3, panel.bottom() - 3).rgb(), shadow.rgb())
            << "strip";
        // Together with the next probe this brackets the strip's right edge: with the text
        // starting at x = 75, column 63 is still strip and column 67 already panel.
        EXPECT_EQ(image.pixelColor(text.left() - 12, panel.top() + 3).rgb(), shadow.rgb())
            << "strip edge";
        EXPECT_EQ(image.pixelColor(text.left() - 8, panel.bottom() - 3).rgb(), window.rgb())
            << "panel";
        EXPECT_EQ(image.pixelColor(text.right() - 2, text.bottom() - 2).rgb(), window.rgb())
            << "empty text";
        // With the bulb's top at 40 this is row 78. That row must have the shadow colour and row
        // 79 the window colour again, which fixes the lower edge of the line.
        const int line = bulb.top() + 32 + 6;
        EXPECT_EQ(image.pixelColor(text.right() - 2, line).rgb(), shadow.rgb())
            << "line under the bulb";
        EXPECT_EQ(image.pixelColor(text.right() - 2, line + 1).rgb(), window.rgb());
        // The bulb: yellow near its middle, the strip around it.
        const QColor middle = image.pixelColor(bulb.left() + 13, bulb.top() + 10);
        // Wide limits rather than one exact colour: pure yellow (255, 255, 0) passes, while white
        // fails on its blue part.
        EXPECT_GT(middle.red(), 200);
        EXPECT_GT(middle.green(), 200);
        EXPECT_LT(middle.blue(), 140);
        // The corner of the bulb's rectangle shows the strip, so the picture must not bring a
        // background of its own.
        EXPECT_EQ(image.pixelColor(bulb.left() + 1, bulb.top() + 1).rgb(), shadow.rgb());
        // Something dark is written in the heading's row and in the text rectangle.
        auto inked = [&](const QRect& r) {
            // The bounds are inclusive, as bottom() and right() name the last row and column
            // inside the rectangle.
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    // Lightness runs from 0 for black to 255 for white. A limit is used because
                    // smoothed letters have few pixels of the exact text colour.
                    if (image.pixelColor(x, y).lightness() < 100) return true;
                }
            }
            return false;
        };
        // Twenty rows from the bulb's top are searched for the heading, and twenty from the top of
        // the text rectangle for the tip's first line.
        EXPECT_TRUE(inked(QRect(text.left(), bulb.top(), text.width(), 20))) << "heading";
        EXPECT_TRUE(inked(QRect(text.left(), text.top(), text.width(), 20))) << "tip";
        QTest::mouseClick(Button(w, IDOK), Qt::LeftButton);
    });
    Frame().OnCommand(ID_HELP_TIP);
    EXPECT_EQ(script.Runs(), 1);
}

TEST_F(TipsFixture, ContentsOpensTheIndexBesideTheProgramThenInTheDataFolder) {
    CreateConfigKey();
    ASSERT_TRUE(StoreTipsAtStartup(false));
    Start();
    Frame().OnCommand(ID_HELP);
    EXPECT_TRUE(platform::qt::RecordedShellOpens().empty()) << "no help anywhere: nothing";

    std::filesystem::create_directories(folder_ / "share" / "help");
    WriteFile("share/help/index.html", "<p>installed</p>");
    // The index exists just in share at this point, so the search has to go past bin.
    Frame().OnCommand(ID_HELP);
    std::filesystem::create_directories(folder_ / "bin" / "help");
    WriteFile("bin/help/index.html", "<p>beside</p>");
    // Both folders now have an index, and the one in bin must win.
    Frame().OnCommand(ID_HELP);
    const std::vector<QUrl> opened = platform::qt::RecordedShellOpens();
    // Three commands but two records, as the first found nothing to open.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0],
              QUrl::fromLocalFile(QString::fromStdString(File("share/help/index.html"))));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(QString::fromStdString(File("bin/help/index.html"))));
}

// The data folders follow XDG_DATA_HOME and XDG_DATA_DIRS, as an administrator or a desktop
// sets them; and the help found there is the one Contents opens.
TEST_F(TipsFixture, TheDataFoldersAreTheUsersAndTheSystemsAsTheEnvironmentNamesThem) {
    const char* before = std::getenv("XDG_DATA_DIRS");
    // Copied before setenv, which may invalidate the pointer from getenv. The optional keeps "not
    // set" apart from "set to an empty text", so the old state can be put back exactly.
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("XDG_DATA_DIRS", (File("system1") + ":" + File("system2")).c_str(), 1);
    const std::vector<std::filesystem::path> folders = DataFolders();
    // Restored directly after the call, ahead of the checks, so a failing ASSERT cannot leave the
    // changed variable to later tests.
    if (saved)
        ::setenv("XDG_DATA_DIRS", saved->c_str(), 1);
    else
        ::unsetenv("XDG_DATA_DIRS");
    // The user's folder comes first, then the system folders in the order of the variable, each
    // with the program's own subfolder added.
    const std::vector<std::filesystem::path> expected = {user_.DataHome() / "palisar",
                                                         folder_ / "system1" / "palisar",
                                                         folder_ / "system2" / "palisar"};
    EXPECT_EQ(folders, expected);

    // Help is put in the last of the three folders, so Contents must pass over the first two to
    // reach it.
    std::filesystem::create_directories(folder_ / "system2" / "palisar" / "help");
    WriteFile("system2/palisar/help/index.html", "<p>system</p>");
    CreateConfigKey();
    ASSERT_TRUE(StoreTipsAtStartup(false));
    EditorFrame::Options options;
    // Handed over as a list because the environment is already restored. Start() is not used, as
    // it would set bin and share instead.
    options.programFileFolders = folders;
    StartFrame(std::move(options));
    Frame().OnCommand(ID_HELP);
    const std::vector<QUrl> opened = platform::qt::RecordedShellOpens();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0],
              QUrl::fromLocalFile(QString::fromStdString(File("system2/palisar/help/index.html"))));
}

TEST_F(TipsFixture, OnTheWebOpensTheSiteAddress) {
    CreateConfigKey();
    ASSERT_TRUE(StoreTipsAtStartup(false));
    Start();
    Frame().OnCommand(ID_HELP_WEB);
    const std::vector<QUrl> opened = platform::qt::RecordedShellOpens();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QString::fromUtf8(SiteAddress())));
    // Accepts http and https alike.
    EXPECT_TRUE(opened[0].scheme().startsWith(QStringLiteral("http")));
    // Keeps the two settings in step: the host given on its own must be the host of the full
    // address.
    EXPECT_EQ(opened[0].host(), QString::fromUtf8(SiteHost()));
}

TEST_F(TipsFixture, AboutShowsTemplate100WithItsLinksCentredOnTheFrame) {
    CreateConfigKey();
    ASSERT_TRUE(StoreTipsAtStartup(false));
    Start();
    // ShowAboutDialog is called without a parent, so the frame is made the active window before
    // the test expects it to own the dialog.
    QApplication::setActiveWindow(&Frame());
    // Filled by the script while the dialog is open and compared after the call, when the dialog
    // has ended.
    QStringList texts;
    QRect dialogGeometry;
    QSize logo;
    QWidget* owner = nullptr;
    ModalScript script(QStringLiteral("AboutDialog"), [&](QWidget& w) {
        auto& dialog = *qobject_cast<platform::qt::TemplateDialog*>(&w);
        owner = dialog.parentWidget();
        dialogGeometry = dialog.frameGeometry();
        const platform::qt::DialogBaseUnits base = dialog.BaseUnits();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About"));
        EXPECT_GE(dialog.width(), platform::qt::DluToPixelsX(241, base));
        EXPECT_GE(dialog.height(), platform::qt::DluToPixelsY(129, base));
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            // The logo label has a picture and no text, so labels with empty text are left out.
            if (!label->text().isEmpty()) texts << label->text();
            if (label->objectName() == QStringLiteral("Logo")) {
                // The size is divided by the picture's pixel ratio, so 246 by 65 is expected on a
                // scaled screen as well.
                logo = label->pixmap().deviceIndependentSize().toSize();
                EXPECT_EQ(label->pos(), platform::qt::MapDialogRect(7, 7, 164, 40, base).topLeft());
            }
        }
        auto* site = qobject_cast<QLabel*>(dialog.Control(IDC_SITE_LINK));
        auto* feedback = qobject_cast<QLabel*>(dialog.Control(IDC_FEEDBACK_LINK));
        // At the template's places, or right of and below them where the texts before them
        // need more room; a link wider than its place grows to its text and stays inside
        // the dialog.
        for (auto [label, place] :
             {std::pair{site, platform::qt::MapDialogRect(180, 18, 54, 8, base)},
              std::pair{feedback, platform::qt::MapDialogRect(181, 29, 33, 8, base)}}) {
            EXPECT_GE(label->y(), place.y());
            EXPECT_GE(label->x(), place.x());
            // Takes the larger of the two widths: a text that needs 70 pixels in a place of 54
            // must get at least 70.
            EXPECT_GE(label->width(), std::max(place.width(), label->sizeHint().width()));
            EXPECT_LE(label->geometry().right(), dialog.width() - 1);
        }
        EXPECT_LT(site->geometry().bottom(), feedback->y()) << "the site link above Feedback";
        // A click on each link's text hands its target to the user's program.
        QTest::mouseClick(site, Qt::LeftButton, {}, QPoint(3, site->height() / 2));
        // Clicked after the site link; the order of the recorded targets below depends on it.
        QTest::mouseClick(feedback, Qt::LeftButton, {}, QPoint(3, feedback->height() / 2));
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Control(IDOK)), Qt::LeftButton);
    });
    EXPECT_EQ(ShowAboutDialog(), IDOK);
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(owner, &Frame());
    EXPECT_EQ(logo, QSize(246, 65));
    EXPECT_TRUE(texts.contains(QStringLiteral("(Filtering of Advertising)")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Version:2.0")));
    // Counts the labels whose text contains the host, and exactly one may.
    EXPECT_TRUE(texts.filter(QString::fromUtf8(SiteHost())).size() == 1)
        << texts.join('|').toStdString();
    // The brackets match the link's markup, since text() returns a label's rich text as written.
    // The word in plain text would not count.
    EXPECT_TRUE(texts.filter(QStringLiteral(">Feedback<")).size() == 1)
        << texts.join('|').toStdString();
    const std::vector<QUrl> opened = platform::qt::RecordedShellOpens();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl(QString::fromUtf8(SiteAddress())));
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("mailto:") + QString::fromUtf8(FeedbackAddress())));
    // Centred on the frame (the work area is large enough to hold it there).
    const QPoint offset = dialogGeometry.center() - Frame().frameGeometry().center();
    // The sum of both distances: an offset of (1, -1) gives 2 and passes, (2, 1) gives 3 and
    // fails. The play is for centres rounded to whole pixels.
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

// Goes through the menu command instead of calling ShowAboutDialog directly, and checks that
// leaving with Escape opens neither link.
TEST_F(TipsFixture, TheAboutCommandAndEscapeEndIt) {
    CreateConfigKey();
    ASSERT_TRUE(StoreTipsAtStartup(false));
    Start();
    ModalScript script(QStringLiteral("AboutDialog"),
                       [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); });
    Frame().OnCommand(ID_APP_ABOUT);
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_TRUE(platform::qt::RecordedShellOpens().empty());
}

}  // namespace
}  // namespace testsupport
