// Dialogs run headlessly by the scripted host, with a procedure shaped like the system's
// password dialog: state through DWLP_USER, focus set by the procedure, a message box owned
// by the dialog, EndDialog from a command.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/HostServices.h"
#include "platform/testsupport/ScriptedHostServices.h"

namespace {

using platform::DialogTemplate;
using testsupport::ScriptedDialog;
using testsupport::ScriptedHostServices;

// Links the template, the procedures and the scripts: all of them find the edit field by this
// number.
constexpr int kEdit = 228;

// The label and the icon share IDC_STATIC. That works here because the tests look up just the icon
// under that id.
DialogTemplate PasswordTemplate() {
    DialogTemplate t;
    t.cx = 182;
    t.cy = 66;
    t.caption = "Palisar";
    t.controls = {platform::LText("Please enter the password:", IDC_STATIC, 7, 10, 143, 8),
                  platform::EditText(kEdit, 45, 25, 128, 14, ES_PASSWORD | ES_AUTOHSCROLL),
                  platform::DefPushButton("OK", IDOK, 124, 45, 50, 14),
                  platform::Icon(32546, IDC_STATIC, 13, 20)};
    return t;
}

// Lives in the test and reaches the procedure as a pointer: first in the LPARAM of WM_INITDIALOG,
// afterwards from DWLP_USER. It must outlive the modal call.
struct PasswordState {
    std::string expected;
    int attempts = 0;
    std::vector<std::string> seen;
};

INT_PTR PasswordProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Still null when WM_INITDIALOG arrives, since that message is what stores the pointer. The
    // init branch therefore goes through lParam and not through state.
    auto* state = reinterpret_cast<PasswordState*>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(dlg, DWLP_USER, lParam);
            CenterWindow(dlg, GetActiveWindow());
            SetFocus(GetDlgItem(dlg, kEdit));
            reinterpret_cast<PasswordState*>(lParam)->attempts = 1;
            // FALSE says that the procedure has set the focus itself, so the host leaves it on the
            // edit field.
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                char text[260];
                GetDlgItemTextA(dlg, kEdit, text, sizeof text);
                state->seen.emplace_back(text);
                // The counter starts at 1, so wrong answers raise it to 2, 3 and 4. The first two
                // show the message box, and the third passes the limit of 3 and ends the dialog
                // with IDCANCEL.
                ++state->attempts;
                // An empty entry counts as wrong even if the expected password were empty too.
                if (*text && state->expected == text) {
                    EndDialog(dlg, IDOK);
                } else if (state->attempts > 3) {
                    EndDialog(dlg, IDCANCEL);
                } else {
                    MessageBoxA(dlg, "Please Try Again", "Invalid password", MB_OK);
                }
                return TRUE;
            }
            // The standard button ids from IDCANCEL (2) to IDNO (7) close the dialog with their
            // own number; IDOK (1) was dealt with above.
            if (LOWORD(wParam) >= 2 && LOWORD(wParam) <= 7) {
                EndDialog(dlg, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

// Each test gets a fresh host and its own copy of the template.
class ScriptedDialogTest : public ::testing::Test {
protected:
    ScriptedHostServices host;
    platform::ScopedHostServices installed{&host};
    DialogTemplate dialog = PasswordTemplate();
};

TEST_F(ScriptedDialogTest, UserTypesAndClicksUntilTheProcedureEndsTheDialog) {
    HWND owner = host.CreateWindow();
    PasswordState state{"secret", 0, {}};
    HWND seenDialog = nullptr;
    // The script plays the user and runs inside DialogBoxIndirectParamA, after WM_INITDIALOG.
    // Capturing locals by reference works because the modal call returns before they go out of
    // scope.
    host.QueueDialogScript([&](ScriptedDialog& d) {
        seenDialog = d.Hwnd();
        EXPECT_TRUE(IsWindow(d.Hwnd()));
        EXPECT_EQ(d.FocusId(), kEdit);
        // Id 0 stands for the dialog itself, so this reads its caption.
        EXPECT_EQ(d.Text(0), "Palisar");
        d.SetText(kEdit, "wrong");
        d.Command(IDOK);
        // One wrong answer brings the counter to 2: a message box, but the dialog stays open.
        EXPECT_FALSE(d.Ended());
        d.SetText(kEdit, "secret");
        d.Command(IDOK);
        EXPECT_TRUE(d.Ended());
        EXPECT_EQ(d.Command(IDOK), 0) << "an ended dialog takes no more commands";
    });
    const INT_PTR result =
        DialogBoxIndirectParamA(&dialog, owner, PasswordProc, reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(state.seen, (std::vector<std::string>{"wrong", "secret"}));
    EXPECT_FALSE(IsWindow(seenDialog)) << "the dialog is gone after the modal run";

    const auto boxes = host.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The box shown from within the procedure belongs to the dialog, while the dialog belongs to
    // the owner window.
    EXPECT_EQ(boxes[0].owner, seenDialog);
    EXPECT_EQ(boxes[0].text, "Please Try Again");
    EXPECT_EQ(boxes[0].caption, "Invalid password");

    const auto runs = host.Dialogs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].owner, owner);
    EXPECT_EQ(runs[0].result, IDOK);
    // Not forced means that the procedure called EndDialog, rather than the host closing the
    // dialog.
    EXPECT_FALSE(runs[0].forced);
    EXPECT_TRUE(runs[0].centered);
    EXPECT_EQ(runs[0].focusIdAfterInit, kEdit);
    EXPECT_EQ(runs[0].finalTexts.at(kEdit), "secret");
    EXPECT_EQ(runs[0].controlIconIds.at(IDC_STATIC), 32546);
}

// The empty string in the middle is an attempt like the others: the counter goes 2, 3, 4, and the
// last step cancels without a third message.
TEST_F(ScriptedDialogTest, ThreeWrongAnswersEndWithCancelAfterTwoMessages) {
    PasswordState state{"secret", 0, {}};
    host.QueueDialogScript([](ScriptedDialog& d) {
        for (const char* attempt : {"a", "", "b"}) {
            d.SetText(kEdit, attempt);
            d.Command(IDOK);
        }
    });
    EXPECT_EQ(
        DialogBoxIndirectParamA(&dialog, nullptr, PasswordProc, reinterpret_cast<LPARAM>(&state)),
        IDCANCEL);
    EXPECT_EQ(host.MessageBoxes().size(), 2u);
    EXPECT_FALSE(host.Dialogs()[0].forced);
}

// With no script queued the host sends IDCANCEL. The procedure's range check for 2 to 7 catches it
// and ends the dialog without reading the edit field, so seen stays empty.
TEST_F(ScriptedDialogTest, WithoutAScriptTheUserPressesEscape) {
    PasswordState state{"secret", 0, {}};
    EXPECT_EQ(
        DialogBoxIndirectParamA(&dialog, nullptr, PasswordProc, reinterpret_cast<LPARAM>(&state)),
        IDCANCEL);
    EXPECT_FALSE(host.Dialogs()[0].forced) << "the procedure ended it on IDCANCEL";
    EXPECT_TRUE(state.seen.empty());
}

TEST_F(ScriptedDialogTest, ProcedureThatNeverEndsIsClosedByTheRunner) {
    // Answers TRUE to everything but does not call EndDialog, so even the cancel command leaves
    // the dialog open and the host has to close it.
    auto deaf = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return TRUE; };
    EXPECT_EQ(DialogBoxIndirectParamA(&dialog, nullptr, deaf, 0), IDCANCEL);
    EXPECT_TRUE(host.Dialogs()[0].forced);
    // Answering TRUE to WM_INITDIALOG gives the focus to the first tab stop.
    EXPECT_EQ(host.Dialogs()[0].focusIdAfterInit, kEdit);
}

TEST_F(ScriptedDialogTest, EndDialogDuringInitSkipsTheScript) {
    bool scriptRan = false;
    host.QueueDialogScript([&](ScriptedDialog&) { scriptRan = true; });
    auto endAtOnce = [](HWND dlg, UINT msg, WPARAM, LPARAM) -> INT_PTR {
        // The number 42 is no button id, so finding it as the result shows that EndDialog's value
        // comes through unchanged.
        if (msg == WM_INITDIALOG) EndDialog(dlg, 42);
        return FALSE;
    };
    EXPECT_EQ(DialogBoxIndirectParamA(&dialog, nullptr, endAtOnce, 0), 42);
    EXPECT_FALSE(scriptRan);
    // The script stays queued for the next dialog, as the user has not acted yet.
    EXPECT_EQ(DialogBoxIndirectParamA(&dialog, nullptr, endAtOnce, 0), 42);
}

// A dialog that fails to start gives -1 and leaves no trace: no call to the procedure and no
// recorded run.
TEST_F(ScriptedDialogTest, FailedDialogNeverCallsTheProcedure) {
    host.FailNextDialog();
    bool called = false;
    // DLGPROC is a plain function pointer, so the lambda may not capture. It reaches the local
    // flag through this static pointer, which is set anew on each run.
    static bool* calledFlag = nullptr;
    calledFlag = &called;
    auto proc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR {
        *calledFlag = true;
        return FALSE;
    };
    EXPECT_EQ(DialogBoxIndirectParamA(&dialog, nullptr, proc, 0), -1);
    EXPECT_FALSE(called);
    EXPECT_TRUE(host.Dialogs().empty());
}

// A locator-shaped procedure: icons at init, an icon button, WM_ACTIVATEAPP, text limit.
constexpr int kLocation = 1001;
constexpr int kBrowse = 1002;
// Global because the procedure gets no state pointer in this test; the test resets it before
// running the dialog.
int activations = 0;

INT_PTR LocatorProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            // LoadIconA turns the number 128 into the handle, which lets the host report the icon
            // by its id afterwards.
            SendMessageA(dlg, WM_SETICON, ICON_BIG,
                         reinterpret_cast<LPARAM>(LoadIconA(nullptr, MAKEINTRESOURCEA(128))));
            SendMessageA(dlg, WM_SETICON, ICON_SMALL,
                         reinterpret_cast<LPARAM>(LoadIconA(nullptr, MAKEINTRESOURCEA(128))));
            SetWindowTextA(dlg, "Set Palisar Config file URL");
            SendDlgItemMessageA(
                dlg, kBrowse, BM_SETIMAGE, IMAGE_ICON,
                reinterpret_cast<LPARAM>(LoadImageA(nullptr, MAKEINTRESOURCEA(201), IMAGE_ICON, 16,
                                                    16, LR_DEFAULTCOLOR)));
            // Limits what the user can type to 5 characters; texts set by the program are not
            // affected.
            SendDlgItemMessageA(dlg, kLocation, CB_LIMITTEXT, 5, 0);
            // TRUE leaves the focus to the host, which puts it on the first tab stop, here the
            // combo box.
            return TRUE;
        case WM_ACTIVATEAPP:
            // Reacts to activation only; wParam is zero when the application is being deactivated.
            if (wParam) {
                ++activations;
                SetDlgItemTextA(dlg, kLocation, "https://example.com/palisar.xml");
            }
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == kBrowse) SetDlgItemTextA(dlg, kLocation, "browsed");
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
                EndDialog(dlg, LOWORD(wParam));
            return TRUE;
        default:
            return FALSE;
    }
}

TEST_F(ScriptedDialogTest, MessagesIconsAndLimitsReachTheControls) {
    DialogTemplate t;
    t.cx = 238;
    t.cy = 73;
    t.controls = {platform::ComboBox(kLocation, 7, 21, 178, 52,
                                     CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_TABSTOP),
                  platform::IconButton(kBrowse, 0, 191, 20, 17, 14),
                  platform::DefPushButton("OK", IDOK, 125, 51, 50, 14)};
    activations = 0;
    host.QueueDialogScript([](ScriptedDialog& d) {
        // The init messages have been handled before the script starts, so the button already has
        // its image.
        EXPECT_EQ(d.IconId(kBrowse), 201);
        d.SetText(kLocation, "typed beyond the limit");
        // The limit of 5 cuts the typed text after "typed".
        EXPECT_EQ(d.Text(kLocation), "typed") << "typing stops at the limit";
        // The click comes back to the procedure as WM_COMMAND with kBrowse, and the 7 characters
        // it sets pass the typing limit.
        SendMessageA(GetDlgItem(d.Hwnd(), kBrowse), BM_CLICK, 0, 0);
        EXPECT_EQ(d.Text(kLocation), "browsed");
        d.Send(WM_ACTIVATEAPP, TRUE, 0);
        EXPECT_EQ(d.Text(kLocation), "https://example.com/palisar.xml")
            << "the program's own SetDlgItemText is not limited";
        char buffer[8];
        // The size passed includes the NUL, so a buffer of 8 receives 7 characters, and the return
        // value counts those 7.
        EXPECT_EQ(SendDlgItemMessageA(d.Hwnd(), kLocation, WM_GETTEXT, sizeof buffer,
                                      reinterpret_cast<LPARAM>(buffer)),
                  7);
        EXPECT_STREQ(buffer, "https:/");
        d.Command(IDOK);
    });
    EXPECT_EQ(DialogBoxIndirectParamA(&t, nullptr, LocatorProc, 0), IDOK);
    EXPECT_EQ(activations, 1);
    const auto run = host.Dialogs().at(0);
    EXPECT_EQ(run.bigIconId, 128);
    EXPECT_EQ(run.smallIconId, 128);
    EXPECT_EQ(run.finalCaption, "Set Palisar Config file URL");
    EXPECT_EQ(run.focusIdAfterInit, kLocation);
}

// Sets each text in a dialog and reads it back through a buffer of max bytes, NUL included. In the
// four-byte case max 4 leaves room for 3 bytes, which would end inside the sign; the cut steps
// back from 3 to 1, and "a" remains.
TEST_F(ScriptedDialogTest, GetDlgItemTextNeverSplitsACharacter) {
    struct Case {
        const char* name;
        const char* text;
        int max;
        const char* expected;
    } cases[] = {
        {"fits", "abc", 4, "abc"},
        {"cut ASCII", "abcdef", 4, "abc"},
        {"cut before a two-byte letter", "ab\xC3\xA9", 4, "ab"},
        {"two-byte letter fits", "a\xC3\xA9z", 4, "a\xC3\xA9"},
        {"cut inside a four-byte sign", "a\xF0\x9F\x98\x80", 4, "a"},
        {"room for the NUL only", "abc", 1, ""},
    };
    for (const Case& c : cases) {
        std::string got;
        UINT copied = 0;
        // The procedure cannot capture, so the case and the two results are reached through
        // statics. They are set again on each pass because got and copied are new variables each
        // time.
        static const Case* current = nullptr;
        current = &c;
        static std::string* out = nullptr;
        static UINT* count = nullptr;
        out = &got;
        count = &copied;
        auto proc = [](HWND dlg, UINT msg, WPARAM, LPARAM) -> INT_PTR {
            if (msg != WM_INITDIALOG) return FALSE;
            SetDlgItemTextA(dlg, kEdit, current->text);
            char buffer[16];
            // Fills the buffer with a visible letter, so the end of the string has to come from
            // the NUL written by the call.
            std::memset(buffer, 'x', sizeof buffer);
            *count = GetDlgItemTextA(dlg, kEdit, buffer, current->max);
            *out = buffer;
            EndDialog(dlg, IDOK);
            return FALSE;
        };
        DialogBoxIndirectParamA(&dialog, nullptr, proc, 0);
        EXPECT_EQ(got, c.expected) << c.name;
        // The return value is the number of bytes copied after the cut, not the length of the full
        // text.
        EXPECT_EQ(copied, std::string(c.expected).size()) << c.name;
    }
    // The old content must be gone even though no control is found, because the buffer is emptied
    // before the lookup.
    char untouched[4] = "zz";
    EXPECT_EQ(GetDlgItemTextA(nullptr, kEdit, untouched, sizeof untouched), 0u);
    EXPECT_STREQ(untouched, "") << "no dialog: an empty text";
}

}  // namespace
