// Quillet's resources: the identifiers of its commands, strings, icons, dialog templates,
// controls, menus and private messages, and its string table. The command table itself is
// in CommandTable.h, the templates in EditorTemplates.h, the pictures in EditorIcons.h.
#pragma once

#include "platform/WinTypes.h"

namespace editor {

// --- commands (the window kit's standard identifiers and the program's own) ---------------
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_SITES_EXPORT = 32772;
inline constexpr int ID_SITES_IMPORT = 32773;
inline constexpr int ID_WORK_OFFLINE = 32780;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_SITE_NEW = 32774;
inline constexpr int ID_SITE_MODIFY = 32775;
inline constexpr int ID_SITE_DELETE = 32776;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_SITE_OPEN = 32778;
inline constexpr int ID_SITE_CHECK = 32779;
inline constexpr int ID_EDIT_SELECT_ALL = 57642;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_HELP = 57669;
inline constexpr int ID_HELP_WEB = 32787;
inline constexpr int ID_HELP_TIP = 32788;
inline constexpr int ID_APP_ABOUT = 57664;

// --- private messages of the frame: posted calls (FramePost.h) ---------------------------
inline constexpr UINT UWM_DOCUMENT_CHANGED = 0xAFE0;
inline constexpr UINT UWM_CHECK_RESULT = 0xAFE1;
inline constexpr UINT UWM_CHECK_STARTED = 0xAFE2;
inline constexpr UINT UWM_CHECK_FINISHED = 0xAFE3;
inline constexpr UINT UWM_CHECK_STEP = 0xAFE4;
inline constexpr UINT UWM_UPDATE_COMMANDS = 0xAFE5;

// --- categories: the item data of the tree's nodes ----------------------------------------
inline constexpr int CATEGORY_GENERAL = 1;
inline constexpr int CATEGORY_SCHEDULE = 2;
inline constexpr int CATEGORY_SITES = 3;
inline constexpr int CATEGORY_ALLOWED = 4;
inline constexpr int CATEGORY_BANNED = 5;

// --- menus, toolbar, child windows ----------------------------------------------------------
inline constexpr int IDR_MAINFRAME = 1;  // menu, accelerators, toolbar, title, icon
inline constexpr int IDR_TREE_MENU = 204;
inline constexpr int IDR_SITE_MENU = 205;
inline constexpr int ATL_IDW_TOOLBAR = 0xE800;
inline constexpr int ATL_IDW_STATUS_BAR = 0xE801;
inline constexpr int ATL_IDW_BAND_FIRST = 0xEB00;
inline constexpr int ID_DEFAULT_PANE = 0;
inline constexpr int ID_OFFLINE_PANE = 61410;

// --- dialog templates and their controls -----------------------------------------------------
inline constexpr int IDD_GENERAL = 106;
inline constexpr int IDC_VISUAL_MODE = 226;
inline constexpr int IDC_ONLY_ALLOWED = 227;
inline constexpr int IDC_DISABLE_BANNED = 1000;
inline constexpr int IDC_DISABLE_BANNERS = 204;
inline constexpr int IDC_DISABLE_POPUPS = 215;
inline constexpr int IDC_PASSWORD = 202;
inline constexpr int IDC_PASSWORD_ENABLE = 216;

inline constexpr int IDD_SCHEDULE = 107;
inline constexpr int IDC_IE_ENABLE_ALWAYS = 214;
inline constexpr int IDC_IE_DISABLE_INTERVAL = 207;
inline constexpr int IDC_IE_DISABLE_ALWAYS = 206;
inline constexpr int IDC_IE_FROM = 217;
inline constexpr int IDC_IE_TO = 218;
inline constexpr int IDC_SELF_ENABLE_ALWAYS = 209;
inline constexpr int IDC_SELF_DISABLE_INTERVAL = 211;
inline constexpr int IDC_SELF_DISABLE_ALWAYS = 210;
inline constexpr int IDC_SELF_FROM = 219;
inline constexpr int IDC_SELF_TO = 220;

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDC_SITE_LINK = 158;
inline constexpr int IDC_FEEDBACK_LINK = 1003;

inline constexpr int IDD_TIP = 204;
inline constexpr int IDC_TIP_PANEL = 158;
inline constexpr int IDC_NEXT_TIP = 170;
inline constexpr int IDC_STARTUP = 171;
inline constexpr int IDC_BULB = 102;
inline constexpr int IDC_TIPSTRING = 172;

// --- bitmaps (drawn in editor/icons/) ---------------------------------------------------
inline constexpr int IDB_LIGHT_BULB = 102;  // 26 x 32: a yellow light bulb
inline constexpr int IDB_LOGO = 215;        // 246 x 65: the program's logo

// --- icons (drawn in editor/icons/, compiled in as Qt resources) ----------------------------
inline constexpr int IDI_PROGRAM = 1;            // a web page with a key
inline constexpr int IDI_GENERAL_PAGE = 22;      // a document with a gear
inline constexpr int IDI_PASSWORD = 32546;       // a padlock
inline constexpr int IDI_ONLINE = 212;           // a network drive, connected
inline constexpr int IDI_OFFLINE = 213;          // the same drive with a red cross
inline constexpr int IDI_SCHEDULE = 274;         // a program window with a clock
inline constexpr int IDI_BROWSER = 32528;        // the browser's logo
inline constexpr int IDI_SETTINGS_FOLDER = 137;  // tree image 0
inline constexpr int IDI_INTERNET = 47;          // tree image 2
inline constexpr int IDI_WEB_PAGE = 32545;       // tree image 3
inline constexpr int IDI_BANNED_PAGE = 202;      // tree image 4: a web page with a red cross
inline constexpr int IDI_SORT_UP = 206;          // site list header: sorted ascending
inline constexpr int IDI_SORT_DOWN = 207;        // site list header: sorted descending
inline constexpr int IDI_SITE = 208;             // every item of a site list: a page with a globe
// The ten toolbar images (bitmap 1), in button order, registered under these ids.
inline constexpr int IDB_TOOLBAR_FIRST = 0x7000;
inline constexpr int kToolbarImages = 10;

// --- strings --------------------------------------------------------------------------------
inline constexpr UINT IDS_TITLE = 1;                // "Palisar config"
inline constexpr UINT ATL_IDS_IDLEMESSAGE = 57345;  // "Ready"
inline constexpr UINT IDS_UNTITLED = 61405;
inline constexpr UINT IDS_RENAME_EXISTS = 61406;
inline constexpr UINT IDS_RENAME_CAPTION = 61407;
inline constexpr UINT IDS_DELETE_CAPTION = 61408;
inline constexpr UINT IDS_DELETE_QUESTION = 61409;
inline constexpr UINT IDS_OFFLINE_PANE = 61410;  // width template of the offline pane
inline constexpr UINT IDS_WORKING_ONLINE = 61412;
inline constexpr UINT IDS_WORKING_OFFLINE = 61413;
inline constexpr UINT IDS_SAVE_CHANGES = 61414;
inline constexpr UINT IDS_WARNING = 61415;
inline constexpr UINT IDS_DID_YOU_KNOW = 61416;
inline constexpr UINT IDS_TIPS_TROUBLE = 61417;

// Message box texts that are no string resources.
inline constexpr char kErrorWritingFile[] = "Error writing file!\n";
inline constexpr char kErrorLoadingFile[] = "Error loading file!\n";
inline constexpr char kInvalidResource[] = "Invalid resource";
inline constexpr char kXmlFilter[] = "XML Files (*.xml)";
inline constexpr char kHtmlFilter[] = "HTML Document(*.htm;*.html;*.shtml;*.shtm)";
inline constexpr char kTextFilter[] = "Text Files(*.txt)";

// The string with this id (string table and command prompts), or nullptr when there is none.
const char* LoadEditorString(UINT id);

}  // namespace editor
