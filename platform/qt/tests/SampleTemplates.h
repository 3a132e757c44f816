// Two templates shaped like the programs' own (the filter's password dialog, the locator's
// dialog) for the window kit's tests.
#pragma once

#include "platform/DialogTemplate.h"
#include "platform/WinUser.h"

namespace sample {

using platform::DialogTemplate;

// Builds two dialog templates as plain data, with positions and sizes in dialog units that
// TemplateDialog turns into pixels. The tests work out their expected rectangles from these
// numbers, so a change here changes those too.
constexpr int kEdit = 228;
constexpr int kLocation = 1001;
constexpr int kBrowse = 1002;

inline DialogTemplate PasswordTemplate() {
    DialogTemplate t;
    t.cx = 182;
    t.cy = 66;
    t.caption = "Palisar";
    // The icon at the end has control id 300 and only a corner, 13, 20; its size comes from the
    // picture.
    t.controls = {platform::LText("Please enter the password:", IDC_STATIC, 7, 10, 143, 8),
                  platform::EditText(kEdit, 45, 25, 128, 14, ES_PASSWORD | ES_AUTOHSCROLL),
                  platform::DefPushButton("OK", IDOK, 124, 45, 50, 14),
                  platform::PushButton("Cancel", IDCANCEL, 70, 45, 50, 14),
                  platform::Icon(32546, 300, 13, 20)};
    return t;
}

// No caption is set here. The browse button shows icon 201, which a test has to register before it
// builds the dialog.
inline DialogTemplate LocatorTemplate() {
    DialogTemplate t;
    t.cx = 238;
    t.cy = 73;
    t.controls = {
        platform::LText("Enter the URL of Palisar config file please:", IDC_STATIC, 7, 7, 156, 8),
        platform::ComboBox(kLocation, 7, 21, 178, 52,
                           CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_TABSTOP),
        platform::IconButton(kBrowse, 201, 191, 20, 17, 14),
        platform::Separator(400, 7, 45, 222, 1),
        platform::DefPushButton("OK", IDOK, 125, 51, 50, 14),
        platform::PushButton("Cancel", IDCANCEL, 181, 51, 50, 14)};
    return t;
}

}  // namespace sample
