// Dialog template 129: the prompt, the location field with its browse and browser buttons,
// a sunken line, OK and Cancel.
#include "platform/WinUser.h"

#include "locator/LocatorResources.h"

namespace locator {

platform::DialogTemplate LocatorTemplate() {
    platform::DialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 238;
    t.cy = 73;
    // The dialog sets its real caption (string 128) when it opens.
    t.caption = "Tandrel";
    t.fontName = "MS Sans Serif";
    t.fontPointSize = 8;
    t.controls = {
        platform::LText("Enter the URL of Palisar config file please:", IDC_STATIC, 7, 7, 156, 8),
        platform::ComboBox(IDC_LOCATION, 7, 21, 178, 52,
                           CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
        // The pictures are put on the buttons when the dialog opens, at 16 x 16.
        platform::IconButton(IDC_BROWSE, 0, 191, 20, 17, 14),
        platform::IconButton(IDC_BROWSER, 0, 212, 20, 17, 14),
        platform::Separator(IDC_STATIC, 7, 45, 222, 1),
        platform::DefPushButton("OK", IDOK, 125, 51, 50, 14),
        platform::PushButton("Cancel", IDCANCEL, 181, 51, 50, 14),
    };
    return t;
}

}  // namespace locator
