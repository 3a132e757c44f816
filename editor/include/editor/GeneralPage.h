// The General page (dialog 106): the filtering mode, banners, pop-ups, banned sites and the
// browser start password with its switch.
//
// Mapping: "Visual Mode" / "Only Allowed Sites" <-> Palisar/general/mode 0 / 1 (a stored 2
// checks neither and is kept by a save; any other value shows "Visual Mode" and is saved as
// 0); the four check boxes <-> banners, popup, disbanned and password/enable; the password
// box is never filled from the document, and a typed password (its first 259 characters)
// is stored in its hashed form only when "Enable" is checked and the box is not empty.
// "Disable Baned Sites" is disabled while "Only Allowed Sites" is the mode, from the load on.
#pragma once

#include "editor/SettingsPage.h"

namespace editor {

// The password box passes at most this many characters on to the stored form.
inline constexpr int kMaxPasswordChars = 259;

class GeneralPage : public SettingsPage {
public:
    using SettingsPage::SettingsPage;

protected:
    platform::DialogTemplate Template() const override;
    void Load() override;
    void Store() override;
    void OnNotified(int id, Notification notification) override;
};

}  // namespace editor
