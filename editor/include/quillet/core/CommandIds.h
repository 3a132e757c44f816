// The identifiers Quillet's rules speak in: its commands (the window kit's standard
// identifiers and the program's own), the categories of the tree, and its string table.
// Nothing here needs a window kit; the GUI makes its actions, nodes and texts from them.
#pragma once

#include <cstdint>

namespace quillet::core {

// --- commands ---------------------------------------------------------------------------
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_SITES_EXPORT = 32772;
inline constexpr int ID_SITES_IMPORT = 32773;
inline constexpr int ID_WORK_OFFLINE = 32780;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_EDIT_REDO = 57644;
inline constexpr int ID_SITE_NEW = 32774;
inline constexpr int ID_SITE_MODIFY = 32775;
inline constexpr int ID_SITE_DELETE = 32776;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_SITE_OPEN = 32778;
inline constexpr int ID_SITE_CHECK = 32779;
inline constexpr int ID_EDIT_SELECT_ALL = 57642;
inline constexpr int ID_EDIT_FIND = 57636;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_HELP = 57669;
inline constexpr int ID_HELP_WEB = 32787;
inline constexpr int ID_HELP_TIP = 32788;
inline constexpr int ID_APP_ABOUT = 57664;

// --- categories: what the tree's nodes stand for -----------------------------------------
inline constexpr int CATEGORY_GENERAL = 1;
inline constexpr int CATEGORY_SCHEDULE = 2;
inline constexpr int CATEGORY_SITES = 3;
inline constexpr int CATEGORY_ALLOWED = 4;
inline constexpr int CATEGORY_BANNED = 5;

// --- strings ------------------------------------------------------------------------------
inline constexpr std::uint32_t IDS_TITLE = 1;                // "Palisar config"
inline constexpr std::uint32_t ATL_IDS_IDLEMESSAGE = 57345;  // "Ready"
inline constexpr std::uint32_t IDS_UNTITLED = 61405;
inline constexpr std::uint32_t IDS_RENAME_EXISTS = 61406;
inline constexpr std::uint32_t IDS_RENAME_CAPTION = 61407;
inline constexpr std::uint32_t IDS_DELETE_CAPTION = 61408;
inline constexpr std::uint32_t IDS_DELETE_QUESTION = 61409;
inline constexpr std::uint32_t IDS_OFFLINE_PANE = 61410;  // width template of the offline pane
inline constexpr std::uint32_t IDS_WORKING_ONLINE = 61412;
inline constexpr std::uint32_t IDS_WORKING_OFFLINE = 61413;
inline constexpr std::uint32_t IDS_SAVE_CHANGES = 61414;
inline constexpr std::uint32_t IDS_WARNING = 61415;
inline constexpr std::uint32_t IDS_DID_YOU_KNOW = 61416;
inline constexpr std::uint32_t IDS_TIPS_TROUBLE = 61417;

}  // namespace quillet::core
