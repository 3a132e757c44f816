// The Help menu's four commands: Contents (the help pages' index with the user's program
// for HTML), On the Web (the maker's site), Tip of the Day and About.
//
// The help pages and the tips file are looked for beside the program first, then in the
// data folders, then in the installed data folder (ProgramFiles.h); the folders are passed
// in so tests can give their own.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/ComTypes.h"

class QWidget;

namespace editor {

// The index page of the help, relative to a folder of the program's files.
inline constexpr char kHelpIndex[] = "help/index.html";
inline constexpr char kTipsFileName[] = "Tips.tip";

// palisar/ in each of the user's and the system's data folders, as QStandardPaths names
// them: $XDG_DATA_HOME (~/.local/share), then every folder of $XDG_DATA_DIRS
// (/usr/local/share:/usr/share), at every call.
std::vector<std::filesystem::path> DataFolders();

// ID_HELP: opens the first help index found; nothing happens without one.
void ShowHelp(const std::vector<std::filesystem::path>& folders);
// ID_HELP_WEB: the site-address setting, with the user's browser.
void OpenWebSite();
// ID_HELP_TIP: the tip dialog over `owner`; nothing without a tips file.
void ShowTipOfTheDay(QWidget* owner, const std::vector<std::filesystem::path>& folders);
// ID_APP_ABOUT: template 100, owned by the window active now, centred over it. Returns the
// command that ended it (IDOK or IDCANCEL).
INT_PTR ShowAboutDialog();

}  // namespace editor
