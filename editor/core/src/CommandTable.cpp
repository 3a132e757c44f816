/*
 * Holds the editor's commands in one constant table, along with the main menu, two popup menus and
 * the toolbar order. Layouts refer to commands by id, with 0 standing between groups, and
 * FindCommand leads from an id back to its entry. The text functions cut combined strings apart: a
 * menu text at its tab into label and shortcut, a prompt at its newline into prompt and tool tip.
 * Tables are built once and handed out as references, spans or views without copying, so callers
 * must not expect to change them.
 */
#include "quillet/core/CommandTable.h"

#include <array>

#include "quillet/core/CommandIds.h"

namespace quillet::core {
namespace {

using E = EnablingRule;
using C = CheckRule;

// Entries are filled by position, so the order of the fields matters. The array's size is deduced,
// and a new entry needs no count changed. Shortcuts appear twice, in the menu text after the tab
// and in the pair of keys, and nothing keeps the two in step: ID_SITE_DELETE has the key Del but
// no shortcut in its text, and the text of ID_EDIT_CUT leaves out its second key, Shift+Del. A
// null prompt means that the command has neither prompt nor tool tip.
constexpr std::array kCommands = {
    CommandSpec{ID_FILE_NEW,
                "ID_FILE_NEW",
                "File",
                "&New\tCtrl+N",
                {"Ctrl+N", nullptr},
                1,
                "Create a new document\nNew",
                E::Always,
                C::None},
    CommandSpec{ID_FILE_OPEN,
                "ID_FILE_OPEN",
                "File",
                "&Open...\tCtrl+O",
                {"Ctrl+O", nullptr},
                2,
                "Open an existing document\nOpen",
                E::Always,
                C::None},
    CommandSpec{ID_FILE_SAVE,
                "ID_FILE_SAVE",
                "File",
                "&Save\tCtrl+S",
                {"Ctrl+S", nullptr},
                3,
                "Save the active document\nSave",
                E::DocumentModified,
                C::None},
    CommandSpec{ID_FILE_SAVE_AS,
                "ID_FILE_SAVE_AS",
                "File",
                "Save &As...",
                {nullptr, nullptr},
                0,
                "Save the active document with a new name\nSave As",
                E::Always,
                C::None},
    CommandSpec{ID_SITES_EXPORT,
                "ID_SITES_EXPORT",
                "File",
                "Export Sites",
                {nullptr, nullptr},
                0,
                nullptr,
                E::SiteListShown,
                C::None},
    CommandSpec{ID_SITES_IMPORT,
                "ID_SITES_IMPORT",
                "File",
                "Import Sites",
                {nullptr, nullptr},
                0,
                nullptr,
                E::SiteListShown,
                C::None},
    CommandSpec{ID_WORK_OFFLINE,
                "ID_WORK_OFFLINE",
                "File",
                "Work Offline",
                {nullptr, nullptr},
                0,
                nullptr,
                E::Always,
                C::WhileOffline},
    CommandSpec{ID_APP_EXIT,
                "ID_APP_EXIT",
                "File",
                "E&xit",
                {nullptr, nullptr},
                0,
                "Quit the application; prompts to save documents\nExit",
                E::Always,
                C::None},
    CommandSpec{ID_EDIT_UNDO,
                "ID_EDIT_UNDO",
                "Edit",
                "&Undo\tCtrl+Z",
                {"Ctrl+Z", nullptr},
                0,
                "Undo the last action\nUndo",
                E::CanUndo,
                C::None},
    CommandSpec{ID_EDIT_REDO,
                "ID_EDIT_REDO",
                "Edit",
                "&Redo\tCtrl+Y",
                {"Ctrl+Y", "Ctrl+Shift+Z"},
                0,
                "Redo the previously undone action\nRedo",
                E::CanRedo,
                C::None},
    CommandSpec{ID_SITE_NEW,
                "ID_SITE_NEW",
                "Edit",
                "New\tIns",
                {"Ins", nullptr},
                0,
                nullptr,
                E::SiteListShown,
                C::None},
    CommandSpec{ID_SITE_MODIFY,
                "ID_SITE_MODIFY",
                "Edit",
                "Modify",
                {nullptr, nullptr},
                0,
                nullptr,
                E::OneSiteSelected,
                C::None},
    CommandSpec{ID_SITE_DELETE,
                "ID_SITE_DELETE",
                "Edit",
                "Delete",
                {"Del", nullptr},
                4,
                nullptr,
                E::SitesSelected,
                C::None},
    CommandSpec{ID_EDIT_CUT,
                "ID_EDIT_CUT",
                "Edit",
                "Cu&t\tCtrl+X",
                {"Ctrl+X", "Shift+Del"},
                5,
                "Cut the selection and put it on the Clipboard\nCut",
                E::SitesSelected,
                C::None},
    CommandSpec{ID_EDIT_COPY,
                "ID_EDIT_COPY",
                "Edit",
                "&Copy\tCtrl+C",
                {"Ctrl+C", "Ctrl+Ins"},
                6,
                "Copy the selection and put it on the Clipboard\nCopy",
                E::SitesSelected,
                C::None},
    CommandSpec{ID_EDIT_PASTE,
                "ID_EDIT_PASTE",
                "Edit",
                "&Paste\tCtrl+V",
                {"Ctrl+V", "Shift+Ins"},
                7,
                "Insert Clipboard contents\nPaste",
                E::PasteOffered,
                C::None},
    CommandSpec{ID_SITE_OPEN,
                "ID_SITE_OPEN",
                "Edit",
                "Open",
                {nullptr, nullptr},
                8,
                nullptr,
                E::SitesSelected,
                C::None},
    CommandSpec{ID_SITE_CHECK,
                "ID_SITE_CHECK",
                "Edit",
                "Check Hyperlink",
                {nullptr, nullptr},
                9,
                nullptr,
                E::CheckPossible,
                C::None},
    CommandSpec{ID_EDIT_SELECT_ALL,
                "ID_EDIT_SELECT_ALL",
                "Edit",
                "Select All\tCtrl+A",
                {"Ctrl+A", nullptr},
                0,
                "Select the entire document\nSelect All",
                E::ListHasSites,
                C::None},
    CommandSpec{ID_EDIT_FIND,
                "ID_EDIT_FIND",
                "Edit",
                "&Find\tCtrl+F",
                {"Ctrl+F", nullptr},
                0,
                "Show only the sites whose names contain a text\nFind",
                E::SiteListShown,
                C::None},
    CommandSpec{ID_VIEW_TOOLBAR,
                "ID_VIEW_TOOLBAR",
                "View",
                "&Toolbar",
                {nullptr, nullptr},
                0,
                "Show or hide the toolbar\nToggle ToolBar",
                E::Always,
                C::ToolbarShown},
    CommandSpec{ID_VIEW_STATUS_BAR,
                "ID_VIEW_STATUS_BAR",
                "View",
                "&Status Bar",
                {nullptr, nullptr},
                0,
                "Show or hide the status bar\nToggle StatusBar",
                E::Always,
                C::StatusBarShown},
    CommandSpec{
        ID_HELP, "ID_HELP", "Help", "Contents", {nullptr, nullptr}, 0, nullptr, E::Always, C::None},
    CommandSpec{ID_HELP_WEB,
                "ID_HELP_WEB",
                "Help",
                "On the Web",
                {nullptr, nullptr},
                0,
                nullptr,
                E::Always,
                C::None},
    CommandSpec{ID_HELP_TIP,
                "ID_HELP_TIP",
                "Help",
                "Ti&p of the Day...",
                {nullptr, nullptr},
                0,
                nullptr,
                E::Always,
                C::None},
    CommandSpec{ID_APP_ABOUT,
                "ID_APP_ABOUT",
                "Help",
                "&About Palisar...",
                {nullptr, nullptr},
                10,
                "Display program information, version number and copyright\nAbout",
                E::Always,
                C::None},
};

// A tool tip holds at most this many characters (the toolbar's text buffer less its NUL).
constexpr std::size_t kMaxToolTipChars = 79;

// Strips spaces and tabs from both ends. Each loop tests for an empty view first, because front()
// and back() are undefined on one; a text of blanks alone ends up empty.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

// The span covers the constant array itself, so it stays valid for the whole run. Its order is
// also the order of the states EvaluateCommands returns.
std::span<const CommandSpec> Commands() { return kCommands; }

// Searches from the front and returns the first entry with this id, or null when there is none.
// Callers have to test for null.
const CommandSpec* FindCommand(int id) {
    // Bound by reference on purpose: the address returned must be that of the array's element, not
    // of a copy that ends with the loop.
    for (const CommandSpec& c : kCommands) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

// "&Save\tCtrl+S" gives "&Save", with the ampersand kept. Without a tab, find returns npos and
// substr takes the whole text. The result is a view into the caller's text and must not outlive
// it.
std::string_view MenuLabel(std::string_view menuText) {
    return menuText.substr(0, menuText.find('\t'));
}

// Gives the part after the first tab without surrounding blanks, so the "Copy\t Ctrl+C" of the
// site menu yields "Ctrl+C". Like the label, it is a view into the caller's text.
std::string_view MenuShortcut(std::string_view menuText) {
    const std::size_t tab = menuText.find('\t');
    // Needed as a case of its own: npos + 1 wraps round to 0, and the whole label would come back
    // as the shortcut.
    if (tab == std::string_view::npos) return {};
    return Trimmed(menuText.substr(tab + 1));
}

// Returns the part of the prompt before the newline: for ID_FILE_SAVE, "Save the active document"
// out of "Save the active document\nSave". A prompt without a newline is returned whole.
std::string_view PromptText(int id) {
    const CommandSpec* command = FindCommand(id);
    // Covers an unknown id as well as a command without a prompt. The second test has to come
    // before the string_view is built, since building one from a null pointer is undefined.
    if (command == nullptr || command->prompt == nullptr) return {};
    const std::string_view prompt(command->prompt);
    return prompt.substr(0, prompt.find('\n'));
}

// Returns the part after the newline, so ID_VIEW_TOOLBAR gives "Toggle ToolBar". An unknown id, a
// null prompt and a prompt without a newline all give an empty view.
std::string_view ToolTipText(int id) {
    const CommandSpec* command = FindCommand(id);
    if (command == nullptr || command->prompt == nullptr) return {};
    const std::string_view prompt(command->prompt);
    const std::size_t newline = prompt.find('\n');
    if (newline == std::string_view::npos) return {};
    // A newline at the very end is fine: substr may start at the text's length and then returns an
    // empty view. The second argument is a limit, so shorter tips come back whole.
    return prompt.substr(newline + 1, kMaxToolTipChars);
}

// Lists ids only; the wording of the items stays in the command table. Every command of the table
// appears here once, under the menu its entry names, but no code enforces that, so a new command
// has to be entered in both places. The vector is built on the first call, and later calls return
// the same one.
const std::vector<MenuSpec>& MainMenu() {
    static const std::vector<MenuSpec> menu = {
        {"&File",
         {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, 0, ID_SITES_EXPORT,
          ID_SITES_IMPORT, 0, ID_WORK_OFFLINE, ID_APP_EXIT}},
        // Undo and Redo come first, as in every editor; Find after the commands of the
        // list it narrows.
        {"&Edit",
         {ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_SITE_NEW, ID_SITE_MODIFY, ID_SITE_DELETE, 0,
          ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_SITE_OPEN, ID_SITE_CHECK, 0,
          ID_EDIT_SELECT_ALL, ID_EDIT_FIND}},
        {"&View", {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}},
        {"&Help", {ID_HELP, ID_HELP_WEB, ID_HELP_TIP, 0, ID_APP_ABOUT}},
    };
    return menu;
}

// Popup items carry their own wording, which may differ from the table's: ID_SITES_EXPORT is
// "Export" here and "Export Sites" in the table. An item with id 0 has a null text, so code that
// walks the list must test the id before it uses the text.
const std::vector<PopupItem>& TreeMenu() {
    static const std::vector<PopupItem> menu = {
        {ID_SITE_NEW, "New"},
        {0, nullptr},
        {ID_SITES_EXPORT, "Export"},
        {ID_SITES_IMPORT, "Import"},
    };
    return menu;
}

// These texts are separate from the command table, so a changed shortcut has to be changed here
// too. They already differ in places: Delete shows its key here but not in the table, while New
// shows Ins only there.
const std::vector<PopupItem>& SiteMenu() {
    static const std::vector<PopupItem> menu = {
        {ID_SITE_OPEN, "Open"},
        {ID_SITE_NEW, "New"},
        {0, nullptr},
        {ID_SITE_MODIFY, "Modify"},
        {ID_SITE_DELETE, "Delete\tDel"},
        {0, nullptr},
        {ID_EDIT_CUT, "Cut\tCtrl+X"},
        {ID_EDIT_COPY, "Copy\t Ctrl+C"},
        {ID_EDIT_PASTE, "Paste\tCtrl+V"},
        {0, nullptr},
        {ID_SITE_CHECK, "Check Hyperlink"},
        {0, nullptr},
        {ID_EDIT_SELECT_ALL, "Select All\tCtrl+A"},
    };
    return menu;
}

// The ten commands named here are exactly those whose table entries have a nonzero number after
// the shortcuts, and those numbers run from 1 to 10 in this same order. Moving or adding a button
// therefore calls for a look at the table as well.
const std::vector<int>& ToolbarLayout() {
    static const std::vector<int> layout = {
        ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE,  0, ID_SITE_DELETE, 0,
        ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_SITE_OPEN,   ID_SITE_CHECK,
        0,           ID_APP_ABOUT,
    };
    return layout;
}

}  // namespace quillet::core
