// In-memory dialog templates, the stand-in for the platform's DLGTEMPLATE resources:
// a frame and its controls, all measured in dialog units, run by DialogBoxIndirectParamA.
//
// Kept: the window classes the system's dialogs use (static text, text without word wrap,
// icon, bitmap place, grey frame and etched line;
// edit; push button, default push button and icon button; automatic check box and radio
// button; combo box; time picker), the platform's style
// bits for them with their meaning, control identifiers (IDC_STATIC for none), the frame's
// caption, style, size and font. The builders mirror the resource-script statements and add
// the same default styles (PUSHBUTTON adds WS_TABSTOP, EDITTEXT adds WS_BORDER|WS_TABSTOP).
//
// Dialog units convert to pixels through the dialog font: horizontally units * average
// character width / 4, vertically units * character height / 8 (the window kit does it).
// An icon control with zero size takes the icon's natural size (32 x 32 pixels). A combo
// box's height covers its drop-down list; the field itself is as tall as its font needs.
//
// Not kept: binary template layout, dialog classes and menus, extended templates' help ids.
#pragma once

#include <string>
#include <vector>

#include "platform/ComTypes.h"

constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CHILD = 0x40000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_DISABLED = 0x08000000u;
constexpr DWORD WS_CAPTION = 0x00C00000u;
constexpr DWORD WS_BORDER = 0x00800000u;
constexpr DWORD WS_VSCROLL = 0x00200000u;
constexpr DWORD WS_HSCROLL = 0x00100000u;
constexpr DWORD WS_SYSMENU = 0x00080000u;
constexpr DWORD WS_GROUP = 0x00020000u;
constexpr DWORD WS_TABSTOP = 0x00010000u;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000u;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200u;

constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CENTER = 0x0800;

constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_GRAYFRAME = 0x0008;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
constexpr DWORD SS_BITMAP = 0x000E;
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD SS_ETCHEDHORZ = 0x0010;
constexpr DWORD SS_SUNKEN = 0x1000;

constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_NUMBER = 0x2000;

constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_ICON = 0x0040;

// Date-and-time picker (class "SysDateTimePick32"). DTS_TIMEFORMAT shows the time only and
// implies DTS_UPDOWN (a spinner instead of the drop-down calendar).
constexpr DWORD DTS_UPDOWN = 0x0001;
constexpr DWORD DTS_SHOWNONE = 0x0002;
constexpr DWORD DTS_TIMEFORMAT = 0x0009;
constexpr DWORD DTS_RIGHTALIGN = 0x0020;

constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_SORT = 0x0100;

constexpr int IDC_STATIC = -1;

namespace platform {

enum class DialogControlClass { Static, Edit, Button, ComboBox, DateTimePicker };

struct DialogControl {
    DialogControlClass windowClass = DialogControlClass::Static;
    int id = IDC_STATIC;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DWORD style = 0;                     // WS_CHILD | WS_VISIBLE are implied
    DWORD exStyle = 0;
    std::string text;
    // Icon resource shown by an SS_ICON static or a BS_ICON button (0: none yet).
    int iconId = 0;
};

struct DialogTemplate {
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units; cx, cy give the client area
    std::string caption;
    std::string fontName = "MS Sans Serif";
    WORD fontPointSize = 8;
    std::vector<DialogControl> controls;

    // nullptr when no control has this id.
    const DialogControl* FindControl(int id) const;
};

// Resource-script statements.
DialogControl LText(std::string text, int id, short x, short y, short cx, short cy,
                    DWORD style = 0);
DialogControl EditText(int id, short x, short y, short cx, short cy, DWORD style = 0);
DialogControl PushButton(std::string text, int id, short x, short y, short cx, short cy,
                         DWORD style = 0);
DialogControl DefPushButton(std::string text, int id, short x, short y, short cx, short cy,
                            DWORD style = 0);
// ICON statement: a static showing icon resource `iconId`; size 0 x 0 takes the icon's own.
DialogControl Icon(int iconId, int id, short x, short y, short cx = 0, short cy = 0);
// A push button showing an icon instead of text (BS_ICON); the icon may also be set later
// with BM_SETIMAGE.
DialogControl IconButton(int id, int iconId, short x, short y, short cx, short cy, DWORD style = 0);
// COMBOBOX statement; pass CBS_DROPDOWN, CBS_SORT, CBS_AUTOHSCROLL ... in `style`.
DialogControl ComboBox(int id, short x, short y, short cx, short cy, DWORD style);
// A sunken horizontal line (static, SS_ETCHEDHORZ).
DialogControl Separator(int id, short x, short y, short cx, short cy);
// CONTROL statement: a control of any class with exactly the given style, as the resource
// editor writes check boxes, radio buttons and pickers.
DialogControl Control(std::string text, int id, DialogControlClass windowClass, DWORD style,
                      short x, short y, short cx, short cy);

}  // namespace platform
