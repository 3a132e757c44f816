/*
 * Describes the editor's dialogs as data: two child pages for settings, the tip window and the
 * About box. Each function fills a DialogTemplate with styles, a size and a list of controls, and
 * returns it by value, so nothing is shared between calls. Positions and sizes are in dialog
 * units, which scale with the dialog's font. The code that runs a dialog finds its controls by id,
 * while plain labels, lines and pictures share IDC_STATIC. The order of the list matters too, for
 * radio groups and for lookups by that shared id.
 */
#include "editor/EditorTemplates.h"

#include "editor/EditorResources.h"
#include "platform/WinUser.h"

namespace editor {
namespace {

using platform::DialogControlClass;

// The values are the Win32 style bits of the same names.
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000u;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000u;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000u;

// The common base of the settings pages: a child window without caption or position, as the page
// is placed inside another window. Changing the font or its size rescales all the coordinates
// given for these pages.
platform::DialogTemplate ChildPage(short cx, short cy) {
    platform::DialogTemplate t;
    t.style = DS_SETFONT | DS_CONTROL | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    t.exStyle = WS_EX_CONTROLPARENT | WS_EX_CLIENTEDGE;
    t.cx = cx;
    t.cy = cy;
    t.fontName = "MS Sans Serif";
    t.fontPointSize = 8;
    return t;
}

// An automatic radio button clears the others of its group when chosen. Pass WS_GROUP for the
// first button of a group; those after it join that group until the next WS_GROUP.
platform::DialogControl Radio(const char* text, int id, short x, short y, short cx, short cy,
                              DWORD style = 0) {
    return platform::Control(text, id, DialogControlClass::Button, BS_AUTORADIOBUTTON | style, x, y,
                             cx, cy);
}

// The automatic style flips the check mark on a click, without help from the page.
platform::DialogControl Check(const char* text, int id, short x, short y, short cx, short cy) {
    return platform::Control(text, id, DialogControlClass::Button, BS_AUTOCHECKBOX | WS_TABSTOP, x,
                             y, cx, cy);
}

// Shows a time with up and down arrows instead of a drop-down calendar. It has no text of its own,
// hence the empty string.
platform::DialogControl TimePicker(int id, short x, short y, short cx, short cy) {
    return platform::Control("", id, DialogControlClass::DateTimePicker,
                             DTS_RIGHTALIGN | DTS_UPDOWN | WS_TABSTOP | DTS_TIMEFORMAT, x, y, cx,
                             cy);
}

}  // namespace

// GeneralPage loads and stores these controls by id, so an id changed here must change there as
// well.
platform::DialogTemplate GeneralTemplate() {
    platform::DialogTemplate t = ChildPage(217, 142);
    // The two mode buttons come first and next to each other: WS_GROUP on "Visual Mode" opens the
    // group that "Only Allowed Sites" joins.
    t.controls = {
        Radio("Visual Mode", IDC_VISUAL_MODE, 59, 23, 55, 10, WS_GROUP),
        Radio("Only Allowed Sites", IDC_ONLY_ALLOWED, 59, 45, 74, 10),
        // Sits between the two radio buttons. "Baned": as shipped.
        Check("Disable Baned Sites", IDC_DISABLE_BANNED, 112, 34, 79, 10),
        Check("Disable banner advertising", IDC_DISABLE_BANNERS, 59, 72, 99, 10),
        Check("Disable popups", IDC_DISABLE_POPUPS, 59, 84, 65, 10),
        platform::EditText(IDC_PASSWORD, 65, 113, 61, 14, ES_PASSWORD | ES_AUTOHSCROLL),
        Check("Enable", IDC_PASSWORD_ENABLE, 135, 116, 38, 10),
        platform::Separator(IDC_STATIC, 40, 12, 165, 1),
        platform::Separator(IDC_STATIC, 55, 61, 151, 1),
        platform::LText("Mode", IDC_STATIC, 11, 8, 19, 8),
        platform::Separator(IDC_STATIC, 48, 101, 160, 1),
        platform::LText("Advertising", IDC_STATIC, 10, 57, 36, 8),
        platform::LText("Password", IDC_STATIC, 8, 98, 32, 8),
        platform::Icon(IDI_GENERAL_PAGE, IDC_STATIC, 16, 26, 20, 20),
        platform::Icon(IDI_PASSWORD, IDC_STATIC, 16, 108, 20, 20),
        platform::Icon(IDI_PROGRAM, IDC_STATIC, 15, 68, 20, 20),
    };
    return t;
}

// Holds two blocks of the same shape, one for IE and one for the program itself, each with three
// radio buttons and a From and To time.
platform::DialogTemplate ScheduleTemplate() {
    platform::DialogTemplate t = ChildPage(245, 154);
    // The second WS_GROUP, on IDC_SELF_ENABLE_ALWAYS, separates the two sets of three. Without it
    // all six would form one group, and a choice in the lower block would clear the one in the
    // upper. The columns leave little room: the upper From picker ends at 92 + 57 = 149, its "To:"
    // label starts at 152, and the second picker ends at 170 + 58 = 228 of 245 units.
    t.controls = {
        Radio("Enable Always", IDC_IE_ENABLE_ALWAYS, 44, 20, 62, 10, WS_GROUP),
        Radio("Disable in Interval", IDC_IE_DISABLE_INTERVAL, 44, 31, 72, 10),
        Radio("Disable Always", IDC_IE_DISABLE_ALWAYS, 44, 59, 63, 10),
        TimePicker(IDC_IE_FROM, 92, 41, 57, 15),
        TimePicker(IDC_IE_TO, 170, 41, 58, 15),
        Radio("Enable Always", IDC_SELF_ENABLE_ALWAYS, 44, 89, 62, 10, WS_GROUP),
        Radio("Disable in Interval", IDC_SELF_DISABLE_INTERVAL, 44, 102, 72, 10),
        Radio("Disable Always", IDC_SELF_DISABLE_ALWAYS, 44, 129, 63, 10),
        TimePicker(IDC_SELF_FROM, 92, 112, 57, 15),
        TimePicker(IDC_SELF_TO, 170, 112, 58, 15),
        platform::LText("Limitations of start IE", IDC_STATIC, 12, 9, 66, 8),
        platform::Separator(IDC_STATIC, 84, 12, 145, 1),
        platform::LText("From:", IDC_STATIC, 70, 43, 18, 8),
        platform::LText("To:", IDC_STATIC, 152, 43, 12, 8),
        // The text ends with a blank, as it always has.
        platform::LText("Scheduling of Palisar ", IDC_STATIC, 12, 76, 74, 8),
        platform::Separator(IDC_STATIC, 90, 81, 138, 1),
        platform::LText("From:", IDC_STATIC, 70, 113, 18, 8),
        platform::LText("To:", IDC_STATIC, 154, 113, 12, 8),
        platform::Icon(IDI_BROWSER, IDC_STATIC, 14, 34, 20, 20),
        platform::Icon(IDI_SCHEDULE, IDC_STATIC, 14, 96, 20, 20),
    };
    return t;
}

// A popup window with its own caption, so it doesn't start from ChildPage; font name and size keep
// the defaults of DialogTemplate.
platform::DialogTemplate TipTemplate() {
    platform::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.caption = "Tip of the Day";
    t.x = 40;
    t.y = 30;
    t.cx = 270;
    t.cy = 157;
    // The gray frame runs from 8, 8 to 261, 126 and encloses both the bulb and the tip text, which
    // ends at 249, 115. The buttons start below it at 135. Moving the frame means moving those two
    // along with it. The "&" makes S the keyboard shortcut of the check box.
    t.controls = {
        platform::DefPushButton("OK", IDOK, 209, 135, 50, 14),
        platform::PushButton("Next tip", IDC_NEXT_TIP, 137, 135, 60, 14),
        platform::LText("", IDC_TIP_PANEL, 8, 8, 253, 118, SS_GRAYFRAME),
        Check("&Show tips on startup", IDC_STARTUP, 9, 136, 79, 12),
        // Two hidden places: where the bulb is drawn and where the tip text goes.
        platform::LText("", IDC_BULB, 16, 24, 20, 20),
        platform::LText("IDC_TIPSTRING", IDC_TIPSTRING, 50, 56, 199, 59),
    };
    return t;
}

// The host name is passed in and becomes the text of IDC_SITE_LINK; AboutProc later turns that
// label and the feedback label into links.
platform::DialogTemplate AboutTemplate(const std::string& siteHost) {
    platform::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.caption = "About";
    t.cx = 241;
    t.cy = 129;
    // The empty bitmap label must stay the first control with IDC_STATIC, because AboutProc looks
    // up that id to place the logo and would otherwise put it on another label. The OK button ends
    // at 184 + 50 = 234, which leaves 7 of the 241 units; kAboutMargin repeats that 7 and has to
    // follow if the button moves.
    t.controls = {
        platform::DefPushButton("OK", IDOK, 184, 108, 50, 14),
        platform::LText("", IDC_STATIC, 7, 7, 164, 40, SS_BITMAP),
        platform::LText("(Filtering of Advertising)", IDC_STATIC, 79, 49, 74, 8, SS_LEFTNOWORDWRAP),
        platform::LText("Version:2.0", IDC_STATIC, 7, 63, 36, 8),
        platform::Separator(IDC_STATIC, 11, 101, 222, 1),
        platform::LText(siteHost, IDC_SITE_LINK, 180, 18, 54, 8),
        platform::LText("Feedback", IDC_FEEDBACK_LINK, 181, 29, 33, 8),
    };
    return t;
}

}  // namespace editor
