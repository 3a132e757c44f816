// What Quillet's rules ask of the user, and what they put on the clipboard: the window kit
// answers (message boxes, file dialogs, the wait cursor, the system clipboard). The rules
// call these at the moments the program's behaviour says; tests answer them from a script.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::core {

// A file dialog: open or save, filters in the window kit's form ("XML Files (*.xml)"), a
// default extension (without its dot), whether the file must exist (open) and whether the
// user is asked before an existing file is replaced (save).
struct FileChoice {
    bool save = false;
    std::string title;
    std::vector<std::string> filters;
    std::string defaultExtension;
    bool mustExist = true;
    bool promptOverwrite = false;
};

struct ChosenFile {
    std::string path;
    int filter = 0;  // the index in FileChoice::filters of the filter chosen at the end
};

class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // A message box with the platform's MB_ button and icon flags; the answer is IDOK,
    // IDCANCEL, IDYES, IDNO ... (0 when no box could be shown).
    virtual int ShowMessage(std::string_view text, std::string_view caption, unsigned type) = 0;
    // None when the user cancels.
    virtual std::optional<ChosenFile> ChooseFile(const FileChoice& choice) = 0;
    // The wait cursor, shown while a file is written or read.
    virtual void SetBusy(bool busy) = 0;
};

// Shows the wait cursor for as long as it lives.
class BusyScope {
public:
    explicit BusyScope(UserDialogs& dialogs) : dialogs_(dialogs) { dialogs_.SetBusy(true); }
    ~BusyScope() { dialogs_.SetBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    UserDialogs& dialogs_;
};

// The clipboard as the site commands write it (Copy, Cut): the names text of the copied
// sites, and whether exactly one was copied (only then is its address offered).
class SiteClipboard {
public:
    virtual ~SiteClipboard() = default;
    // False when there is no clipboard to write to.
    virtual bool PutSites(std::string namesText, bool oneSite) = 0;
};

// What the clipboard offered when Paste ran, as the GUI read it.
struct ClipboardSites {
    // "WINDOW_HANDLE" was offered: its names text (empty when it could not be read).
    std::optional<std::string> namesText;
    // Otherwise, "UniformResourceLocator" was offered: the address, when it could be read.
    bool offersUrl = false;
    std::optional<std::string> url;
};

}  // namespace quillet::core
