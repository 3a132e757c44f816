// Templates become widgets on a grid layout (the platform's pixel geometry where everything
// fits), and the dialog procedure sees the platform's message sequence from a real modal run.
#include "platform/qt/TemplateDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QtTestApp.h"
#include "SampleTemplates.h"
#include "platform/HostServices.h"
#include "platform/qt/IconRegistry.h"
#include "platform/qt/QtHostServices.h"
#include "platform/qt/WindowRegistry.h"

namespace {

using platform::DialogTemplate;
using namespace sample;  // the templates and their ids
using platform::qt::DialogBaseUnits;
using platform::qt::TemplateDialog;

// What the procedure saw, in order.
struct Seen {
    // One entry for each message the procedure records, in the words Describe gives it.
    std::vector<std::string> messages;
    // The content of the edit at the moment OK arrived.
    std::vector<std::string> texts;
};
// A dialog procedure is a plain function and cannot capture the fixture, so it writes through this
// pointer. It is set only between SetUp and TearDown; the recording procedures must not run
// outside that time.
Seen* seen = nullptr;

// The messages but the program's activation changes, which the window system may send at
// any moment (the activation test checks those on their own).
std::vector<std::string> WithoutActivation(const std::vector<std::string>& messages) {
    std::vector<std::string> kept;
    for (const auto& m : messages) {
        if (m != "activate" && m != "deactivate") kept.push_back(m);
    }
    return kept;
}

// Only the control id in the low word is kept, so IDOK reads "command 1" and IDCANCEL "command 2".
// The notification code in the high word is dropped.
std::string Describe(UINT msg, WPARAM wParam) {
    switch (msg) {
        case WM_INITDIALOG:
            return "init";
        case WM_COMMAND:
            return "command " + std::to_string(LOWORD(wParam));
        case WM_ACTIVATEAPP:
            return wParam ? "activate" : "deactivate";
        default:
            return "other";
    }
}

// Ends on OK (with 77) and on Cancel; reads the edit on OK.
INT_PTR RecordingProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    // Other messages stay out of the record, so the tests can compare whole sequences. FALSE
    // leaves them to the default handling.
    if (msg != WM_INITDIALOG && msg != WM_COMMAND && msg != WM_ACTIVATEAPP) return FALSE;
    seen->messages.push_back(Describe(msg, wParam));
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
        char text[260];
        // Read while the dialog is still running, before EndDialog below.
        GetDlgItemTextA(dlg, kEdit, text, sizeof text);
        seen->texts.emplace_back(text);
        // 77 is no button's id, so a test that gets it knows the result came from EndDialog and
        // not from the click.
        EndDialog(dlg, 77);
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) EndDialog(dlg, IDCANCEL);
    return TRUE;
}

// Never ends by itself.
INT_PTR StubbornProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
    // Reports the message as handled but never calls EndDialog, so the dialog has to stay open
    // until someone else ends it.
    if (msg == WM_INITDIALOG || msg == WM_COMMAND) seen->messages.push_back(Describe(msg, wParam));
    return TRUE;
}

class TemplateDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::App();
        seen = &record;
    }
    // The record goes away with the fixture, so the pointer must not keep its address.
    void TearDown() override { seen = nullptr; }

    Seen record;
    platform::qt::QtHostServices host;
    platform::ScopedHostServices installed{&host};
};

TEST_F(TemplateDialogTest, WhereEverythingFitsEachControlHasItsTemplateRectangle) {
    // Base units large enough for every text: the grid is the template's, in pixels.
    const DialogBaseUnits base{24, 52};
    TemplateDialog password(PasswordTemplate(), nullptr, RecordingProc, 0, base);
    TemplateDialog locator(LocatorTemplate(), nullptr, RecordingProc, 0, base);
    EXPECT_EQ(password.size(), QSize(1092, 429));  // 182*24/4, 66*52/8 rounded
    // 238 * 6 = 1428, and 73 * 6.5 = 474.5 goes up to 475.
    EXPECT_EQ(locator.size(), QSize(1428, 475));

    struct Case {
        const char* name;
        TemplateDialog* dialog;
        int id;
        QRect expected;
    } cases[] = {
        // x = MulDiv(units, 24, 4), y = MulDiv(units, 52, 8), halves rounded up.
        {"password edit", &password, kEdit, QRect(270, 163, 768, 91)},
        {"OK button", &password, IDOK, QRect(744, 293, 300, 91)},
        {"icon at natural size", &password, 300, QRect(78, 130, 32, 32)},
        {"static text", &password, IDC_STATIC, QRect(42, 65, 858, 52)},
        {"icon button", &locator, kBrowse, QRect(1146, 130, 102, 91)},
        {"separator", &locator, 400, QRect(42, 293, 1332, 6)},
    };
    // The separator's height fits rounding its edges rather than its size: the top is 45 * 6.5 =
    // 292.5, so 293, the bottom 46 * 6.5 = 299, and the difference is 6. One unit rounded by
    // itself would give 7.
    for (const Case& c : cases) {
        QWidget* w = c.dialog->Control(c.id);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->geometry(), c.expected) << c.name;
    }
    // The combo box takes the template's position and width; its height is its own.
    QWidget* combo = locator.Control(kLocation);
    ASSERT_NE(combo, nullptr);
    // 7 * 6 = 42 across, and 21 * 6.5 = 136.5 goes up to 137.
    EXPECT_EQ(combo->geometry().topLeft(), QPoint(42, 137));
    EXPECT_EQ(combo->width(), 1068);
    // The 52 units in the template take in the drop-down list, as on the platform, so they cannot
    // be the height of the closed box.
    EXPECT_EQ(combo->height(), combo->sizeHint().height());
}

// The rectangles of two controls that lie apart in the template.
bool Apart(const platform::DialogControl& a, const platform::DialogControl& b) {
    // Being clear of each other along one axis is enough, and touching edges count as apart. In
    // the password template Cancel ends at 70 + 50 = 120 and OK begins at 124, so they are apart
    // although they share a row.
    return a.x + a.cx <= b.x || b.x + b.cx <= a.x || a.y + a.cy <= b.y || b.y + b.cy <= a.y;
}

TEST_F(TemplateDialogTest, WhereTextsNeedMoreTheyGrowAndNothingOverlapsOrChangesOrder) {
    // Base units far too small for the texts: the layout gives each what it needs.
    const DialogBaseUnits base{2, 5};
    for (const DialogTemplate& t : {PasswordTemplate(), LocatorTemplate()}) {
        TemplateDialog dialog(t, nullptr, RecordingProc, 0, base);
        // The geometry is final only once the dialog is shown and its layout has run.
        dialog.show();
        const auto& controls = t.controls;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            // The form lists its widgets in the order of the template's controls, so one index
            // serves both lists.
            QWidget* a = dialog.Form().Controls()[i].first;
            // Labels and buttons have to show their whole text; an edit or a combo box can scroll.
            if (qobject_cast<QLabel*>(a) || qobject_cast<QPushButton*>(a)) {
                EXPECT_GE(a->width(), a->sizeHint().width()) << controls[i].text;
                EXPECT_GE(a->height(), a->sizeHint().height()) << controls[i].text;
            }
            EXPECT_TRUE(dialog.rect().contains(a->geometry())) << controls[i].text;
            // An unsized icon is placed by its corner only, as on the platform.
            if (controls[i].cx == 0) continue;
            for (std::size_t k = 0; k < controls.size(); ++k) {
                QWidget* b = dialog.Form().Controls()[k].first;
                // Controls that already overlap in the template are not compared. The locator's
                // combo box, for example, runs from y 21 to 73 and so covers the place of the OK
                // button at y 51.
                if (k == i || controls[k].cx == 0 || !Apart(controls[i], controls[k])) continue;
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << controls[i].text << " / " << controls[k].text;
                if (controls[i].x + controls[i].cx <= controls[k].x) {
                    // right() is the last pixel inside the rectangle, so neighbours that touch
                    // still pass.
                    EXPECT_LE(a->geometry().right(), b->geometry().left());
                }
                // A combo box is left out because its template height includes the list and does
                // not say where the closed box ends.
                if (controls[i].y + controls[i].cy <= controls[k].y &&
                    controls[i].windowClass != platform::DialogControlClass::ComboBox) {
                    EXPECT_LE(a->geometry().bottom(), b->geometry().top());
                }
            }
        }
        dialog.hide();
    }
}

TEST_F(TemplateDialogTest, EachControlKindBecomesTheMatchingWidget) {
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    // Has to come before the locator dialog is built, as its browse button takes its picture from
    // the registry.
    platform::qt::RegisterIcon(201, QIcon(picture));
    TemplateDialog password(PasswordTemplate(), nullptr, RecordingProc, 0);
    TemplateDialog locator(LocatorTemplate(), nullptr, RecordingProc, 0);

    auto* edit = qobject_cast<QLineEdit*>(password.Control(kEdit));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(edit->hasFrame());
    auto* ok = qobject_cast<QPushButton*>(password.Control(IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(qobject_cast<QPushButton*>(password.Control(IDCANCEL))->isDefault());
    EXPECT_EQ(password.windowTitle(), "Palisar");

    auto* combo = qobject_cast<QComboBox*>(locator.Control(kLocation));
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    // This is how CBS_SORT arrives in Qt: new entries go in alphabetically.
    EXPECT_EQ(combo->insertPolicy(), QComboBox::InsertAlphabetically);
    auto* browse = qobject_cast<QPushButton*>(locator.Control(kBrowse));
    ASSERT_NE(browse, nullptr);
    EXPECT_TRUE(browse->text().isEmpty());
    EXPECT_FALSE(browse->icon().isNull());
    auto* line = qobject_cast<QFrame*>(locator.Control(400));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->frameShape(), QFrame::HLine);
    EXPECT_EQ(line->frameShadow(), QFrame::Sunken);

    // An edit without WS_BORDER has no frame.
    DialogTemplate bare;
    bare.cx = bare.cy = 50;
    platform::DialogControl borderless = platform::EditText(5, 1, 1, 40, 12);
    // EditText sets the border by default, so the style bit has to be taken away.
    borderless.style &= ~WS_BORDER;
    bare.controls = {borderless};
    TemplateDialog plain(bare, nullptr, RecordingProc, 0);
    EXPECT_FALSE(qobject_cast<QLineEdit*>(plain.Control(5))->hasFrame());
    // The registry is shared by the whole process, so the icon is removed for the tests that
    // follow.
    platform::qt::UnregisterIcon(201);
}

TEST_F(TemplateDialogTest, StaticsWithoutWrapFramesAndBitmapPlaces) {
    DialogTemplate t;
    t.cx = 120;
    t.cy = 60;
    // The heights decide about wrapping: 8 units hold one line, 16 hold two. The first text also
    // asks for no wrapping through its style.
    t.controls = {
        platform::LText("(Filtering of Advertising)", 10, 4, 4, 20, 8, SS_LEFTNOWORDWRAP),
        platform::LText("one line tall, so on one line", 11, 4, 14, 20, 8),
        platform::LText("", 12, 4, 24, 100, 30, SS_GRAYFRAME),
        platform::LText("", 13, 60, 4, 40, 10, SS_BITMAP),
        platform::LText("two lines tall: wraps at its width", 14, 4, 60, 50, 16),
    };
    const DialogBaseUnits base{24, 52};
    TemplateDialog dialog(t, nullptr, RecordingProc, 0, base);
    auto* noWrap = qobject_cast<QLabel*>(dialog.Control(10));
    ASSERT_NE(noWrap, nullptr);
    EXPECT_FALSE(noWrap->wordWrap());
    EXPECT_FALSE(qobject_cast<QLabel*>(dialog.Control(11))->wordWrap());
    EXPECT_TRUE(qobject_cast<QLabel*>(dialog.Control(14))->wordWrap());
    auto* frame = qobject_cast<QFrame*>(dialog.Control(12));
    ASSERT_NE(frame, nullptr);
    // QLabel derives from QFrame, so the cast above would accept a label too; this check rules
    // that out.
    EXPECT_EQ(qobject_cast<QLabel*>(frame), nullptr);
    EXPECT_EQ(frame->frameShape(), QFrame::Box);
    // At its place; wider than its units, as the text above it (in its columns) is.
    const QRect place = platform::qt::MapDialogRect(4, 24, 100, 30, base);
    EXPECT_EQ(frame->geometry().topLeft(), place.topLeft());
    EXPECT_EQ(frame->height(), place.height());
    // The first text takes 20 of the frame's 100 units. If it grows beyond its 120 pixels, the
    // frame has to grow with it and still keep its other 80 units, 600 - 120 = 480 pixels.
    EXPECT_GE(frame->width(),
              noWrap->width() + place.width() - platform::qt::DluToPixelsX(20, base));
    auto* bitmap = qobject_cast<QLabel*>(dialog.Control(13));
    ASSERT_NE(bitmap, nullptr);
    // The template names no picture, so the label only holds the place for one.
    EXPECT_TRUE(bitmap->text().isEmpty());
    EXPECT_TRUE(bitmap->pixmap().isNull());
}

TEST_F(TemplateDialogTest, DialogFontMapsTheClassicFaceAndGivesTheBaseUnits) {
    DialogTemplate t = PasswordTemplate();
    t.fontName = "MS Sans Serif";
    t.fontPointSize = 8;
    // The classic face stands for the system's dialog font: the application's.
    const QFont font = platform::qt::DialogFont(t);
    EXPECT_EQ(font.family(), QApplication::font().family());
    EXPECT_EQ(font.pointSizeF(), QApplication::font().pointSizeF());
    // A face the system has is taken at the template's size.
    DialogTemplate serif = t;
    serif.fontName = "DejaVu Serif";
    // The face may not be installed on the machine running the test; without it there is nothing
    // to compare.
    if (QFontDatabase::families().contains("DejaVu Serif")) {
        EXPECT_EQ(platform::qt::DialogFont(serif).family(), "DejaVu Serif");
        EXPECT_EQ(platform::qt::DialogFont(serif).pointSize(), 8);
    }
    const DialogBaseUnits units = platform::qt::BaseUnitsFor(font);
    const QFontMetrics metrics(font);
    const int alphabet =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters divided by 26 give twice the average width, and adding 1 before halving
    // rounds up. With 390 pixels: 390 / 26 = 15, and (15 + 1) / 2 = 8 for an average of 7.5.
    EXPECT_EQ(units.cx, (alphabet / 26 + 1) / 2);
    EXPECT_EQ(units.cy, metrics.height());
    EXPECT_GT(units.cx, 2);
    // Without explicit base units the dialog works them out from the template's font, so they have
    // to equal the ones computed above.
    TemplateDialog dialog(t, nullptr, RecordingProc, 0);
    EXPECT_EQ(dialog.BaseUnits().cx, units.cx);
    EXPECT_EQ(dialog.Control(kEdit)->geometry().topLeft(),
              platform::qt::MapDialogRect(45, 25, 128, 14, units).topLeft());
}

TEST_F(TemplateDialogTest, MulDivRoundsHalvesAwayFromZero) {
    struct Case {
        // 7 * 6 / 4 = 10.5 gives 11 and its negative gives -11, while 5 * 13 / 8 = 8.125 goes down
        // to 8. A zero denominator gives -1 instead of a division.
        int value, numerator, denominator, expected;
    } cases[] = {{7, 6, 4, 11}, {-7, 6, 4, -11}, {5, 13, 8, 8},   {3, 13, 8, 5},
                 {1, 1, 2, 1},  {0, 6, 4, 0},    {7, -6, 4, -11}, {1, 1, 0, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(platform::qt::MulDiv(c.value, c.numerator, c.denominator), c.expected)
            << c.value << "*" << c.numerator << "/" << c.denominator;
    }
}

TEST_F(TemplateDialogTest, ClickedButtonReachesTheProcedureAndEndDialogEndsTheRun) {
    // Has to be set up before the dialog runs, because DialogBoxIndirectParamA returns only after
    // EndDialog.
    testsupport::WhenModal<TemplateDialog>([](TemplateDialog* d) {
        QTest::keyClicks(d->Control(kEdit), "typed here");
        QTest::mouseClick(d->Control(IDOK), Qt::LeftButton);
    });
    const DialogTemplate t = PasswordTemplate();
    const INT_PTR result = DialogBoxIndirectParamA(&t, nullptr, RecordingProc, 0);
    EXPECT_EQ(result, 77);
    EXPECT_EQ(WithoutActivation(record.messages), (std::vector<std::string>{"init", "command 1"}));
    EXPECT_EQ(record.texts, std::vector<std::string>{"typed here"});
}

TEST_F(TemplateDialogTest, KeysGiveThePlatformsCommands) {
    struct Case {
        const char* name;
        std::function<void(TemplateDialog*)> act;
        std::vector<std::string> expected;
        INT_PTR result;
    } cases[] = {
        {"Escape in the edit is IDCANCEL",
         [](TemplateDialog* d) { QTest::keyClick(d->Control(kEdit), Qt::Key_Escape); },
         {"init", "command 2"},
         IDCANCEL},
        {"Enter in the edit is the default button",
         [](TemplateDialog* d) { QTest::keyClick(d->Control(kEdit), Qt::Key_Return); },
         {"init", "command 1"},
         77},
        {"Enter on a focused button is that button",
         [](TemplateDialog* d) {
             // OK is the default button, so Enter giving IDCANCEL shows that the focused button
             // comes first.
             d->Control(IDCANCEL)->setFocus();
             QTest::keyClick(d->Control(IDCANCEL), Qt::Key_Enter, Qt::KeypadModifier);
         },
         {"init", "command 2"},
         IDCANCEL},
        {"the close box is IDCANCEL",
         [](TemplateDialog* d) { d->close(); },
         {"init", "command 2"},
         IDCANCEL},
    };
    for (const Case& c : cases) {
        // Assigned in place, so seen still points at it, and each case starts from an empty
        // record.
        record = Seen{};
        testsupport::WhenModal<TemplateDialog>(c.act);
        const DialogTemplate t = PasswordTemplate();
        EXPECT_EQ(DialogBoxIndirectParamA(&t, nullptr, RecordingProc, 0), c.result) << c.name;
        EXPECT_EQ(WithoutActivation(record.messages), c.expected) << c.name;
    }
}

TEST_F(TemplateDialogTest, OnlyEndDialogClosesTheDialog) {
    // Kept outside the action so that the handle can be tested again after the run, when the
    // dialog is gone.
    HWND dialogHwnd = nullptr;
    testsupport::WhenModal<TemplateDialog>([&dialogHwnd](TemplateDialog* d) {
        dialogHwnd = d->Hwnd();
        // Escape and the close box each send IDCANCEL to the procedure and do nothing more, which
        // gives the two "command 2" entries below.
        QTest::keyClick(d->Control(kEdit), Qt::Key_Escape);
        d->close();
        EXPECT_TRUE(d->isVisible()) << "the procedure did not end it";
        EXPECT_TRUE(IsWindow(d->Hwnd()));
        // EndDialog also works from outside the procedure; its 5 becomes the result of the run.
        EndDialog(d->Hwnd(), 5);
    });
    const DialogTemplate t = PasswordTemplate();
    EXPECT_EQ(DialogBoxIndirectParamA(&t, nullptr, StubbornProc, 0), 5);
    EXPECT_EQ(WithoutActivation(record.messages),
              (std::vector<std::string>{"init", "command 2", "command 2"}));
    EXPECT_FALSE(IsWindow(dialogHwnd)) << "the dialog's handle dies with the run";
}

// The last parameter of the dialog call arrives here as lParam: the address of a bool that
// receives whether the handle is already valid during WM_INITDIALOG.
INT_PTR EndAtInit(HWND dlg, UINT msg, WPARAM, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        *reinterpret_cast<bool*>(lParam) = IsWindow(dlg) != FALSE;
        EndDialog(dlg, 9);
    }
    return FALSE;
}

TEST_F(TemplateDialogTest, EndDialogDuringInitNeverShowsTheDialog) {
    bool wasWindow = false;
    bool everShown = false;
    // With 3 tries the polling gives up after four looks, about 40 ms. The default of 300 would
    // still be polling when this test's locals are gone, and could act on a later test's dialog.
    testsupport::WhenModal<TemplateDialog>([&everShown](TemplateDialog*) { everShown = true; }, 3);
    const DialogTemplate t = PasswordTemplate();
    EXPECT_EQ(DialogBoxIndirectParamA(&t, nullptr, EndAtInit, reinterpret_cast<LPARAM>(&wasWindow)),
              9);
    EXPECT_TRUE(wasWindow);
    // Longer than the remaining polls need, so the last of them has run before the flag is
    // checked.
    QTest::qWait(60);
    EXPECT_FALSE(everShown);
}

INT_PTR FocusAndIcons(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // Only WM_INITDIALOG carries the caller's pointer, so it is stored with the dialog for the
        // WM_COMMAND branch to read back.
        SetWindowLongPtrA(dlg, DWLP_USER, lParam);
        SetFocus(GetDlgItem(dlg, kEdit));
        SendMessageA(dlg, WM_SETICON, ICON_BIG,
                     reinterpret_cast<LPARAM>(LoadIconA(nullptr, MAKEINTRESOURCEA(128))));
        SendDlgItemMessageA(dlg, IDCANCEL, BM_SETIMAGE, IMAGE_ICON,
                            reinterpret_cast<LPARAM>(LoadIconA(nullptr, MAKEINTRESOURCEA(203))));
        // At most four characters can be typed from here on.
        SendDlgItemMessageA(dlg, kEdit, EM_LIMITTEXT, 4, 0);
        SetWindowTextA(dlg, "Set Palisar Config file URL");
        return FALSE;  // the procedure chose the focus
    }
    if (msg == WM_COMMAND) {
        auto* out = reinterpret_cast<std::string*>(GetWindowLongPtrA(dlg, DWLP_USER));
        char text[16];
        // Enter does not move the focus, so this still reads the edit where the text was typed.
        GetWindowTextA(GetFocus(), text, sizeof text);
        *out = std::to_string(LOWORD(wParam)) + ":" + text;
        EndDialog(dlg, LOWORD(wParam));
    }
    return TRUE;
}

TEST_F(TemplateDialogTest, InitSetsFocusIconsLimitsAndCaption) {
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);
    // The procedure loads icons 128 and 203 during WM_INITDIALOG, so both must be registered
    // before the run.
    platform::qt::RegisterIcon(128, QIcon(picture));
    platform::qt::RegisterIcon(203, QIcon(picture));
    testsupport::WhenModal<TemplateDialog>([](TemplateDialog* d) {
        EXPECT_EQ(d->focusWidget(), d->Control(kEdit));
        EXPECT_FALSE(d->windowIcon().isNull());
        EXPECT_EQ(d->windowTitle(), "Set Palisar Config file URL");
        EXPECT_FALSE(qobject_cast<QPushButton*>(d->Control(IDCANCEL))->icon().isNull());
        // Eight letters are typed but only "abcd" stays, and that is what the procedure hands
        // back.
        QTest::keyClicks(d->Control(kEdit), "abcdefgh");
        QTest::keyClick(d->Control(kEdit), Qt::Key_Return);
    });
    std::string outcome;
    const DialogTemplate t = PasswordTemplate();
    EXPECT_EQ(
        DialogBoxIndirectParamA(&t, nullptr, FocusAndIcons, reinterpret_cast<LPARAM>(&outcome)),
        IDOK);
    EXPECT_EQ(outcome, "1:abcd") << "Enter gives IDOK; typing stops at the limit";
    platform::qt::UnregisterIcon(128);
    platform::qt::UnregisterIcon(203);
}

TEST_F(TemplateDialogTest, ApplicationActivationReachesTheProcedure) {
    testsupport::WhenModal<TemplateDialog>([](TemplateDialog* d) {
        // Emitted by hand, because the test cannot make the window system switch programs on
        // demand.
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        emit qApp->applicationStateChanged(Qt::ApplicationActive);  // no change, no message
        EndDialog(d->Hwnd(), IDOK);
    });
    const DialogTemplate t = PasswordTemplate();
    DialogBoxIndirectParamA(&t, nullptr, RecordingProc, 0);
    // The window system may activate the program on its own when the dialog shows; after
    // that the emitted steps follow. Only changes count, so no step repeats.
    ASSERT_FALSE(record.messages.empty());
    EXPECT_EQ(record.messages.front(), "init");
    const std::vector<std::string> changes(record.messages.begin() + 1, record.messages.end());
    ASSERT_GE(changes.size(), 1u);
    // The last real change emitted is to active; the second emission of the same state adds
    // nothing.
    EXPECT_EQ(changes.back(), "activate");
    for (std::size_t i = 1; i < changes.size(); ++i) {
        EXPECT_NE(changes[i], changes[i - 1]) << "a repeated state is no change";
    }
    // At most one activation from the window system, then the emitted deactivation and activation.
    EXPECT_LE(changes.size(), 3u);
}

// Tells CentreOnProc which window to centre over; null leaves the dialog where it is placed by
// default.
HWND centreOn = nullptr;
INT_PTR CentreOnProc(HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG && centreOn) CenterWindow(dlg, centreOn);
    return FALSE;
}

TEST_F(TemplateDialogTest, DialogCentresOverItsOwnerOrTheWorkArea) {
    QWidget owner;
    // Centred at about 349, 319, while the 800 x 600 screen has its centre near 399, 299. The
    // distance is far above the tolerance, so a dialog centred over the wrong one fails.
    owner.setGeometry(100, 120, 500, 400);
    QWidget other;
    other.setGeometry(420, 250, 200, 200);  // inside the 800 x 600 offscreen screen
    struct Case {
        const char* name;
        bool ownerShown;
        QWidget* explicitCentre;
        // A function and not a fixed point, because the windows are shown or hidden for each case
        // and it is evaluated only after the run.
        std::function<QPoint()> expected;
    } cases[] = {
        {"visible owner", true, nullptr, [&] { return owner.frameGeometry().center(); }},
        {"hidden owner: work area", false, nullptr,
         [&] { return owner.screen()->availableGeometry().center(); }},
        {"CenterWindow over another window", true, &other,
         [&] { return other.frameGeometry().center(); }},
    };
    for (const Case& c : cases) {
        owner.setVisible(c.ownerShown);
        other.setVisible(c.explicitCentre != nullptr);
        centreOn = c.explicitCentre ? platform::qt::HwndFor(c.explicitCentre) : nullptr;
        QPoint dialogCentre;
        testsupport::WhenModal<TemplateDialog>([&dialogCentre](TemplateDialog* d) {
            dialogCentre = d->frameGeometry().center();
            EndDialog(d->Hwnd(), IDOK);
        });
        const DialogTemplate t = PasswordTemplate();
        DialogBoxIndirectParamA(&t, platform::qt::HwndFor(&owner), CentreOnProc, 0);
        const QPoint expected = c.expected();
        // Leaves room for a pixel of rounding on each axis.
        EXPECT_LE((dialogCentre - expected).manhattanLength(), 2)
            << c.name << ": " << dialogCentre.x() << "," << dialogCentre.y() << " vs "
            << expected.x() << "," << expected.y();
    }
    // Both windows end with this test, so their handles must not stay behind in the global.
    centreOn = nullptr;
}

}  // namespace
