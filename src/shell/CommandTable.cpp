/*
 * Keeps every command of the main window as one QAction built from a static definition table; the
 * command's owner attaches a handler, enable rule and check rule later. Triggering an action calls
 * Execute, which evaluates the rule again before running the handler. States are refreshed in
 * UpdatePass, which is queued by RequestUpdate, run before a watched menu shows, and run early
 * when a shortcut is about to be matched. During a pass each condition in CommandConditions is
 * asked at most once and its answer reused. After a handler runs, executed is emitted and another
 * pass is queued.
 */
#include "shell/CommandTable.h"
#include "uikit/CommandIds.h"


#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMetaObject>

namespace shell {

namespace {

using R = CmdRule;

// clang-format off
const QList<CommandDef>& table() {
    // Each definition holds the id, the menu text (a tab precedes the shortcut label), the prompt
    // (status text, then after '\n' the tooltip), the enable rule, and semicolon-separated keys or
    // nullptr. The list is a static const built once, so the pointers that Def and every Entry
    // keep into it stay valid for the program's life.
    static const QList<CommandDef> defs = {
        // File
        {ID_FILE_NEW, "&New\tCtrl+N", "Create a new Tavlex file\nnew", R::Always, "Ctrl+N"},
        {ID_FILE_OPEN, "&Open...\tCtrl+O", "Open an existing Tavlex file\nOpen", R::Always, "Ctrl+O"},
        {ID_FILE_CLOSE, "&Close file", "Close Tavlex file\nclose", R::Item, nullptr},
        {ID_FILE_SAVE_AS, "Save &As...", "Save the selected file  with a new name\nSave as", R::Item, nullptr},
        {ID_IMPORT_TAVLEX_FILE, "&Tavlex File...", "Import URLs from other Tavlex file\n", R::FolderW, nullptr},
        {ID_IMPORT_IE, "&Internet Explorer...", "Import URLs from Internet Explorer bookmarks\n", R::FolderW, nullptr},
        {ID_IMPORT_NETSCAPE, "&Netscape Navigator...", "Import URLs from Netscape Navigator bookmarks\n", R::FolderW,
         nullptr},
        {ID_IMPORT_OPERA, "&Opera Hotlist...", "Import URLs from Opera Hotlist file\n", R::FolderW, nullptr},
        {ID_IMPORT_MOSAIC, "&Mosaic Hotlist...", "Import URLs from Mosaic Hotlist file\n", R::FolderW, nullptr},
        {ID_IMPORT_HTML, "&HTML File...", "Import URLs from HTML file\n", R::FolderW, nullptr},
        {ID_IMPORT_CSV, "&CSV(Delimited) File...", "Import URLs from CSV(Delimited) file\n", R::FolderW, nullptr},
        {ID_IMPORT_TYPED_URLS, "IE Hi&story", "Import URLs from Internet Explorer history\n", R::FolderW, nullptr},
        {ID_EXPORT_HTML, "&HTML File...", "Export URLs to HTML file\n", R::Folder, nullptr},
        {ID_EXPORT_CHM, "CHM &File...", "Export URLs to CHM file\n", R::Folder, nullptr},
        {ID_EXPORT_CSV, "&CSV(Delimited) File...", "Export URLs to CSV(Delimited) file\n", R::Folder, nullptr},
        {ID_EXPORT_IE, "&Internet Explorer...", "Export URLs to Internet Explorer bookmarks\n", R::Folder, nullptr},
        {ID_EXPORT_NETSCAPE, "&Netscape Navigator...", "Export URLs to Netscape Navigator bookmarks\n", R::Folder,
         nullptr},
        {ID_EXPORT_OPERA, "&Opera Hotlist(&O)...", "Export URLs to Opera Hotlist file\n", R::Folder, nullptr},
        {ID_EXPORT_MOSAIC, "&Mosaic Hotlist ...", "Export URLs to Mosaic Hotlist file\n", R::Folder, nullptr},
        {ID_FILE_PROPERTY, "File Propert&y...", "Display properties of the selected Tavlex file\nFile property\n",
         R::Item, nullptr},
        {ID_FILE_PRINT, "&Print...\tCtrl+P", "Print the active document\nPrint", R::ListActive, "Ctrl+P"},
        {ID_FILE_PRINT_PREVIEW, "Print Pre&view", "Display full pages\nPrint Preview", R::ListActive, nullptr},
        {ID_FILE_PRINT_SETUP, "P&rint Setup...", "Change the printer and printing options\nPrint Setup", R::Always,
         nullptr},
        {ID_FILE_SEND_MAIL, "Sen&d...", "Send the selected file through electronic mail\nSend mail", R::Item, nullptr},
        {ID_FILE_MRU_FIRST, "...", "Open this Tavlex file", R::Custom, nullptr},
        {ID_FILE_MRU_FIRST + 1, "...", "Open this Tavlex file", R::Custom, nullptr},
        {ID_FILE_MRU_FIRST + 2, "...", "Open this Tavlex file", R::Custom, nullptr},
        {ID_FILE_MRU_FIRST + 3, "...", "Open this Tavlex file", R::Custom, nullptr},
        {ID_FILE_MRU_FIRST + 4, "...", "Open this Tavlex file", R::Custom, nullptr},
        {ID_FILE_MRU_FIRST + 5, "...", "Open this Tavlex file", R::Custom, nullptr},
        {ID_FILE_MRU_FIRST + 6, "...", "Open this Tavlex file", R::Custom, nullptr},
        {ID_FILE_MRU_FIRST + 7, "...", "Open this Tavlex file", R::Custom, nullptr},
        {ID_FILE_MRU_FIRST + 8, "...", "Open this Tavlex file", R::Custom, nullptr},
        {ID_FILE_MRU_FIRST + 9, "...", "Open this Tavlex file", R::Custom, nullptr},
        {ID_FILE_MRU_FIRST + 10, "...", "Open this Tavlex file", R::Custom, nullptr},
        {ID_FILE_MRU_FIRST + 11, "...", "Open this Tavlex file", R::Custom, nullptr},
        {ID_FILE_MRU_FIRST + 12, "...", "Open this Tavlex file", R::Custom, nullptr},
        {ID_FILE_MRU_FIRST + 13, "...", "Open this Tavlex file", R::Custom, nullptr},
        {ID_FILE_MRU_LAST, "...", "Open this Tavlex file", R::Custom, nullptr},
        {ID_APP_EXIT, "E&xit", "Quit the application; prompts to save documents\nExit", R::Always, nullptr},
        // Edit
        {ID_EDIT_DELETE, "&Delete\tDEL", "Delete selected URL or Folder\nDelete", R::Focus, "Del"},
        {ID_EDIT_RENAME, "Re&name", "rename selected URL or Folder\nRename", R::FocusRename, nullptr},
        {ID_EDIT_FIND, "&Find...\tCtrl-F", "Find the specified URL\nFind", R::Always, "Ctrl+F"},
        {ID_COPY_AS_TEXT, "Copy URL as &Text\tCtrl-C", "Copy selected URLs to Clipboard as Text format\nCopy as Text",
         R::Rows, "Ctrl+C"},
        {ID_COPY_TO_FOLDER, "Cop&y To Folder...", "Copy selected URLs to other Folder\nCopy to Folder", R::RowsW,
         nullptr},
        {ID_MOVE_TO_FOLDER, "M&ove To Folder...", "Move selected URLs or Folder to other folder\nMove to Folder",
         R::Focus, nullptr},
        {ID_EDIT_SELECT_ALL, "&Select All\tCtrl+A", "Select all URLs of the selected Folder\nSelect All", R::Always,
         "Ctrl+A"},
        {ID_EDIT_INVERT_SELECTION, "R&eserve Select", "Reserve select URLs of the selected folder\nReserve select",
         R::Always, nullptr},
        {ID_EDIT_PROPERTY, "&Property...\tCtrl-ENTER", "Display properties of the selected URL or Folder\nProperty",
         R::Focus, "Ctrl+Return;Ctrl+Enter"},
        // Bookmarks
        {ID_NEW_FOLDER, "New &Folder...", "Add new Subfolder to selected Folder\n Add new Folder", R::FolderOrFileW,
         nullptr},
        {ID_NEW_BOOKMARK, "New B&ookmark...", "Add new URL to selected Folder\nAdd new URL", R::FolderW, nullptr},
        {ID_MONITOR_CLIPBOARD, "&Monitor Clipboard...",
         "Monitor clipboard, if the data is URL, add it to the selected folder\n", R::FolderOrFileW, nullptr},
        {ID_ADD_FROM_BROWSER, "&Add from Browser", "Add URLs from browser windows\n", R::FolderW, nullptr},
        {ID_PREVIEW_URL, "&Preview URL", "Preview the selected URL in Tavlex\n", R::Rows, nullptr},
        {ID_OPEN_URL, "Explore URL", "Open the selected URL in browser\n", R::Rows, nullptr},
        {ID_RECENT_URL_FIRST, "...", "Open this URL", R::Custom, nullptr},
        {ID_RECENT_URL_FIRST + 1, "...", "Open this URL", R::Custom, nullptr},
        {ID_RECENT_URL_FIRST + 2, "...", "Open this URL", R::Custom, nullptr},
        {ID_RECENT_URL_FIRST + 3, "...", "Open this URL", R::Custom, nullptr},
        {ID_RECENT_URL_FIRST + 4, "...", "Open this URL", R::Custom, nullptr},
        {ID_RECENT_URL_FIRST + 5, "...", "Open this URL", R::Custom, nullptr},
        {ID_RECENT_URL_FIRST + 6, "...", "Open this URL", R::Custom, nullptr},
        {ID_RECENT_URL_FIRST + 7, "...", "Open this URL", R::Custom, nullptr},
        {ID_RECENT_URL_FIRST + 8, "...", "Open this URL", R::Custom, nullptr},
        {ID_RECENT_URL_LAST, "...", "Open this URL", R::Custom, nullptr},
        {ID_CHECK_FILE, "&Check file", "Verify all URLs in the selected file\n", R::ItemW, nullptr},
        {ID_CHECK_FOLDER, "Check &Folder", "Verify all URLs in the selected folder\n", R::FolderW, nullptr},
        {ID_CHECK_URLS, "Check &Urls", "Verify selected URLs\n", R::RowsW, nullptr},
        {ID_CLEAR_QUEUE, "Clear &Queue", "Clear the  URLs of waiting to be checked\n", R::Checking, nullptr},
        {ID_SUSPEND_CHECK, "&Suspend Check", "Suspend the verification\n", R::Checking, nullptr},
        {ID_CHECK_PROGRESS, "Check &progress...", "View the check progress\nCheck progress", R::Checking, nullptr},
        {ID_SHOW_CHECK_LOG, "Check Lo&g...", "View the last check log\nCheck log", R::Always, nullptr},
        {ID_DELETE_INVALID, "&Delete Invalid URL", "Delete all invalid URLs in the file\n", R::ItemW, nullptr},
        {ID_MARK_DUPLICATES, "Scan &for Duplicates", "", R::ItemW, nullptr},
        {ID_URL_STATUS, "URL S&tatus...", "Change status of the selected URLs\n", R::RowsW, nullptr},
        {ID_EXPAND_FOLDER, "E&xpand Folder", "Expand the selected Folder\n", R::Custom, nullptr},
        {ID_COLLAPSE_FOLDER, "C&ollapse Folder", "Collapse the selected Folder\n", R::Custom, nullptr},
        {ID_URL_LOG, "URL &Log...", "View the URL log\nURL log", R::Rows, nullptr},
        // View
        {ID_VIEW_TOOLBAR, "&Toolbar", "Show or hide the toolbar\nToggle ToolBar", R::Always, nullptr},
        {ID_VIEW_STATUS_BAR, "&Status Bar", "Show or hide the status bar\nToggle StatusBar", R::Always, nullptr},
        {ID_VIEW_FOLDER_BAR, "URL &Folder", "Show or Hide the Folder pane\nFolder pane", R::Always, nullptr},
        {ID_VIEW_PREVIEW, "URL Pre&view", "Show or Hide the URL preview pane\npreview pane", R::Always, nullptr},
        {ID_VIEW_TOP_MOST, "&Keep Window on desktop", "Keep main frame window on desktop\nOn desktop", R::Always,
         nullptr},
        {ID_VIEW_LARGEICON, "&Large Icons", "Show URLs in Large Icons\n", R::Always, nullptr},
        {ID_VIEW_SMALLICON, "S&mall Icons", "Show URLs in Small Icons\n", R::Always, nullptr},
        {ID_VIEW_LIST, "L&ist", "Show URLs in list\n", R::Always, nullptr},
        {ID_VIEW_DETAILS, "&Details", "Show URLs in details\n", R::Always, nullptr},
        {ID_SORT_BY_NAME, "By &Name", "Sort URLs by Name\n", R::Always, nullptr},
        {ID_SORT_BY_URL, "By &URL", "Sort URLs by URL\n", R::Always, nullptr},
        {ID_SORT_BY_LEVEL, "By &Level", "Sort URLs by Level\n", R::Always, nullptr},
        {ID_SORT_BY_VALID, "By &Valid", "Sort URLs by Valid\n", R::Always, nullptr},
        {ID_VIEW_ARRANGE_ICONS, "Arrange Icons", "Arrange icons on a grid\nArrange Icons", R::Always, nullptr},
        {ID_VIEW_STYLE, "Vie&w Style...", "Customize view windows style\n", R::Always, nullptr},
        {ID_VIEW_CUSTOMIZE_COLUMNS, "Customize Colum&ns...", "Customize Columns\n", R::ListDetails, nullptr},
        {ID_GO_FORWARD, "&Forward", "", R::Custom, nullptr},
        {ID_GO_BACK, "&Back", "", R::Custom, nullptr},
        {ID_GO_PARENT, "&Parent Folder", "", R::Folder, nullptr},
        {ID_GO_FILE, "&File Folder", "", R::Folder, nullptr},
        {ID_HISTORY_FOLDER_FIRST, "...", "select this folder", R::Custom, nullptr},
        {ID_HISTORY_FOLDER_FIRST + 1, "...", "select this folder", R::Custom, nullptr},
        {ID_HISTORY_FOLDER_FIRST + 2, "...", "select this folder", R::Custom, nullptr},
        {ID_HISTORY_FOLDER_FIRST + 3, "...", "select this folder", R::Custom, nullptr},
        {ID_HISTORY_FOLDER_FIRST + 4, "...", "select this folder", R::Custom, nullptr},
        {ID_HISTORY_FOLDER_FIRST + 5, "...", "select this folder", R::Custom, nullptr},
        {ID_HISTORY_FOLDER_FIRST + 6, "...", "select this folder", R::Custom, nullptr},
        {ID_HISTORY_FOLDER_FIRST + 7, "...", "select this folder", R::Custom, nullptr},
        {ID_HISTORY_FOLDER_FIRST + 8, "...", "select this folder", R::Custom, nullptr},
        {ID_HISTORY_FOLDER_LAST, "...", "select this folder", R::Custom, nullptr},
        {ID_VIEW_REFRESH, "&Refresh\tF5", "", R::Folder, "F5"},
        // Tool
        {ID_CLEAR_IE_FAVORITES, "&Clear IE Favorite",
         "Clear all bookmarks in the Internet Explorer favorite folder\n", R::Always, nullptr},
        {ID_CLEAR_IE_HISTORY, "Clear IE &History", "Clear Internet Explorer history\n", R::Always, nullptr},
        {ID_IE_POPUP_MENU, "&Manage IE PopupMenu", "Manage the Popup Menu of Internet Exporer\n", R::Always, nullptr},
        {ID_CLEAR_RECENT_FILES, "Clear Tavlex &Recent File", "Clear the recent filelist of Tavlex\n", R::Always,
         nullptr},
        {ID_CLEAR_REGISTRY, "Clear Tavlex Re&gistry Info", "Clear the registry information of Tavlex\n", R::Always,
         nullptr},
        {ID_SHORTCUT_DESKTOP, "&Desktop", "Create a shortcut of Tavlex to desktop\n", R::Always, nullptr},
        {ID_SHORTCUT_START_MENU, "&Start Menu", "Create a shortcut of Tavlex to Start Menu\n", R::Always, nullptr},
        {ID_SHORTCUT_QUICK_LAUNCH, "Quick &Launch", "Create a shortcut of Tavlex to quick launch bar\n", R::Always,
         nullptr},
        {ID_CUSTOMIZE_TOOLBAR, "Customize &Toolbar...", "Customize the toolbar\n", R::Always, nullptr},
        {ID_COMPRESS_FILE, "Comp&ress File...", "Compress the selected file\nCompress file", R::ItemW, nullptr},
        {ID_OPTIONS, "O&ptions...", "Edit the Tavlex Options\nOptions\n", R::Always, nullptr},
        // Help
        {ID_HELP_FINDER, "&Help Topics", "Diplay help topics\nHelp topics", R::Always, nullptr},
        {ID_TIP_OF_THE_DAY, "&Tip of the day...", "Display a Tip of the day\n", R::Always, nullptr},
        {ID_VISIT_WEB_SITE, "&Visit Our Support Web - www.pelorin.com", "Visit Pelorin Homepage\n", R::Always, nullptr},
        {ID_SEND_MAIL_TO_US, "Send &Email to Us", "If you have any questions, please send a EMAIL to Us\n", R::Always,
         nullptr},
        {ID_TELL_FRIENDS, "&Tell This Software to Other Friends...", "Tell this software to other Friends\n",
         R::Always, nullptr},
        {ID_APP_ABOUT, "&About Tavlex...", "Display program information, version number and copyright\nAbout",
         R::Always, nullptr},
        // Outside the main menu
        {ID_SHOW_MAIN_WINDOW, "&Main window...", "Display the main window\n", R::MainHidden, nullptr},
        {ID_COPY_AS_HTML, "Copy URLs as &HTML", "Copy URLs to Clipboard as HTML format\nCopy as HTML", R::Rows,
         "Ctrl+Shift+C"},
        {ID_VIEW_CYCLE, "Switch View Style", "switch view style\n", R::Always, nullptr},
        {ID_WEB_HOME, "&Home Page", "Visit our website\nHomepage", R::Custom, nullptr},
        {ID_WEB_BACK, "&Back", "\nBack", R::Custom, nullptr},
        {ID_WEB_FORWARD, "&Next", "\nForward", R::Custom, nullptr},
        {ID_WEB_STOP, "&Stop", "\nStop", R::Custom, nullptr},
        {ID_WEB_REFRESH, "&Refresh", "\nRefresh", R::Custom, nullptr},
        {ID_WEB_ADD_TO_TAVLEX, "&Add to Tavlex", "", R::FolderW, nullptr},
        {ID_WEB_NAVIGATE, "Open", "\nOpen", R::Custom, nullptr},
        {ID_WEB_NEW_PAGE, "New Page", "", R::Custom, nullptr},
        {ID_WEB_PREV_PAGE, "Previous Page", "", R::Custom, nullptr},
        {ID_WEB_NEXT_PAGE, "Next Page", "", R::Custom, nullptr},
        {ID_WEB_CLOSE_PAGE, "&Close Page", "", R::Custom, nullptr},
        {ID_WEB_CLOSE_ALL, "C&lose All", "", R::Custom, nullptr},
        {ID_WEB_SAVE_AS, "Sa&ve As", "", R::Custom, nullptr},
        // Handled by the frame, carried by no menu
        {ID_VIEW_INFO_PANE, "URL Info", "no", R::Always, nullptr},
        {ID_VIEW_UNUSED_PANE, "", "no", R::Always, nullptr},
        {ID_FOLDER_PASSWORD, "Folder Password...", "Set a protection password for the selected folder\n", R::FolderW,
         nullptr},
        {ID_SYNCHRONIZE, "Synchronize...",
         "Keep the current bookmark file in step with the chosen folder\nBookmark synchronization", R::FolderOrFile,
         nullptr},
        {ID_RUNNING_LOG, "Running Log...", "Record the program's running information and your operations\n",
         R::Always, nullptr},
        {ID_IMPORT_NETSCAPE_HISTORY, "Netscape Navigator History", "Import URLs Netscape Navigator history\n",
         R::Folder, nullptr},
        {ID_IMPORT_OPERA_HISTORY, "Opera History", "Import URLs from Opera history\n", R::Folder, nullptr},
        {ID_EXPORT_XML, "XML File...", "Export URLs to XML file\n", R::Folder, nullptr},
        {ID_EXPORT_NAVIGATION_SITE, "Navigation Site...",
         "Export the data of the open bookmark file as a navigation web site\n", R::Folder, nullptr},
        {ID_LANGUAGE, "Language", "Choose a language\nLanguage", R::Always, nullptr},
        {ID_AUTO_VERIFY, "Auto-verification", "Enable Auto-verification\n", R::Always, nullptr},
        {ID_BROWSER_DEFAULT, "Default Browser", "Open the selected URL in default browser\n", R::Always, nullptr},
        {ID_BROWSER_IE, "Internet Explorer", "Open the selected URL in Internet Explorer\n", R::Always, nullptr},
        {ID_BROWSER_NETSCAPE, "Netscape Navigator", "Open the selected URL in Netscape Navigator\n", R::Always,
         nullptr},
        {ID_BROWSER_OPERA, "Opera", "Open the selected URL in Opea\n", R::Always, nullptr},
        {ID_WEB_SEARCH, "Web Search", "Run the given search on the Internet\nWeb search", R::Custom, nullptr},
        {ID_INDICATOR_ICON, "", "", R::Always, nullptr},
        // Accelerators of the platform's commands
        {ID_FILE_SAVE, "&Save\tCtrl+S", "Save the Tavlex file\nSave", R::Always, "Ctrl+S"},
        {ID_FILE_SAVE_AS_PLATFORM, "Save &As...", "Save the selected file as a new name\nSave as", R::Custom, nullptr},
        {ID_EDIT_COPY, "&Copy", "Copy the selection and put it on the Clipboard\nCopy", R::Always, "Ctrl+Ins"},
        {ID_EDIT_CUT, "Cu&t", "Cut the selection and put it on the Clipboard\nCut", R::Always, "Ctrl+X;Shift+Del"},
        {ID_EDIT_PASTE, "&Paste", "Insert Clipboard contents\nPaste", R::Always, "Ctrl+V;Shift+Ins"},
        {ID_EDIT_UNDO, "&Undo", "Undo the last action\nUndo", R::Always, "Ctrl+Z;Alt+Backspace"},
        {ID_NEXT_PANE, "Next Pane", "Switch to the next window pane\nNext Pane", R::Always, "F6"},
        {ID_PREV_PANE, "Previous Pane", "Switch back to the previous window pane\nPrevious Pane", R::Always,
         "Shift+F6"},
    };
    // The same list on every call.
    return defs;
}
// clang-format on

} // namespace

// In table order, the order the actions are built in.
const QList<CommandDef>& CommandTable::Definitions() { return table(); }

// The id index is built on the first call; if two definitions shared an id, the later one would
// replace the earlier here.
const CommandDef* CommandTable::Def(int id) {
    static const QHash<int, const CommandDef*> byId = [] {
        QHash<int, const CommandDef*> h;
        // &d points into the static list, not at a copy.
        for (const CommandDef& d : table()) h.insert(d.id, &d);
        return h;
    }();
    // Null for an id not in the table.
    return byId.value(id, nullptr);
}

// For "Print the active document\nPrint" this gives "Print the active document"; ToolTipText gives
// "Print". A prompt without '\n' gives an empty tooltip.
QString CommandTable::StatusText(const QString& prompt) { return prompt.section(QLatin1Char('\n'), 0, 0); }

QString CommandTable::ToolTipText(const QString& prompt) { return prompt.section(QLatin1Char('\n'), 1, 1); }

// Builds one action per definition, parented to the table so the actions are destroyed with it.
CommandTable::CommandTable(QObject* parent) : QObject(parent) {
    for (const CommandDef& d : table()) {
        Entry e;
        e.def = &d;
        e.action = new QAction(QString::fromUtf8(d.text), this);
        // The id travels with the action as its data and as its object name, e.g. "cmd" followed
        // by the number.
        e.action->setData(d.id);
        e.action->setObjectName(QStringLiteral("cmd%1").arg(d.id));
        const QString prompt = QString::fromUtf8(d.prompt);
        e.action->setStatusTip(StatusText(prompt));
        const QString tip = ToolTipText(prompt).trimmed();
        // When the tooltip part is empty or blank, the action keeps Qt's default tooltip.
        if (!tip.isEmpty()) e.action->setToolTip(tip);
        if (d.keys) {
            QList<QKeySequence> keys;
            // "Ctrl+Return;Ctrl+Enter" becomes two shortcuts; PortableText reads the key names in
            // English whatever the locale.
            for (const QString& k : QString::fromLatin1(d.keys).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                keys << QKeySequence(k, QKeySequence::PortableText);
            e.action->setShortcuts(keys);
        }
        // Every action starts disabled; the pass queued once its handler is set turns it on if its
        // rule allows.
        e.action->setEnabled(false);
        const int id = d.id;
        // Every trigger goes through Execute, so an enabled state that is out of date cannot run a
        // handler whose rule now fails.
        connect(e.action, &QAction::triggered, this, [this, id] { Execute(id); });
        m_entries.insert(d.id, e);
        // m_entries is a hash, so m_order keeps the table order.
        m_order << d.id;
    }
    // What a command did (a view shown, a mode changed, a check suspended) shows in the states.
    connect(this, &CommandTable::executed, this, &CommandTable::RequestUpdate);
    // Filtering at the application level lets the table see ShortcutOverride for any widget, but
    // only when an application object already exists.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

bool CommandTable::eventFilter(QObject* watched, QEvent* event) {
    // A pending pass runs before the key is matched, so shortcuts are judged by the current state.
    // The event still goes on to its target.
    if (event->type() == QEvent::ShortcutOverride && m_updatePending && !m_inUpdate) UpdatePass();
    return QObject::eventFilter(watched, event);
}

CommandTable::~CommandTable() = default;

QAction* CommandTable::Action(int id) const {
    auto it = m_entries.constFind(id);
    return it == m_entries.constEnd() ? nullptr : it->action;
}

void CommandTable::SetHandler(int id, std::function<void()> handler) {
    auto it = m_entries.find(id);
    // Unknown ids are ignored.
    if (it == m_entries.end()) return;
    it->handler = std::move(handler);
    // A command without a handler is always disabled, so a new handler needs a pass.
    RequestUpdate();
}

bool CommandTable::HasHandler(int id) const {
    auto it = m_entries.constFind(id);
    return it != m_entries.constEnd() && bool(it->handler);
}

// Unlike SetHandler, this queues no pass; the rule takes effect at the next pass or Execute.
void CommandTable::SetEnableRule(int id, std::function<bool()> rule) {
    auto it = m_entries.find(id);
    if (it != m_entries.end()) it->enable = std::move(rule);
}

void CommandTable::SetCheckRule(int id, std::function<bool()> rule, bool radio) {
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return;
    it->check = std::move(rule);
    // An empty rule makes the action uncheckable again.
    it->action->setCheckable(bool(it->check));
    // Only an action without a group gets one, so repeated calls, or an action already tied by
    // SetRadioGroup, keep their group.
    if (radio && !it->action->actionGroup()) {
        // Menus draw a dot only for actions of an exclusive group; alone in one, the item
        // keeps its own rule until SetRadioGroup ties it to its siblings.
        auto* group = new QActionGroup(it->action);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        group->addAction(it->action);
    }
}

void CommandTable::SetRadioGroup(const QList<int>& ids) {
    // A new exclusive group owned by the table on each call; ids not in the table are skipped.
    auto* group = new QActionGroup(this);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (int id : ids) {
        QAction* a = Action(id);
        if (!a) continue;
        QActionGroup* old = a->actionGroup();
        a->setCheckable(true);
        group->addAction(a);
        // Adding the action to the new group takes it out of the old one. A solo group from
        // SetCheckRule, now empty, is deleted; groups owned elsewhere or still holding actions are
        // kept.
        if (old && old->parent() == a && old->actions().isEmpty()) delete old;
    }
}

// These are exactly the rules whose cases below also require writable.
bool CommandTable::ChangesFile(CmdRule rule) {
    switch (rule) {
    case R::ItemW:
    case R::FolderW:
    case R::FolderOrFileW:
    case R::RowsW:
    case R::Focus:
    case R::FocusRename: return true;
    default: return false;
    }
}

// A command without a handler is never enabled. An owner's rule replaces the table rule, but a
// changing command still needs a writable file.
bool CommandTable::evalRule(const Entry& e) const {
    if (!e.handler) return false;
    // A rule that a command's owner sets cannot let a changing command run on
    // a file that cannot be written.
    if (e.enable) return (!ChangesFile(e.def->rule) || ask(m_cond.writable)) && e.enable();
    const CommandConditions& c = m_cond;
    switch (e.def->rule) {
    case R::Always: return true;
    case R::Item: return ask(c.itemSelected);
    case R::ItemW: return ask(c.itemSelected) && ask(c.writable);
    case R::Folder: return ask(c.folderSelected);
    case R::FolderW: return ask(c.folderSelected) && ask(c.writable);
    // Unlike FolderOrFileW, no writable file is needed here.
    case R::FolderOrFile: return ask(c.folderSelected) || ask(c.fileSelected);
    case R::FolderOrFileW: return (ask(c.folderSelected) || ask(c.fileSelected)) && ask(c.writable);
    case R::Rows: return ask(c.rowsSelected);
    case R::RowsW: return ask(c.rowsSelected) && ask(c.writable);
    case R::Checking: return ask(c.checking);
    case R::Focus:
        // On the tree a selected folder is enough; on the list rows must be selected.
        return ((ask(c.focusOnTree) && ask(c.folderSelected)) || (ask(c.focusOnList) && ask(c.rowsSelected))) &&
               ask(c.writable);
    case R::FocusRename:
        // Any selected tree item can be renamed; in the list, rename is not offered in details
        // view.
        return ((ask(c.focusOnTree) && ask(c.itemSelected)) ||
                (ask(c.focusOnList) && ask(c.rowsSelected) && !ask(c.listInDetails))) &&
               ask(c.writable);
    case R::MainHidden: return ask(c.mainHidden);
    case R::ListActive: return ask(c.listActive);
    // Custom commands are never enabled here; only an owner's SetEnableRule turns them on.
    case R::Custom: return false;
    case R::ListDetails: return ask(c.listInDetails);
    }
    // Reached only for a value outside the enum.
    return false;
}

// Evaluates now, without the pass cache, so it can differ from the action's enabled state until
// the next pass; unknown ids give false.
bool CommandTable::IsEnabled(int id) const {
    auto it = m_entries.constFind(id);
    return it != m_entries.constEnd() && evalRule(*it);
}

// False for an unknown id or a command without a check rule.
bool CommandTable::IsChecked(int id) const {
    auto it = m_entries.constFind(id);
    return it != m_entries.constEnd() && it->check && it->check();
}

// Returns whether the handler ran.
bool CommandTable::Execute(int id) {
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return false;
    if (!evalRule(*it)) {
        // Its state was behind what it depends on.
        RequestUpdate();
        return false;
    }
    // Copy: the handler may replace itself.
    const std::function<void()> handler = it->handler;
    handler();
    // The constructor connects executed to RequestUpdate, so this queues a pass.
    emit executed(id);
    return true;
}

// Outside a pass the question runs every time. Inside one, the answer is looked up by the address
// of the std::function, so a condition such as writable, shared by many rules, runs once per pass.
// The answers are cleared at the start and end of each pass.
bool CommandConditions::Ask(const std::function<bool()>& question) const {
    if (!question) return false;
    if (!m_inPass) return question();
    for (const auto& [asked, answer] : m_answers)
        if (asked == &question) return answer;
    const bool answer = question();
    m_answers.emplace_back(&question, answer);
    return answer;
}

void CommandTable::RequestUpdate() {
    // A request made by the pass itself (an action's change) is answered by it.
    if (m_updatePending || m_inUpdate) return;
    m_updatePending = true;
    // The call runs later on the event loop. If a menu or shortcut ran the pass first and cleared
    // m_updatePending, the queued call does nothing.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_updatePending) UpdatePass();
        },
        Qt::QueuedConnection);
}

void CommandTable::UpdatePass() {
    // Cleared before the pass, so a request after it ends queues a new one; requests during it are
    // refused by m_inUpdate.
    m_updatePending = false;
    // The conditions (a file-status check among them) are asked once per pass.
    m_cond.m_inPass = true;
    m_cond.m_answers.clear();
    m_inUpdate = true;
    // The destructor restores the flags and drops the cached answers however the loop is left,
    // including by an exception from a rule.
    struct EndPass {
        CommandTable& t;
        ~EndPass() {
            t.m_cond.m_inPass = false;
            t.m_cond.m_answers.clear();
            t.m_inUpdate = false;
        }
    } endPass{*this};
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        const bool on = evalRule(*it);
        // Only changed states are written, so an unchanged action emits no change signal.
        if (it->action->isEnabled() != on) it->action->setEnabled(on);
        if (it->check) {
            const bool checked = it->check();
            // setChecked does not emit triggered, so a pass never runs a handler.
            if (it->action->isChecked() != checked) it->action->setChecked(checked);
        }
    }
    // Emitted after every pass, even when nothing changed.
    emit updated();
}

void CommandTable::WatchMenu(QMenu* menu) {
    // UniqueConnection keeps one connection however often the same menu is watched. The pass runs
    // just before the menu shows, so its items match current conditions, and it clears any pending
    // queued pass.
    if (menu) connect(menu, &QMenu::aboutToShow, this, &CommandTable::UpdatePass, Qt::UniqueConnection);
}

} // namespace shell
