// The command table of Quillet as data: for every command its identifier, menu and menu
// text, keys, toolbar button, prompt string, and the rules for when it is enabled and
// checked. It is the one place that says these things: the GUI makes one action per
// command from it (text, icon, tip, status prompt, shortcut shown in the menu), its key
// table from the keys column, and CommandRules.h computes every command's state from the
// `enabled` and `checked` columns.
//
// Menu texts are stored as the menu resource holds them: "&" marks the mnemonic and the
// text after "\t" is the shortcut the menu shows. A prompt string holds the status-bar text,
// a newline and the tool-tip text; commands without one show an empty status line and, on
// the toolbar, no tool tip. Keys are written in Qt's portable form ("Ctrl+Shift+Z").
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace quillet::core {

enum class EnablingRule {
    Always,
    DocumentModified,  // ID_FILE_SAVE
    SiteListShown,     // ID_SITE_NEW, ID_SITES_EXPORT, ID_SITES_IMPORT, ID_EDIT_FIND
    OneSiteSelected,   // ID_SITE_MODIFY
    SitesSelected,     // ID_SITE_DELETE, ID_EDIT_CUT, ID_EDIT_COPY, ID_SITE_OPEN
    PasteOffered,      // ID_EDIT_PASTE: a list shown and the clipboard offers sites
    CheckPossible,     // ID_SITE_CHECK: sites selected, online, no check running
    ListHasSites,      // ID_EDIT_SELECT_ALL: the shown list shows at least one site
    CanUndo,           // ID_EDIT_UNDO
    CanRedo,           // ID_EDIT_REDO
};

enum class CheckRule {
    None,
    WhileOffline,    // ID_WORK_OFFLINE
    ToolbarShown,    // ID_VIEW_TOOLBAR
    StatusBarShown,  // ID_VIEW_STATUS_BAR
};

struct CommandSpec {
    int id;
    const char* identifier;  // "ID_FILE_SAVE": also the object name of its action
    const char* menu;        // the main menu that holds it
    const char* menuText;    // as the menu resource holds it: "&Save\tCtrl+S"
    const char* keys[2];     // accelerators, nullptr when none: "Ctrl+X", "Shift+Del"
    int toolbarPosition;     // 1..10, the button and its image; 0 for none
    const char* prompt;      // "status text\ntool tip", nullptr for none
    EnablingRule enabled;
    CheckRule checked;
};

// Every command, in the order of the table.
std::span<const CommandSpec> Commands();
const CommandSpec* FindCommand(int id);

// The parts of a menu text: "&Save\tCtrl+S" gives "&Save" and "Ctrl+S" (trimmed; empty
// when the text shows no shortcut).
std::string_view MenuLabel(std::string_view menuText);
std::string_view MenuShortcut(std::string_view menuText);
// The status-bar prompt (before the newline) and the tool tip (after it, at most 79
// characters); empty for a command without a prompt string.
std::string_view PromptText(int id);
std::string_view ToolTipText(int id);

// Menus: command identifiers in order, 0 for a separator.
struct MenuSpec {
    const char* title;  // "&File"
    std::vector<int> items;
};
const std::vector<MenuSpec>& MainMenu();

// Context menus carry texts of their own.
struct PopupItem {
    int command;  // 0 for a separator
    const char* text;
};
// Menu 204, first popup: the tree's site-list nodes.
const std::vector<PopupItem>& TreeMenu();
// Menu 205, first popup: the site lists.
const std::vector<PopupItem>& SiteMenu();

// Toolbar 1: the commands of the ten buttons in order, 0 for a separator (8 pixels wide).
const std::vector<int>& ToolbarLayout();

}  // namespace quillet::core
