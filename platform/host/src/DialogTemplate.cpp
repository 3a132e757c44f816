/*
 * Builds dialog controls as plain values and looks them up by id. The builders go through Make,
 * which fills the common fields; each adds its class and default style bits, and the icon builders
 * then set the icon id. The caller puts the results into a template's controls.
 */
#include "platform/DialogTemplate.h"

#include <utility>

namespace platform {

// Scans in order, so the first of several controls sharing an id wins, as can happen with
// IDC_STATIC. The pointer refers into the controls vector and dangles once that vector
// reallocates.
const DialogControl* DialogTemplate::FindControl(int id) const {
    for (const DialogControl& c : controls) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

namespace {
// Leaves exStyle and iconId at their defaults of 0; a caller that needs them sets them on the
// returned value.
DialogControl Make(DialogControlClass cls, std::string text, int id, short x, short y, short cx,
                   short cy, DWORD style) {
    DialogControl c;
    c.windowClass = cls;
    c.text = std::move(text);
    c.id = id;
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    c.style = style;
    return c;
}
}  // namespace

DialogControl LText(std::string text, int id, short x, short y, short cx, short cy, DWORD style) {
    return Make(DialogControlClass::Static, std::move(text), id, x, y, cx, cy,
                SS_LEFT | WS_GROUP | style);
}

// Defaults are ORed in, so style can add bits but not remove any: ES_NUMBER (0x2000) yields
// 0x00812000.
DialogControl EditText(int id, short x, short y, short cx, short cy, DWORD style) {
    return Make(DialogControlClass::Edit, "", id, x, y, cx, cy,
                ES_LEFT | WS_BORDER | WS_TABSTOP | style);
}

DialogControl PushButton(std::string text, int id, short x, short y, short cx, short cy,
                         DWORD style) {
    return Make(DialogControlClass::Button, std::move(text), id, x, y, cx, cy,
                BS_PUSHBUTTON | WS_TABSTOP | style);
}

// The button type is a number in the low four bits, so style must not carry another one:
// BS_CHECKBOX (2) ORed with 1 would become 3, BS_AUTOCHECKBOX.
DialogControl DefPushButton(std::string text, int id, short x, short y, short cx, short cy,
                            DWORD style) {
    return Make(DialogControlClass::Button, std::move(text), id, x, y, cx, cy,
                BS_DEFPUSHBUTTON | WS_TABSTOP | style);
}

DialogControl Icon(int iconId, int id, short x, short y, short cx, short cy) {
    DialogControl c = Make(DialogControlClass::Static, "", id, x, y, cx, cy, SS_ICON);
    c.iconId = iconId;
    return c;
}

// BS_ICON lies outside BS_TYPEMASK, so the masked type still reads as BS_PUSHBUTTON.
DialogControl IconButton(int id, int iconId, short x, short y, short cx, short cy, DWORD style) {
    DialogControl c = Make(DialogControlClass::Button, "", id, x, y, cx, cy,
                           BS_PUSHBUTTON | BS_ICON | WS_TABSTOP | style);
    c.iconId = iconId;
    return c;
}

// Adds no defaults, not even WS_TABSTOP; the caller passes every bit it wants.
DialogControl ComboBox(int id, short x, short y, short cx, short cy, DWORD style) {
    return Make(DialogControlClass::ComboBox, "", id, x, y, cx, cy, style);
}

DialogControl Separator(int id, short x, short y, short cx, short cy) {
    return Make(DialogControlClass::Static, "", id, x, y, cx, cy, SS_ETCHEDHORZ);
}

DialogControl Control(std::string text, int id, DialogControlClass windowClass, DWORD style,
                      short x, short y, short cx, short cy) {
    return Make(windowClass, std::move(text), id, x, y, cx, cy, style);
}

}  // namespace platform
