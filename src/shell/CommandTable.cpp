#include "shell/CommandTable.h"


#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QTimer>

namespace shell {

namespace {

using R = CmdRule;

// clang-format off
const QList<CommandDef>& table() {
    static const QList<CommandDef> defs = {
        // File
        {57600, "&New\tCtrl+N", "Create a new Tavlex file\nnew", R::Always, "Ctrl+N"},
        {57601, "&Open...\tCtrl+O", "Open an existing Tavlex file\nOpen", R::Always, "Ctrl+O"},
        {32775, "&Close file", "Close Tavlex file\nclose", R::Item, nullptr},
        {32868, "Save &As...", "Save the selected file  with a new name\nSave as", R::Item, nullptr},
        {32776, "&Tavlex File...", "Import URLs from other Tavlex file\n", R::FolderW, nullptr},
        {32777, "&Internet Explorer...", "Import URLs from Internet Explorer bookmarks\n", R::FolderW, nullptr},
        {32778, "&Netscape Navigator...", "Import URLs from Netscape Navigator bookmarks\n", R::FolderW, nullptr},
        {32779, "&Opera Hotlist...", "Import URLs from Opera Hotlist file\n", R::FolderW, nullptr},
        {32780, "&Mosaic Hotlist...", "Import URLs from Mosaic Hotlist file\n", R::FolderW, nullptr},
        {32781, "&HTML File...", "Import URLs from HTML file\n", R::FolderW, nullptr},
        {32839, "&CSV(Delimited) File...", "Import URLs from CSV(Delimited) file\n", R::FolderW, nullptr},
        {32782, "IE Hi&story", "Import URLs from Internet Explorer history\n", R::FolderW, nullptr},
        {32789, "&HTML File...", "Export URLs to HTML file\n", R::Folder, nullptr},
        {32848, "CHM &File...", "Export URLs to CHM file\n", R::Folder, nullptr},
        {32840, "&CSV(Delimited) File...", "Export URLs to CSV(Delimited) file\n", R::Folder, nullptr},
        {32785, "&Internet Explorer...", "Export URLs to Internet Explorer bookmarks\n", R::Folder, nullptr},
        {32786, "&Netscape Navigator...", "Export URLs to Netscape Navigator bookmarks\n", R::Folder, nullptr},
        {32787, "&Opera Hotlist(&O)...", "Export URLs to Opera Hotlist file\n", R::Folder, nullptr},
        {32788, "&Mosaic Hotlist ...", "Export URLs to Mosaic Hotlist file\n", R::Folder, nullptr},
        {32838, "File Propert&y...", "Display properties of the selected Tavlex file\nFile property\n", R::Item, nullptr},
        {57607, "&Print...\tCtrl+P", "Print the active document\nPrint", R::ListActive, "Ctrl+P"},
        {57609, "Print Pre&view", "Display full pages\nPrint Preview", R::ListActive, nullptr},
        {57606, "P&rint Setup...", "Change the printer and printing options\nPrint Setup", R::Always, nullptr},
        {57612, "Sen&d...", "Send the selected file through electronic mail\nSend mail", R::Item, nullptr},
        {57616, "...", "Open this Tavlex file", R::Custom, nullptr},
        {57617, "...", "Open this Tavlex file", R::Custom, nullptr},
        {57618, "...", "Open this Tavlex file", R::Custom, nullptr},
        {57619, "...", "Open this Tavlex file", R::Custom, nullptr},
        {57620, "...", "Open this Tavlex file", R::Custom, nullptr},
        {57621, "...", "Open this Tavlex file", R::Custom, nullptr},
        {57622, "...", "Open this Tavlex file", R::Custom, nullptr},
        {57623, "...", "Open this Tavlex file", R::Custom, nullptr},
        {57624, "...", "Open this Tavlex file", R::Custom, nullptr},
        {57625, "...", "Open this Tavlex file", R::Custom, nullptr},
        {57626, "...", "Open this Tavlex file", R::Custom, nullptr},
        {57627, "...", "Open this Tavlex file", R::Custom, nullptr},
        {57628, "...", "Open this Tavlex file", R::Custom, nullptr},
        {57629, "...", "Open this Tavlex file", R::Custom, nullptr},
        {57630, "...", "Open this Tavlex file", R::Custom, nullptr},
        {57665, "E&xit", "Quit the application; prompts to save documents\nExit", R::Always, nullptr},
        // Edit
        {32797, "&Delete\tDEL", "Delete selected URL or Folder\nDelete", R::Focus, "Del"},
        {32796, "Re&name", "rename selected URL or Folder\nRename", R::FocusRename, nullptr},
        {57636, "&Find...\tCtrl-F", "Find the specified URL\nFind", R::Always, "Ctrl+F"},
        {32790, "Copy URL as &Text\tCtrl-C", "Copy selected URLs to Clipboard as Text format\nCopy as Text", R::Rows, "Ctrl+C"},
        {32798, "Cop&y To Folder...", "Copy selected URLs to other Folder\nCopy to Folder", R::RowsW, nullptr},
        {32799, "M&ove To Folder...", "Move selected URLs or Folder to other folder\nMove to Folder", R::Focus, nullptr},
        {57642, "&Select All\tCtrl+A", "Select all URLs of the selected Folder\nSelect All", R::Always, "Ctrl+A"},
        {32801, "R&eserve Select", "Reserve select URLs of the selected folder\nReserve select", R::Always, nullptr},
        {32803, "&Property...\tCtrl-ENTER", "Display properties of the selected URL or Folder\nProperty", R::Focus, "Ctrl+Return;Ctrl+Enter"},
        // Bookmarks
        {32793, "New &Folder...", "Add new Subfolder to selected Folder\n Add new Folder", R::FolderOrFileW, nullptr},
        {32794, "New B&ookmark...", "Add new URL to selected Folder\nAdd new URL", R::FolderW, nullptr},
        {32849, "&Monitor Clipboard...", "Monitor clipboard, if the data is URL, add it to the selected folder\n", R::FolderOrFileW, nullptr},
        {32824, "&Add from Browser", "Add URLs from browser windows\n", R::FolderW, nullptr},
        {32913, "&Preview URL", "Preview the selected URL in Tavlex\n", R::Rows, nullptr},
        {32850, "Explore URL", "Open the selected URL in browser\n", R::Rows, nullptr},
        {34990, "...", "Open this URL", R::Custom, nullptr},
        {34991, "...", "Open this URL", R::Custom, nullptr},
        {34992, "...", "Open this URL", R::Custom, nullptr},
        {34993, "...", "Open this URL", R::Custom, nullptr},
        {34994, "...", "Open this URL", R::Custom, nullptr},
        {34995, "...", "Open this URL", R::Custom, nullptr},
        {34996, "...", "Open this URL", R::Custom, nullptr},
        {34997, "...", "Open this URL", R::Custom, nullptr},
        {34998, "...", "Open this URL", R::Custom, nullptr},
        {34999, "...", "Open this URL", R::Custom, nullptr},
        {32827, "&Check file", "Verify all URLs in the selected file\n", R::ItemW, nullptr},
        {32917, "Check &Folder", "Verify all URLs in the selected folder\n", R::FolderW, nullptr},
        {32918, "Check &Urls", "Verify selected URLs\n", R::RowsW, nullptr},
        {32921, "Clear &Queue", "Clear the  URLs of waiting to be checked\n", R::Checking, nullptr},
        {32830, "&Suspend Check", "Suspend the verification\n", R::Checking, nullptr},
        {32920, "Check &progress...", "View the check progress\nCheck progress", R::Checking, nullptr},
        {32919, "Check Lo&g...", "View the last check log\nCheck log", R::Always, nullptr},
        {32831, "&Delete Invalid URL", "Delete all invalid URLs in the file\n", R::ItemW, nullptr},
        {32832, "Scan &for Duplicates", "", R::ItemW, nullptr},
        {32852, "URL S&tatus...", "Change status of the selected URLs\n", R::RowsW, nullptr},
        {32809, "E&xpand Folder", "Expand the selected Folder\n", R::Custom, nullptr},
        {32810, "C&ollapse Folder", "Collapse the selected Folder\n", R::Custom, nullptr},
        {32855, "URL &Log...", "View the URL log\nURL log", R::Rows, nullptr},
        // View
        {59392, "&Toolbar", "Show or hide the toolbar\nToggle ToolBar", R::Always, nullptr},
        {59393, "&Status Bar", "Show or hide the status bar\nToggle StatusBar", R::Always, nullptr},
        {32804, "URL &Folder", "Show or Hide the Folder pane\nFolder pane", R::Always, nullptr},
        {32806, "URL Pre&view", "Show or Hide the URL preview pane\npreview pane", R::Always, nullptr},
        {32859, "&Keep Window on desktop", "Keep main frame window on desktop\nOn desktop", R::Always, nullptr},
        {59409, "&Large Icons", "Show URLs in Large Icons\n", R::Always, nullptr},
        {59408, "S&mall Icons", "Show URLs in Small Icons\n", R::Always, nullptr},
        {59410, "L&ist", "Show URLs in list\n", R::Always, nullptr},
        {59411, "&Details", "Show URLs in details\n", R::Always, nullptr},
        {32816, "By &Name", "Sort URLs by Name\n", R::Always, nullptr},
        {32819, "By &URL", "Sort URLs by URL\n", R::Always, nullptr},
        {32817, "By &Level", "Sort URLs by Level\n", R::Always, nullptr},
        {32818, "By &Valid", "Sort URLs by Valid\n", R::Always, nullptr},
        {59397, "Arrange Icons", "Arrange icons on a grid\nArrange Icons", R::Always, nullptr},
        {32812, "Vie&w Style...", "Customize view windows style\n", R::Always, nullptr},
        {32813, "Customize Colum&ns...", "Customize Columns\n", R::ListDetails, nullptr},
        {32820, "&Forward", "", R::Custom, nullptr},
        {32843, "&Back", "", R::Custom, nullptr},
        {32844, "&Parent Folder", "", R::Folder, nullptr},
        {32845, "&File Folder", "", R::Folder, nullptr},
        {35000, "...", "select this folder", R::Custom, nullptr},
        {35001, "...", "select this folder", R::Custom, nullptr},
        {35002, "...", "select this folder", R::Custom, nullptr},
        {35003, "...", "select this folder", R::Custom, nullptr},
        {35004, "...", "select this folder", R::Custom, nullptr},
        {35005, "...", "select this folder", R::Custom, nullptr},
        {35006, "...", "select this folder", R::Custom, nullptr},
        {35007, "...", "select this folder", R::Custom, nullptr},
        {35008, "...", "select this folder", R::Custom, nullptr},
        {35009, "...", "select this folder", R::Custom, nullptr},
        {32815, "&Refresh\tF5", "", R::Folder, "F5"},
        // Tool
        {32833, "&Clear IE Favorite", "Clear all bookmarks in the Internet Explorer favorite folder\n", R::Always, nullptr},
        {32834, "Clear IE &History", "Clear Internet Explorer history\n", R::Always, nullptr},
        {32835, "&Manage IE PopupMenu", "Manage the Popup Menu of Internet Exporer\n", R::Always, nullptr},
        {32836, "Clear Tavlex &Recent File", "Clear the recent filelist of Tavlex\n", R::Always, nullptr},
        {32837, "Clear Tavlex Re&gistry Info", "Clear the registry information of Tavlex\n", R::Always, nullptr},
        {32871, "&Desktop", "Create a shortcut of Tavlex to desktop\n", R::Always, nullptr},
        {32872, "&Start Menu", "Create a shortcut of Tavlex to Start Menu\n", R::Always, nullptr},
        {32873, "Quick &Launch", "Create a shortcut of Tavlex to quick launch bar\n", R::Always, nullptr},
        {32821, "Customize &Toolbar...", "Customize the toolbar\n", R::Always, nullptr},
        {32861, "Comp&ress File...", "Compress the selected file\nCompress file", R::ItemW, nullptr},
        {32823, "O&ptions...", "Edit the Tavlex Options\nOptions\n", R::Always, nullptr},
        // Help
        {57667, "&Help Topics", "Diplay help topics\nHelp topics", R::Always, nullptr},
        {32771, "&Tip of the day...", "Display a Tip of the day\n", R::Always, nullptr},
        {32772, "&Visit Our Support Web - www.pelorin.com", "Visit Pelorin Homepage\n", R::Always, nullptr},
        {32774, "Send &Email to Us", "If you have any questions, please send a EMAIL to Us\n", R::Always, nullptr},
        {32792, "&Tell This Software to Other Friends...", "Tell this software to other Friends\n", R::Always, nullptr},
        {57664, "&About Tavlex...", "Display program information, version number and copyright\nAbout", R::Always, nullptr},
        // Outside the main menu
        {32867, "&Main window...", "Display the main window\n", R::MainHidden, nullptr},
        {32791, "Copy URLs as &HTML", "Copy URLs to Clipboard as HTML format\nCopy as HTML", R::Rows, "Ctrl+Shift+C"},
        {32898, "Switch View Style", "switch view style\n", R::Always, nullptr},
        {32875, "&Home Page", "Visit our website\nHomepage", R::Custom, nullptr},
        {32876, "&Back", "\nBack", R::Custom, nullptr},
        {32877, "&Next", "\nForward", R::Custom, nullptr},
        {32878, "&Stop", "\nStop", R::Custom, nullptr},
        {32879, "&Refresh", "\nRefresh", R::Custom, nullptr},
        {32880, "&Add to Tavlex", "", R::FolderW, nullptr},
        {32882, "Open", "\nOpen", R::Custom, nullptr},
        {32883, "New Page", "", R::Custom, nullptr},
        {32884, "Previous Page", "", R::Custom, nullptr},
        {32885, "Next Page", "", R::Custom, nullptr},
        {32886, "&Close Page", "", R::Custom, nullptr},
        {32887, "C&lose All", "", R::Custom, nullptr},
        {32888, "Sa&ve As", "", R::Custom, nullptr},
        // Handled by the frame, carried by no menu
        {32805, "URL Info", "no", R::Always, nullptr},
        {32807, "", "no", R::Always, nullptr},
        {32811, "Folder Password...", "Set a protection password for the selected folder\n", R::FolderW, nullptr},
        {32846, "Synchronize...", "Keep the current bookmark file in step with the chosen folder\nBookmark synchronization", R::FolderOrFile, nullptr},
        {32857, "Running Log...", "Record the program's running information and your operations\n", R::Always, nullptr},
        {32783, "Netscape Navigator History", "Import URLs Netscape Navigator history\n", R::Folder, nullptr},
        {32784, "Opera History", "Import URLs from Opera history\n", R::Folder, nullptr},
        {32841, "XML File...", "Export URLs to XML file\n", R::Folder, nullptr},
        {32847, "Navigation Site...", "Export the data of the open bookmark file as a navigation web site\n", R::Folder, nullptr},
        {32858, "Language", "Choose a language\nLanguage", R::Always, nullptr},
        {32916, "Auto-verification", "Enable Auto-verification\n", R::Always, nullptr},
        {32909, "Default Browser", "Open the selected URL in default browser\n", R::Always, nullptr},
        {32910, "Internet Explorer", "Open the selected URL in Internet Explorer\n", R::Always, nullptr},
        {32911, "Netscape Navigator", "Open the selected URL in Netscape Navigator\n", R::Always, nullptr},
        {32912, "Opera", "Open the selected URL in Opea\n", R::Always, nullptr},
        {32865, "Web Search", "Run the given search on the Internet\nWeb search", R::Custom, nullptr},
        {59146, "", "", R::Always, nullptr},
        // Accelerators of the platform's commands
        {57603, "&Save\tCtrl+S", "Save the Tavlex file\nSave", R::Always, "Ctrl+S"},
        {57604, "Save &As...", "Save the selected file as a new name\nSave as", R::Custom, nullptr},
        {57634, "&Copy", "Copy the selection and put it on the Clipboard\nCopy", R::Always, "Ctrl+Ins"},
        {57635, "Cu&t", "Cut the selection and put it on the Clipboard\nCut", R::Always, "Ctrl+X;Shift+Del"},
        {57637, "&Paste", "Insert Clipboard contents\nPaste", R::Always, "Ctrl+V;Shift+Ins"},
        {57643, "&Undo", "Undo the last action\nUndo", R::Always, "Ctrl+Z;Alt+Backspace"},
        {57680, "Next Pane", "Switch to the next window pane\nNext Pane", R::Always, "F6"},
        {57681, "Previous Pane", "Switch back to the previous window pane\nPrevious Pane", R::Always, "Shift+F6"},
    };
    return defs;
}
// clang-format on

} // namespace

const QList<CommandDef>& CommandTable::Definitions() { return table(); }

const CommandDef* CommandTable::Def(int id) {
    static const QHash<int, const CommandDef*> byId = [] {
        QHash<int, const CommandDef*> h;
        for (const CommandDef& d : table()) h.insert(d.id, &d);
        return h;
    }();
    return byId.value(id, nullptr);
}

QString CommandTable::StatusText(const QString& prompt) { return prompt.section(QLatin1Char('\n'), 0, 0); }

QString CommandTable::ToolTipText(const QString& prompt) { return prompt.section(QLatin1Char('\n'), 1, 1); }

CommandTable::CommandTable(QObject* parent) : QObject(parent) {
    for (const CommandDef& d : table()) {
        Entry e;
        e.def = &d;
        e.action = new QAction(QString::fromUtf8(d.text), this);
        e.action->setData(d.id);
        e.action->setObjectName(QStringLiteral("cmd%1").arg(d.id));
        const QString prompt = QString::fromUtf8(d.prompt);
        e.action->setStatusTip(StatusText(prompt));
        const QString tip = ToolTipText(prompt).trimmed();
        if (!tip.isEmpty()) e.action->setToolTip(tip);
        if (d.keys) {
            QList<QKeySequence> keys;
            for (const QString& k : QString::fromLatin1(d.keys).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                keys << QKeySequence(k, QKeySequence::PortableText);
            e.action->setShortcuts(keys);
        }
        e.action->setEnabled(false);
        const int id = d.id;
        connect(e.action, &QAction::triggered, this, [this, id] { Execute(id); });
        m_entries.insert(d.id, e);
        m_order << d.id;
    }
}

CommandTable::~CommandTable() = default;

QAction* CommandTable::Action(int id) const {
    auto it = m_entries.constFind(id);
    return it == m_entries.constEnd() ? nullptr : it->action;
}

void CommandTable::SetHandler(int id, std::function<void()> handler) {
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return;
    it->handler = std::move(handler);
    it->action->setEnabled(evalRule(*it));
}

bool CommandTable::HasHandler(int id) const {
    auto it = m_entries.constFind(id);
    return it != m_entries.constEnd() && bool(it->handler);
}

void CommandTable::SetEnableRule(int id, std::function<bool()> rule) {
    auto it = m_entries.find(id);
    if (it != m_entries.end()) it->enable = std::move(rule);
}

void CommandTable::SetCheckRule(int id, std::function<bool()> rule, bool radio) {
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return;
    it->check = std::move(rule);
    it->action->setCheckable(bool(it->check));
    if (radio && !it->action->actionGroup()) {
        // Menus draw a dot only for actions of an exclusive group; alone in one, the item
        // keeps its own rule until SetRadioGroup ties it to its siblings.
        auto* group = new QActionGroup(it->action);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        group->addAction(it->action);
    }
}

void CommandTable::SetRadioGroup(const QList<int>& ids) {
    auto* group = new QActionGroup(this);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (int id : ids) {
        QAction* a = Action(id);
        if (!a) continue;
        QActionGroup* old = a->actionGroup();
        a->setCheckable(true);
        group->addAction(a);
        if (old && old->parent() == a && old->actions().isEmpty()) delete old;
    }
}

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
    case R::FolderOrFile: return ask(c.folderSelected) || ask(c.fileSelected);
    case R::FolderOrFileW: return (ask(c.folderSelected) || ask(c.fileSelected)) && ask(c.writable);
    case R::Rows: return ask(c.rowsSelected);
    case R::RowsW: return ask(c.rowsSelected) && ask(c.writable);
    case R::Checking: return ask(c.checking);
    case R::Focus:
        return ((ask(c.focusOnTree) && ask(c.folderSelected)) || (ask(c.focusOnList) && ask(c.rowsSelected))) &&
               ask(c.writable);
    case R::FocusRename:
        return ((ask(c.focusOnTree) && ask(c.itemSelected)) ||
                (ask(c.focusOnList) && ask(c.rowsSelected) && !ask(c.listInDetails))) &&
               ask(c.writable);
    case R::MainHidden: return ask(c.mainHidden);
    case R::ListActive: return ask(c.listActive);
    case R::Custom: return false;
    case R::ListDetails: return ask(c.listInDetails);
    }
    return false;
}

bool CommandTable::IsEnabled(int id) const {
    auto it = m_entries.constFind(id);
    return it != m_entries.constEnd() && evalRule(*it);
}

bool CommandTable::Execute(int id) {
    auto it = m_entries.find(id);
    if (it == m_entries.end() || !evalRule(*it)) return false;
    // Copy: the handler may replace itself.
    const std::function<void()> handler = it->handler;
    handler();
    emit executed(id);
    return true;
}

bool CommandConditions::Ask(const std::function<bool()>& question) const {
    if (!question) return false;
    if (!m_inPass) return question();
    for (const auto& [asked, answer] : m_answers)
        if (asked == &question) return answer;
    const bool answer = question();
    m_answers.emplace_back(&question, answer);
    return answer;
}

void CommandTable::UpdatePass() {
    // The conditions (a file-status check among them) are asked once per pass.
    m_cond.m_inPass = true;
    m_cond.m_answers.clear();
    struct EndPass {
        CommandConditions& c;
        ~EndPass() {
            c.m_inPass = false;
            c.m_answers.clear();
        }
    } endPass{m_cond};
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        const bool on = evalRule(*it);
        if (it->action->isEnabled() != on) it->action->setEnabled(on);
        if (it->check) {
            const bool checked = it->check();
            if (it->action->isChecked() != checked) it->action->setChecked(checked);
        }
    }
}

void CommandTable::StartUpdates(int ms) {
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &CommandTable::UpdatePass);
    }
    m_timer->start(ms);
}

void CommandTable::WatchMenu(QMenu* menu) {
    if (menu) connect(menu, &QMenu::aboutToShow, this, &CommandTable::UpdatePass);
}

} // namespace shell
