/*
 * Runs the modal dialog in which the user enters, browses for or picks the settings document's
 * location. The window procedure recovers the object from the dialog's user data and hands each
 * message to a handler. The file button and OK both pass a location through CheckConfigLocation,
 * but only OK stores it, so the field is just a proposal until then. The browser button opens or
 * reuses one browser window, whose current address is copied into the field when the program is
 * activated again. That browser and its window handle are kept between messages and dropped
 * together.
 */
#include "locator/LocatorDialog.h"

#include <array>
#include <string>

#include "locator/LocationStore.h"
#include "locator/LocatorResources.h"
#include "platform/UrlCrack.h"
#include "platform/qt/FileDialog.h"
#include "platform/qt/WindowRegistry.h"
#include "WaitCursor.h"

namespace locator {

namespace {

// Icon pictures are asked for at these sizes; the host scales the SVGs.
constexpr int kSmallIconPixels = 16;
constexpr int kLargeIconPixels = 32;

LPARAM IconParam(int iconId, int pixels) {
    HANDLE icon = LoadImageA(nullptr, MAKEINTRESOURCEA(static_cast<WORD>(iconId)), IMAGE_ICON,
                             pixels, pixels, LR_DEFAULTCOLOR);
    return reinterpret_cast<LPARAM>(icon);
}

bool IsWebScheme(INTERNET_SCHEME scheme) {
    return scheme == INTERNET_SCHEME_HTTP || scheme == INTERNET_SCHEME_HTTPS;
}

}  // namespace

// The launcher is held by reference, so it must outlive the dialog.
LocatorDialog::LocatorDialog(BrowserLauncher& launcher) : launcher_(launcher) {}

LocatorDialog::~LocatorDialog() = default;

// Passes `this` as the init parameter, which is how the static DialogProc finds the object. The
// call returns only once the dialog has ended, so the local template lives long enough and dialog_
// is cleared because its handle is no longer usable.
INT_PTR LocatorDialog::DoModal(HWND owner) {
    const platform::DialogTemplate dialogTemplate = LocatorTemplate();
    const INT_PTR result = DialogBoxIndirectParamA(&dialogTemplate, owner, &DialogProc,
                                                   reinterpret_cast<LPARAM>(this));
    dialog_ = nullptr;
    return result;
}

void LocatorDialog::ReleaseBrowser() {
    browser_.Reset();
    browserWindow_ = nullptr;
}

INT_PTR LocatorDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<LocatorDialog*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        self->dialog_ = dialog;
        return self->OnInitDialog();
    }
    auto* self = reinterpret_cast<LocatorDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    // Messages that arrive before WM_INITDIALOG has stored the pointer find null here and get the
    // default handling.
    if (!self) return FALSE;
    switch (message) {
        case WM_COMMAND:
            // The high word holds the notification code, so the location field's own
            // notifications, such as a changed text, stop here.
            if (HIWORD(wParam) != BN_CLICKED) return FALSE;
            switch (LOWORD(wParam)) {
                case IDOK:
                    self->OnOk();
                    return TRUE;
                case IDCANCEL:
                    self->OnCancel();
                    return TRUE;
                case IDC_BROWSE:
                    self->OnBrowse();
                    return TRUE;
                case IDC_BROWSER:
                    self->OnBrowser();
                    return TRUE;
                default:
                    return FALSE;
            }
        case WM_ACTIVATEAPP:
            self->OnActivateApp(wParam != FALSE);
            return FALSE;
        default:
            return FALSE;
    }
}

INT_PTR LocatorDialog::OnInitDialog() {
    CenterWindow(dialog_, nullptr);
    // A second DoModal on the same object starts without the browser of the first.
    ReleaseBrowser();

    SendMessageA(dialog_, WM_SETICON, ICON_BIG, IconParam(IDI_LOCATOR, kLargeIconPixels));
    SendMessageA(dialog_, WM_SETICON, ICON_SMALL, IconParam(IDI_LOCATOR, kSmallIconPixels));
    SetWindowTextA(dialog_, LoadLocatorString(IDS_CAPTION));
    SendDlgItemMessageA(dialog_, IDC_BROWSE, BM_SETIMAGE, IMAGE_ICON,
                        IconParam(IDI_BROWSE, kSmallIconPixels));
    SendDlgItemMessageA(dialog_, IDC_BROWSER, BM_SETIMAGE, IMAGE_ICON,
                        IconParam(IDI_BROWSER, kSmallIconPixels));
    // The field takes no more than OK reads from it, so nothing typed is ever cut off.
    SendDlgItemMessageA(dialog_, IDC_LOCATION, CB_LIMITTEXT, kLocationFieldChars, 0);

    // StoreLocation opens the key but does not create it, so the key has to exist before OK is
    // pressed. A failure here is not reported; it shows later as an OK that leaves the dialog
    // open.
    CreateConfigKey();
    std::string stored;
    if (ReadStoredLocation(stored)) SetDlgItemTextA(dialog_, IDC_LOCATION, stored.c_str());
    // The kit focuses the first control, the location field.
    return TRUE;
}

void LocatorDialog::OnOk() {
    WaitCursor wait;
    // Bytes of UTF-8 for up to kLocationFieldChars characters of the usual ASCII; a text
    // that does not fit is far longer than any location and fails the load anyway.
    std::array<char, kLocationFieldChars + 1> text{};
    GetDlgItemTextA(dialog_, IDC_LOCATION, text.data(), static_cast<int>(text.size()));
    const std::string location(text.data());
    if (const platform::Result<void> checked = CheckConfigLocation(location); !checked) {
        // The message box is modal and keeps this function, and so `wait`, alive until it is
        // closed; the cursor is therefore restored first.
        wait.Restore();
        ShowInvalidLocation(checked.error());
        return;
    }
    // A key that cannot be opened (or written) keeps the dialog open with nothing stored.
    if (StoreLocation(location)) EndDialog(dialog_, IDOK);
}

void LocatorDialog::OnCancel() { EndDialog(dialog_, IDCANCEL); }

// A rejected or cancelled choice leaves the field's text as it was. An accepted one is only shown,
// and OK checks it again before storing.
void LocatorDialog::OnBrowse() {
    platform::qt::FileDialogOptions options;
    options.filters = {QStringLiteral("XML Files (*.xml)")};
    options.defaultExtension = QStringLiteral("xml");
    options.mustExist = true;
    const std::optional<QString> chosen =
        platform::qt::GetOpenFileName(platform::qt::WidgetFor(dialog_), options);
    if (!chosen) return;
    const std::string path = chosen->toStdString();
    if (const platform::Result<void> checked = CheckConfigLocation(path); checked) {
        SetDlgItemTextA(dialog_, IDC_LOCATION, path.c_str());
    } else {
        ShowInvalidLocation(checked.error());
    }
}

void LocatorDialog::OnBrowser() {
    // When get_HWND failed earlier, browserWindow_ is null; the automation launcher answers false
    // for that, so the next click replaces the browser with a new one.
    if (!browser_ || !launcher_.IsBrowserWindow(browser_.Get(), browserWindow_)) {
        ReleaseBrowser();
        platform::ComPtr<IWebBrowser2> created;
        if (FAILED(launcher_.CreateBrowser(&created)) || !created) return;
        browser_ = std::move(created);
        browser_->put_Visible(VARIANT_TRUE);
        HWND window = nullptr;
        if (SUCCEEDED(browser_->get_HWND(&window))) browserWindow_ = window;
        browser_->GoHome();
    }
    launcher_.BringToFront(browser_.Get(), browserWindow_);
}

// Runs on every switch back to the program while a browser is held, replacing whatever the field
// contains. Only http and https addresses are taken: a page at "about:blank" changes nothing.
// Cracking the URL serves just to learn its scheme, and the field receives the address as the
// browser reported it, not the decoded parts.
void LocatorDialog::OnActivateApp(bool active) {
    if (!active || !browser_) return;
    platform::ComBstr url;
    if (FAILED(browser_->get_LocationURL(url.Put()))) return;
    const std::string text = url.Str();
    std::array<char, kCrackHostBufferChars> host{};
    URL_COMPONENTSW parts;
    parts.lpszHostName = host.data();
    parts.dwHostNameLength = static_cast<DWORD>(host.size());
    if (!InternetCrackUrlW(text, ICU_DECODE, &parts) || !IsWebScheme(parts.nScheme)) return;
    SetDlgItemTextA(dialog_, IDC_LOCATION, text.c_str());
    SetFocus(GetDlgItem(dialog_, IDC_LOCATION));
}

void LocatorDialog::ShowInvalidLocation(const platform::Error& cause) {
    // The fixed message stays the box's text; the cause for the location tried is its detail.
    MessageBoxDetailA(dialog_, LoadLocatorString(IDS_INVALID_CONFIG), cause.Message().c_str(),
                      LoadLocatorString(IDS_ERROR), MB_ICONERROR);
}

int RunLocator(BrowserLauncher& launcher) {
    LocatorDialog dialog(launcher);
    const INT_PTR result = dialog.DoModal(GetActiveWindow());
    dialog.ReleaseBrowser();
    // The narrowing loses nothing for the dialog's results 1, 2 and -1.
    return static_cast<int>(result);
}

}  // namespace locator
