/*
 * Gives each command of the main window a fixed integer id as an inline constexpr, so every file
 * that includes this one shares a single definition. The ids are grouped by menu. Each pair of
 * FIRST and LAST constants bounds an inclusive range with one id per entry of a changing list, so
 * a handler tests a command with a range check and gets the entry's index as the id minus FIRST.
 */
#pragma once
// The command ids of the main window: menus, tool bars, the tray menu, the
// accelerators, the command table and the panes all name a command by these.
// The numbers are kept: saved tool bars, settings and tests rely on them.

// File
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_CLOSE = 32775;
// This id and ID_FILE_SAVE_AS_PLATFORM are different numbers, so a handler of one does not receive
// the other.
inline constexpr int ID_FILE_SAVE_AS = 32868;
inline constexpr int ID_IMPORT_TAVLEX_FILE = 32776;
inline constexpr int ID_IMPORT_IE = 32777;
inline constexpr int ID_IMPORT_NETSCAPE = 32778;
inline constexpr int ID_IMPORT_OPERA = 32779;
inline constexpr int ID_IMPORT_MOSAIC = 32780;
inline constexpr int ID_IMPORT_HTML = 32781;
// The import ids above this one run consecutively from 32776 to 32782, and ID_IMPORT_CSV lies
// outside that run.
inline constexpr int ID_IMPORT_CSV = 32839;
inline constexpr int ID_IMPORT_TYPED_URLS = 32782;
inline constexpr int ID_EXPORT_HTML = 32789;
// ID_EXPORT_IE to ID_EXPORT_HTML run consecutively from 32785 to 32789, while ID_EXPORT_CHM and
// ID_EXPORT_CSV lie outside that run.
inline constexpr int ID_EXPORT_CHM = 32848;
inline constexpr int ID_EXPORT_CSV = 32840;
inline constexpr int ID_EXPORT_IE = 32785;
inline constexpr int ID_EXPORT_NETSCAPE = 32786;
inline constexpr int ID_EXPORT_OPERA = 32787;
inline constexpr int ID_EXPORT_MOSAIC = 32788;
inline constexpr int ID_FILE_PROPERTY = 32838;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_DIRECT = 57608;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr int ID_FILE_PRINT_SETUP = 57606;
inline constexpr int ID_FILE_SEND_MAIL = 57612;
// The recent-file entries, one id each.
inline constexpr int ID_FILE_MRU_FIRST = 57616;
// An inclusive range of 15 ids; the first recent file has 57616 and the third has 57618.
inline constexpr int ID_FILE_MRU_LAST = 57630;
inline constexpr int ID_APP_EXIT = 57665;

// Edit
inline constexpr int ID_EDIT_DELETE = 32797;
inline constexpr int ID_EDIT_RENAME = 32796;
inline constexpr int ID_EDIT_FIND = 57636;
inline constexpr int ID_COPY_AS_TEXT = 32790;
inline constexpr int ID_COPY_TO_FOLDER = 32798;
inline constexpr int ID_MOVE_TO_FOLDER = 32799;
inline constexpr int ID_EDIT_SELECT_ALL = 57642;
inline constexpr int ID_EDIT_INVERT_SELECTION = 32801;
inline constexpr int ID_EDIT_PROPERTY = 32803;

// Bookmarks
inline constexpr int ID_NEW_FOLDER = 32793;
inline constexpr int ID_NEW_BOOKMARK = 32794;
inline constexpr int ID_MONITOR_CLIPBOARD = 32849;
inline constexpr int ID_ADD_FROM_BROWSER = 32824;
inline constexpr int ID_PREVIEW_URL = 32913;
inline constexpr int ID_OPEN_URL = 32850;
// Explore History: one id per recent URL.
inline constexpr int ID_RECENT_URL_FIRST = 34990;
// An inclusive range of 10 ids, 34990 to 34999.
inline constexpr int ID_RECENT_URL_LAST = 34999;
inline constexpr int ID_CHECK_FILE = 32827;
inline constexpr int ID_CHECK_FOLDER = 32917;
inline constexpr int ID_CHECK_URLS = 32918;
inline constexpr int ID_CLEAR_QUEUE = 32921;
inline constexpr int ID_SUSPEND_CHECK = 32830;
inline constexpr int ID_CHECK_PROGRESS = 32920;
inline constexpr int ID_SHOW_CHECK_LOG = 32919;
inline constexpr int ID_DELETE_INVALID = 32831;
inline constexpr int ID_MARK_DUPLICATES = 32832;
inline constexpr int ID_URL_STATUS = 32852;
inline constexpr int ID_EXPAND_FOLDER = 32809;
inline constexpr int ID_COLLAPSE_FOLDER = 32810;
inline constexpr int ID_URL_LOG = 32855;

// View
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_VIEW_FOLDER_BAR = 32804;
inline constexpr int ID_VIEW_PREVIEW = 32806;
inline constexpr int ID_VIEW_TOP_MOST = 32859;
inline constexpr int ID_VIEW_LARGEICON = 59409;
// The four view styles are consecutive, 59408 to 59411, in the order small, large, list, details,
// which differs from their order here.
inline constexpr int ID_VIEW_SMALLICON = 59408;
inline constexpr int ID_VIEW_LIST = 59410;
inline constexpr int ID_VIEW_DETAILS = 59411;
// The four sort ids are consecutive, 32816 to 32819, in the order name, level, valid, URL, which
// differs from their order here.
inline constexpr int ID_SORT_BY_NAME = 32816;
inline constexpr int ID_SORT_BY_URL = 32819;
inline constexpr int ID_SORT_BY_LEVEL = 32817;
inline constexpr int ID_SORT_BY_VALID = 32818;
inline constexpr int ID_VIEW_ARRANGE_ICONS = 59397;
inline constexpr int ID_VIEW_STYLE = 32812;
inline constexpr int ID_VIEW_CUSTOMIZE_COLUMNS = 32813;
inline constexpr int ID_GO_FORWARD = 32820;
inline constexpr int ID_GO_BACK = 32843;
inline constexpr int ID_GO_PARENT = 32844;
inline constexpr int ID_GO_FILE = 32845;
// Go to: one id per folder of the history.
inline constexpr int ID_HISTORY_FOLDER_FIRST = 35000;
// Ten ids, 35000 to 35009, directly after the recent-URL range, so the two ranges do not overlap.
inline constexpr int ID_HISTORY_FOLDER_LAST = 35009;
inline constexpr int ID_VIEW_REFRESH = 32815;

// Tool
inline constexpr int ID_CLEAR_IE_FAVORITES = 32833;
inline constexpr int ID_CLEAR_IE_HISTORY = 32834;
inline constexpr int ID_IE_POPUP_MENU = 32835;
inline constexpr int ID_CLEAR_RECENT_FILES = 32836;
inline constexpr int ID_CLEAR_REGISTRY = 32837;
inline constexpr int ID_SHORTCUT_DESKTOP = 32871;
inline constexpr int ID_SHORTCUT_START_MENU = 32872;
inline constexpr int ID_SHORTCUT_QUICK_LAUNCH = 32873;
inline constexpr int ID_CUSTOMIZE_TOOLBAR = 32821;
inline constexpr int ID_COMPRESS_FILE = 32861;
inline constexpr int ID_OPTIONS = 32823;

// Help
inline constexpr int ID_HELP_FINDER = 57667;
inline constexpr int ID_TIP_OF_THE_DAY = 32771;
inline constexpr int ID_VISIT_WEB_SITE = 32772;
inline constexpr int ID_SEND_MAIL_TO_US = 32774;
inline constexpr int ID_TELL_FRIENDS = 32792;
inline constexpr int ID_APP_ABOUT = 57664;

// Outside the main menu: the tray, an accelerator, the tool bars
inline constexpr int ID_SHOW_MAIN_WINDOW = 32867;
inline constexpr int ID_COPY_AS_HTML = 32791;
inline constexpr int ID_VIEW_CYCLE = 32898;
// The web preview's browse tool bar and its context menu
inline constexpr int ID_WEB_HOME = 32875;
// The browse ids run consecutively from ID_WEB_HOME at 32875 to ID_WEB_SAVE_AS at 32888, fourteen
// in all.
inline constexpr int ID_WEB_BACK = 32876;
inline constexpr int ID_WEB_FORWARD = 32877;
inline constexpr int ID_WEB_STOP = 32878;
inline constexpr int ID_WEB_REFRESH = 32879;
inline constexpr int ID_WEB_ADD_TO_TAVLEX = 32880;
inline constexpr int ID_WEB_ADDRESS = 32881;  // the address box of the browse tool bar
inline constexpr int ID_WEB_NAVIGATE = 32882;
inline constexpr int ID_WEB_NEW_PAGE = 32883;
inline constexpr int ID_WEB_PREV_PAGE = 32884;
inline constexpr int ID_WEB_NEXT_PAGE = 32885;
inline constexpr int ID_WEB_CLOSE_PAGE = 32886;
inline constexpr int ID_WEB_CLOSE_ALL = 32887;
inline constexpr int ID_WEB_SAVE_AS = 32888;

// Handled by the frame, carried by no menu
inline constexpr int ID_VIEW_INFO_PANE = 32805;
inline constexpr int ID_VIEW_UNUSED_PANE = 32807;
inline constexpr int ID_FOLDER_PASSWORD = 32811;
inline constexpr int ID_SYNCHRONIZE = 32846;
inline constexpr int ID_RUNNING_LOG = 32857;
// These two ids, 32783 and 32784, sit between the import run ending at 32782 and the export run
// starting at 32785.
inline constexpr int ID_IMPORT_NETSCAPE_HISTORY = 32783;
inline constexpr int ID_IMPORT_OPERA_HISTORY = 32784;
inline constexpr int ID_EXPORT_XML = 32841;
inline constexpr int ID_EXPORT_NAVIGATION_SITE = 32847;
inline constexpr int ID_LANGUAGE = 32858;
inline constexpr int ID_AUTO_VERIFY = 32916;
// The browser that opens bookmarks (SystemOption\BrowseProg 0 to 3)
inline constexpr int ID_BROWSER_DEFAULT = 32909;
// The four browser ids are consecutive and listed in order, so ID_BROWSER_DEFAULT + n is the id
// for value n.
inline constexpr int ID_BROWSER_IE = 32910;
inline constexpr int ID_BROWSER_NETSCAPE = 32911;
inline constexpr int ID_BROWSER_OPERA = 32912;
inline constexpr int ID_WEB_SEARCH = 32865;
inline constexpr int ID_INDICATOR_ICON = 59146;  // a click on the status bar's icon pane

// The platform's commands that have accelerators
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS_PLATFORM = 57604;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
