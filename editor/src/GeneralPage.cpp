/*
 * Connects the general settings page with the configuration document. Load copies the document's
 * values into the controls, Store writes them back, and OnNotified reacts to the user in between
 * by enabling dependent controls and announcing that something changed. The password is the
 * exception to this symmetry: it goes from the box to the document in its stored form, but never
 * the other way.
 */
#include "editor/GeneralPage.h"

#include <QLineEdit>
#include <array>
#include <string>

#include "config/ConfigDocument.h"
#include "config/PasswordHash.h"
#include "editor/EditorResources.h"
#include "editor/EditorTemplates.h"

namespace editor {
namespace {

constexpr char kModePath[] = "Palisar/general/mode";
constexpr char kBannersPath[] = "Palisar/general/banners";
constexpr char kPopupPath[] = "Palisar/general/popup";
constexpr char kDisbannedPath[] = "Palisar/general/disbanned";
constexpr char kPasswordEnablePath[] = "Palisar/general/password/enable";
constexpr char kPasswordTextPath[] = "Palisar/general/password/text";

// The radio buttons in mode order; mode 2 has none.
constexpr std::array kModeButtons = {IDC_VISUAL_MODE, IDC_ONLY_ALLOWED};

// The controls whose click counts as a change of the document; the password box reports through
// Changed instead.
bool IsButton(int id) {
    switch (id) {
        case IDC_VISUAL_MODE:
        case IDC_ONLY_ALLOWED:
        case IDC_DISABLE_BANNED:
        case IDC_DISABLE_BANNERS:
        case IDC_DISABLE_POPUPS:
        case IDC_PASSWORD_ENABLE:
            return true;
        default:
            return false;
    }
}

// The first kMaxPasswordChars characters, never splitting a character in two.
QString PasswordPart(const QString& text) {
    // Counts characters but advances in UTF-16 units: a letter, an emoji and a letter are three
    // characters in four units. A high surrogate at the very end counts as one unit, so end can't
    // run past the text.
    qsizetype end = 0;
    int characters = 0;
    while (end < text.size() && characters < kMaxPasswordChars) {
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
        ++characters;
    }
    return text.left(end);
}

}  // namespace

platform::DialogTemplate GeneralPage::Template() const { return GeneralTemplate(); }

// Sets every control anew, including the enabled states that OnNotified later keeps up to date.
void GeneralPage::Load() {
    platform::qt::TemplatePage& page = Page();
    const config::ConfigDocument& doc = Document();
    std::int32_t mode = doc.GetInt(kModePath);
    // An unknown mode such as 3 or -1 falls back to 0, while 2 is kept although it has no button.
    if (mode < 0 || mode > 2) mode = 0;
    // Cleared first, so that mode 2 shows no button chosen.
    for (int id : kModeButtons) page.SetChecked(id, false);
    if (mode < static_cast<std::int32_t>(kModeButtons.size()))
        page.SetChecked(kModeButtons[mode], true);

    page.SetChecked(IDC_DISABLE_BANNERS, doc.GetBool(kBannersPath));
    page.SetChecked(IDC_DISABLE_POPUPS, doc.GetBool(kPopupPath));
    page.SetChecked(IDC_DISABLE_BANNED, doc.GetBool(kDisbannedPath));
    // The banned list plays no part while only allowed sites may be visited.
    page.Control(IDC_DISABLE_BANNED)->setEnabled(mode != config::OnlyAllowedSites);

    const bool passwordOn = doc.GetBool(kPasswordEnablePath);
    page.SetChecked(IDC_PASSWORD_ENABLE, passwordOn);
    // The stored form is never read back into the box.
    auto* password = page.ControlAs<QLineEdit>(IDC_PASSWORD);
    password->clear();
    password->setEnabled(passwordOn);
}

// With mode 2 loaded and no button chosen since, the loop finds nothing checked and the document
// keeps its 2.
void GeneralPage::Store() {
    platform::qt::TemplatePage& page = Page();
    config::ConfigDocument& doc = Document();
    for (std::size_t index = 0; index < kModeButtons.size(); ++index) {
        if (page.IsChecked(kModeButtons[index])) {
            // A setter's result is not examined: a missing element is simply not written.
            (void)doc.SetInt(kModePath, static_cast<std::int32_t>(index));
            break;
        }
    }
    (void)doc.SetBool(kBannersPath, page.IsChecked(IDC_DISABLE_BANNERS));
    (void)doc.SetBool(kPopupPath, page.IsChecked(IDC_DISABLE_POPUPS));
    (void)doc.SetBool(kDisbannedPath, page.IsChecked(IDC_DISABLE_BANNED));
    (void)doc.SetBool(kPasswordEnablePath, page.IsChecked(IDC_PASSWORD_ENABLE));

    const QString typed = page.ControlAs<QLineEdit>(IDC_PASSWORD)->text();
    // Load leaves the box empty, so an empty box means "unchanged" and the stored password stays.
    // It also stays if making the new one fails.
    if (page.IsChecked(IDC_PASSWORD_ENABLE) && !typed.isEmpty()) {
        std::string stored;
        // A fresh salt every time: the same password never gives the same stored text.
        if (config::MakeStoredPassword(PasswordPart(typed).toStdString(), stored)) {
            (void)doc.SetText(kPasswordTextPath, stored);
        }
    }
}

void GeneralPage::OnNotified(int id, Notification notification) {
    platform::qt::TemplatePage& page = Page();
    const bool clicked = notification == Notification::Clicked;
    if (clicked && id == IDC_PASSWORD_ENABLE) {
        page.Control(IDC_PASSWORD)->setEnabled(page.IsChecked(IDC_PASSWORD_ENABLE));
    }
    // Only a visible page reports changes, so a notification that arrives while it is hidden posts
    // nothing.
    if (clicked && IsButton(id) && IsVisible()) PostDocumentChanged();
    if (notification == Notification::Changed && id == IDC_PASSWORD && IsVisible()) {
        PostDocumentChanged();
    }
    // Follows the clicked button directly, since the document still holds the old mode until Store
    // runs.
    if (clicked && id == IDC_VISUAL_MODE) page.Control(IDC_DISABLE_BANNED)->setEnabled(true);
    if (clicked && id == IDC_ONLY_ALLOWED) page.Control(IDC_DISABLE_BANNED)->setEnabled(false);
}

}  // namespace editor
