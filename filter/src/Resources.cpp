/*
 * Builds the password dialog's layout in code and maps string ids to their text.
 */
#include "filter/Resources.h"

#include "platform/WinUser.h"

namespace filter {

const platform::DialogTemplate& PasswordDialogTemplate() {
    // The lambda runs once, on the first call; later calls return the same object, so the
    // reference stays valid.
    static const platform::DialogTemplate dialog = [] {
        platform::DialogTemplate t;
        t.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        t.cx = 182;
        t.cy = 66;
        t.caption = "Palisar";
        t.fontName = "MS Sans Serif";
        t.fontPointSize = 8;
        t.controls = {
            platform::LText("Please enter the password:", IDC_STATIC, 7, 10, 143, 8),
            platform::EditText(IDC_PASSWORD, 45, 25, 128, 14, ES_PASSWORD | ES_AUTOHSCROLL),
            platform::DefPushButton("OK", IDOK, 124, 45, 50, 14),
            platform::Icon(IDI_PALISAR, IDC_STATIC, 13, 20),
        };
        return t;
    }();
    return dialog;
}

// The views point at literals and need no freeing; an unknown id gives an empty view, not an
// error.
std::string_view LoadResourceString(unsigned id) {
    switch (id) {
        case IDS_IE_STOPPED:
            return "Internet Explorer is stopped";
        default:
            return {};
    }
}

}  // namespace filter
