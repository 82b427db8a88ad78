/*
 * Builds the main window outward from the command table: menus, the tool bar and the workspace
 * dock reuse the table's actions, then the status bar, the splitter panes and the tray icon are
 * made, and the frame's own commands are registered. Other code later swaps real views into the
 * placeholder panes through SetPane, which also watches their selection models so that command
 * states refresh. The status bar has one layout per mode (idle, text, loading); a one-pane change
 * is queued and applied once by applyStatusMode. closeEvent either hides to the tray or confirms,
 * saves the window state as a 44-byte placement record and emits exitConfirmed.
 */
#include "shell/CMainFrame.h"

#include "platform/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "shell/CCheckAnimation.h"
#include "shell/CRecentFileList.h"
#include "shell/CTavlexApp.h"
#include "shell/CTrayMenu.h"
#include "shell/CommandTable.h"
#include "uikit/CMainStatusBar.h"
#include "uikit/CSkinBar.h"
#include "uikit/CTextProgressCtrl.h"
#include "uikit/CommandDispatcher.h"
#include "uikit/CommandIds.h"
#include "uikit/ControlIds.h"
#include "uikit/IconTheme.h"
#include "views/CHtmlPreView.h"
#include "views/CKVDBTreeView.h"
#include "views/CKVListView.h"
#include "views/CTabClassView.h"
#include "views/CViewStyleDlg.h"
#include "util/TextUtil.h"
#include "platform/TimeBudgets.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDataStream>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QResizeEvent>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTableView>

namespace shell {

namespace {

// Face colour shared by the caption row and the progress pane's background.
const QColor kFace(207, 207, 207);

const char kSettings[] = "Settings";
const char kWindowPos[] = "Window Position";
const char kBarState[] = "Control Bar State-Summary";
const char kSystemOption[] = "SystemOption";
const char kViewStyle[] = "TXViewStyle";

// Show commands of a stored placement.
constexpr int SW_HIDE = 0;
// Only normal and maximised are ever written to a placement; SW_HIDE serves RestoreWindowState as
// its "show nothing" case.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
// Byte length of a placement record: eleven 32-bit values, the first of which repeats this length.
constexpr int kPlacementSize = 44;
// One menu command per recent-file slot, numbered up from ID_FILE_MRU_FIRST.
constexpr int kRecentFileIds = CRecentFileList::kMaxSize;

// Null before the application object exists, so every caller checks the result before using the
// list.
CRecentFileList* recentFiles() {
    CTavlexApp* app = CTavlexApp::Instance();
    return app ? app->RecentFileList() : nullptr;
}

// The program's icons (the main icon 128 and the tray animation frames),
// drawn as the same ring in changing colours.
QIcon makeAppIcon(int id) {
    QColor ring(255, 200, 40), fill(200, 40, 30);
    // A listed id changes only the fill colour; any other id, 128 among them, keeps the red fill.
    switch (id) {
    case 131: fill = QColor(30, 90, 200); break;
    case 140: fill = QColor(30, 150, 60); break;
    case 141: fill = QColor(150, 60, 170); break;
    case 142: fill = QColor(220, 120, 20); break;
    default: break;
    }
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ring, 3));
    p.setBrush(fill);
    p.drawEllipse(QRect(2, 2, 28, 28));
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(18);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("T"));
    return QIcon(pm);
}

// A small tool-bar picture for a command: a tinted tile with a glyph.
QIcon makeCommandIcon(int id, const QString& glyph) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The hue is spread by the id: id 3 gives 141 degrees and id 8 gives 376 mod 360 = 16, so
    // neighbouring ids get distinct tints.
    const QColor base = QColor::fromHsv((id * 47) % 360, 120, 200);
    QLinearGradient g(0, 0, 0, 20);
    g.setColorAt(0, base.lighter(140));
    g.setColorAt(1, base.darker(120));
    p.setPen(base.darker(170));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1.5, 1.5, 17, 17), 4, 4);
    QFont f = p.font();
    f.setBold(true);
    // Two-character glyphs such as "F+" use a smaller font so that they fit the 20-pixel tile.
    f.setPixelSize(glyph.size() > 1 ? 9 : 12);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

// Settings store a colour as one integer with red in the low byte, then green, then blue: 0x0000FF
// reads as red and 0xFF0000 as blue.
QColor fromColorRef(int ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }
int toColorRef(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

platform::SettingsStore& store() { return platform::SettingsStore::instance(); }

} // namespace

// The command table is made in the initialiser list because every builder below takes its actions
// from it.
CMainFrame::CMainFrame(QWidget* parent) : uikit::CKVNeoFrmWnd(parent), m_commands(new CommandTable(this)) {
    setObjectName(QStringLiteral("mainFrame"));
    setWindowTitle(QStringLiteral("Tavlex"));
    setWindowIcon(makeAppIcon(128));
    uikit::InstallIconTheme();
    resize(960, 680);
    // Only the first frame becomes the main window, and only that frame clears it again in the
    // destructor.
    if (!uikit::GetMainWnd()) uikit::SetMainWnd(this);
    // The program lives on in the tray while this window is hidden: closing some
    // other window (a notice box, a dialog) then must not end it. It ends only
    // through the confirmed exit (exitConfirmed).
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Global command dispatch is routed into this frame's table; the destructor removes the
    // handler when this frame is the main window.
    uikit::SetCommandHandler([this](int id) { return m_commands->Execute(id); });

    QMainWindow* inner = InnerWindow();
    // The filter catches status tips on the inner window so that prompts reach the message pane
    // (see eventFilter).
    inner->installEventFilter(this);
    inner->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    buildMenus();
    buildToolBar();
    buildWorkspace();
    m_status = new CMainStatusBar(inner);
    m_status->setObjectName(QStringLiteral("statusBar"));
    inner->setStatusBar(m_status);
    buildPanes();
    buildTray();
    // Registered last, because its handlers and rules use the tool bar, status bar, tabs and panes
    // made above.
    registerOwnCommands();

    // Accelerators work wherever the focus is in the window.
    for (int id : m_commands->Ids()) {
        QAction* a = m_commands->Action(id);
        if (!a->shortcuts().isEmpty()) {
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
        }
    }

    SetStatusMode(ModeIdle, false);
    // The info pane starts hidden, which also shows the caption row's restore button.
    ShowInfoPane(false);
    LoadViewStyles();

    // Asks the table for an update pass so the actions get their first enabled and checked states.
    m_commands->RequestUpdate();
}

CMainFrame::~CMainFrame() {
    // The scheduler is stopped here only if closeEvent has not already done it; after this,
    // m_destroyed makes refresh requests and check-state signals do nothing.
    if (m_hooks.stopCheckScheduler && !m_destroyed) m_hooks.stopCheckScheduler();
    m_destroyed = true;
    // The panes are deleted after this part of the frame is gone.
    for (const QPointer<QObject>& m : m_watchedPanes)
        if (m) disconnect(m, nullptr, this, nullptr);
    if (uikit::GetMainWnd() == this) {
        uikit::SetMainWnd(nullptr);
        uikit::SetCommandHandler(nullptr);
    }
}

// ---- building ---------------------------------------------------------------

void CMainFrame::buildMenus() {
    QMenuBar* bar = InnerWindow()->menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    CommandTable& t = *m_commands;
    // A 0 in the id lists below adds a separator instead of an action.
    constexpr int SEP = 0;
    auto fill = [&](QMenu* m, std::initializer_list<int> ids) {
        for (int id : ids) {
            if (id == SEP) m->addSeparator();
            else m->addAction(t.Action(id));
        }
    };
    auto menu = [&](QWidget* parentMenu, const QString& title) {
        QMenu* m = nullptr;
        if (auto* pm = qobject_cast<QMenu*>(parentMenu)) m = pm->addMenu(title);
        else m = bar->addMenu(title);
        // Every menu made here, top-level or nested, is passed to the table's WatchMenu.
        t.WatchMenu(m);
        return m;
    };

    QMenu* file = menu(bar, QStringLiteral("&File"));
    fill(file, {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE_AS, SEP});
    fill(menu(file, QStringLiteral("&Import Bookmarks")), {ID_IMPORT_TAVLEX_FILE, ID_IMPORT_IE, ID_IMPORT_NETSCAPE,
                                                           ID_IMPORT_OPERA, ID_IMPORT_MOSAIC, ID_IMPORT_HTML,
                                                           ID_IMPORT_CSV, ID_IMPORT_TYPED_URLS});
    fill(menu(file, QStringLiteral("&Export Bookmarks")), {ID_EXPORT_HTML, ID_EXPORT_CHM, ID_EXPORT_CSV, ID_EXPORT_IE,
                                                           ID_EXPORT_NETSCAPE, ID_EXPORT_OPERA, ID_EXPORT_MOSAIC});
    fill(file, {SEP, ID_FILE_PROPERTY, SEP, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, SEP,
                ID_FILE_SEND_MAIL, SEP});
    m_recentMenu = menu(file, QStringLiteral("Recent File"));
    // All recent-file actions are placed at once; UpdateRecentFileMenu sets their texts and hides
    // the unused ones, and it runs again each time the sub-menu is about to show.
    for (int i = 0; i < kRecentFileIds; ++i) m_recentMenu->addAction(t.Action(ID_FILE_MRU_FIRST + i));
    connect(m_recentMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateRecentFileMenu);
    fill(file, {SEP, ID_APP_EXIT});

    QMenu* edit = menu(bar, QStringLiteral("&Edit"));
    fill(edit, {ID_EDIT_DELETE, ID_EDIT_RENAME, SEP, ID_EDIT_FIND, SEP, ID_COPY_AS_TEXT, ID_COPY_TO_FOLDER,
                ID_MOVE_TO_FOLDER, SEP, ID_EDIT_SELECT_ALL, ID_EDIT_INVERT_SELECTION, SEP, ID_EDIT_PROPERTY});

    QMenu* marks = menu(bar, QStringLiteral("&Bookmarks"));
    fill(marks, {ID_NEW_FOLDER, ID_NEW_BOOKMARK, SEP, ID_MONITOR_CLIPBOARD, ID_ADD_FROM_BROWSER, SEP, ID_PREVIEW_URL,
                 ID_OPEN_URL});
    fill(menu(marks, QStringLiteral("Explore &History")), {ID_RECENT_URL_FIRST});
    fill(marks, {SEP});
    fill(menu(marks, QStringLiteral("&Check")), {ID_CHECK_FILE, ID_CHECK_FOLDER, ID_CHECK_URLS, ID_CLEAR_QUEUE});
    fill(marks, {ID_SUSPEND_CHECK, ID_CHECK_PROGRESS, ID_SHOW_CHECK_LOG, SEP, ID_DELETE_INVALID, ID_MARK_DUPLICATES,
                 ID_URL_STATUS, SEP, ID_EXPAND_FOLDER, ID_COLLAPSE_FOLDER, SEP, ID_URL_LOG});

    QMenu* view = menu(bar, QStringLiteral("&View"));
    fill(view, {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_FOLDER_BAR, ID_VIEW_PREVIEW, ID_VIEW_TOP_MOST, SEP,
                ID_VIEW_LARGEICON, ID_VIEW_SMALLICON, ID_VIEW_LIST, ID_VIEW_DETAILS, SEP});
    fill(menu(view, QStringLiteral("Sort Bookmarks")), {ID_SORT_BY_NAME, ID_SORT_BY_URL, ID_SORT_BY_LEVEL,
                                                        ID_SORT_BY_VALID});
    fill(view, {ID_VIEW_ARRANGE_ICONS, SEP, ID_VIEW_STYLE, ID_VIEW_CUSTOMIZE_COLUMNS, SEP});
    fill(menu(view, QStringLiteral("Go to")), {ID_GO_FORWARD, ID_GO_BACK, ID_GO_PARENT, ID_GO_FILE, SEP,
                                               ID_HISTORY_FOLDER_FIRST});
    fill(view, {ID_VIEW_REFRESH});

    QMenu* tool = menu(bar, QStringLiteral("&Tool"));
    fill(menu(tool, QStringLiteral("Advance")), {ID_CLEAR_IE_FAVORITES, ID_CLEAR_IE_HISTORY, ID_IE_POPUP_MENU,
                                                 ID_CLEAR_RECENT_FILES, ID_CLEAR_REGISTRY});
    fill(menu(tool, QStringLiteral("Program Shortcut")), {ID_SHORTCUT_DESKTOP, ID_SHORTCUT_START_MENU,
                                                          ID_SHORTCUT_QUICK_LAUNCH});
    fill(tool, {SEP, ID_CUSTOMIZE_TOOLBAR, ID_COMPRESS_FILE, SEP, ID_OPTIONS});

    QMenu* help = menu(bar, QStringLiteral("&Help"));
    fill(help, {ID_HELP_FINDER, ID_TIP_OF_THE_DAY, SEP, ID_VISIT_WEB_SITE, ID_SEND_MAIL_TO_US, ID_TELL_FRIENDS, SEP,
                ID_APP_ABOUT});
}

void CMainFrame::buildToolBar() {
    CommandTable& t = *m_commands;
    m_toolBar = new QToolBar(QStringLiteral("Standard"), InnerWindow());
    m_toolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    InnerWindow()->addToolBar(Qt::TopToolBarArea, m_toolBar);

    // Icons of the program's theme; a glyph tile only where the theme has none.
    struct Button { int id; const char* icon; const char* glyph; };
    // Entries with id 0 become separators. The icon name is looked up in the theme, and the glyph
    // tile is drawn only when that lookup returns a null icon.
    const Button buttons[] = {
        {ID_FILE_NEW, "document-new", "N"}, {ID_FILE_OPEN, "document-open", "O"}, {0, nullptr, nullptr},
        {ID_FILE_PRINT, "document-print", "P"}, {0, nullptr, nullptr}, {ID_NEW_FOLDER, "folder-new", "F+"},
        {ID_NEW_BOOKMARK, "bookmark-new", "B+"}, {ID_EDIT_PROPERTY, "document-properties", "i"},
        {ID_EDIT_DELETE, "edit-delete", "X"}, {0, nullptr, nullptr}, {ID_EDIT_FIND, "edit-find", "?"},
        {0, nullptr, nullptr}, {ID_VIEW_CYCLE, "format-justify-fill", "V"}, {0, nullptr, nullptr},
        {ID_FILE_PROPERTY, "drive-harddisk", "FP"}, {ID_OPTIONS, "preferences-system", "Op"}, {0, nullptr, nullptr},
        {ID_HELP_FINDER, "help-browser", "H"}, {ID_APP_ABOUT, "dialog-information", "A"}, {0, nullptr, nullptr},
        {ID_APP_EXIT, "system-log-out", "Q"},
    };
    auto iconFor = [](int id, const char* name, const char* glyph) {
        const QIcon icon = uikit::ThemeIcon(QString::fromLatin1(name));
        return icon.isNull() ? makeCommandIcon(id, QString::fromLatin1(glyph)) : icon;
    };
    for (const Button& b : buttons) {
        if (!b.id) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* a = t.Action(b.id);
        // An icon already on the action is kept, so one set elsewhere wins over both the theme and
        // the glyph.
        if (a->icon().isNull()) a->setIcon(iconFor(b.id, b.icon, b.glyph));
        m_toolBar->addAction(a);
        if (b.id == ID_VIEW_CYCLE) {
            // The view-mode drop-down.
            auto* modes = new QMenu(m_toolBar);
            for (int id : {ID_VIEW_LARGEICON, ID_VIEW_SMALLICON, ID_VIEW_LIST, ID_VIEW_DETAILS})
                modes->addAction(t.Action(id));
            t.WatchMenu(modes);
            // widgetForAction returns the tool button made for the action; with MenuButtonPopup
            // its arrow opens the view-mode menu while a plain click still runs ID_VIEW_CYCLE.
            if (auto* tb = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(a))) {
                tb->setMenu(modes);
                tb->setPopupMode(QToolButton::MenuButtonPopup);
            }
        }
    }
    // Menu commands off the tool bar that carry a picture in their menus.
    const std::pair<int, const char*> menuIcons[] = {
        {ID_FILE_SAVE_AS, "document-save-as"}, {ID_FILE_PRINT_PREVIEW, "document-print-preview"},
        {ID_FILE_SEND_MAIL, "mail-forward"}, {ID_COPY_AS_TEXT, "edit-copy"}, {ID_EDIT_SELECT_ALL, "edit-select-all"},
        {ID_VIEW_REFRESH, "view-refresh"}, {ID_GO_BACK, "go-previous"}, {ID_GO_FORWARD, "go-next"},
        {ID_GO_PARENT, "go-up"}, {ID_OPEN_URL, "internet-web-browser"},
    };
    for (const auto& [id, name] : menuIcons) {
        QAction* a = t.Action(id);
        const QIcon icon = uikit::ThemeIcon(QString::fromLatin1(name));
        // These entries only fill an empty icon and only from the theme, with no glyph fallback; a
        // null action is skipped.
        if (a && a->icon().isNull() && !icon.isNull()) a->setIcon(icon);
    }
}

void CMainFrame::buildWorkspace() {
    m_workspace = new QDockWidget(QStringLiteral("Workspace"), InnerWindow());
    m_workspace->setObjectName(QStringLiteral("Workspace"));
    m_workspace->setAllowedAreas(Qt::AllDockWidgetAreas);
    m_tabs = new QTabWidget(m_workspace);
    m_tabs->setObjectName(QStringLiteral("workspaceTabs"));
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    const auto tabIcon = [](const char* name, int id, const char* glyph) {
        const QIcon icon = uikit::ThemeIcon(QString::fromLatin1(name));
        return icon.isNull() ? makeCommandIcon(id, QString::fromLatin1(glyph)) : icon;
    };
    // Both tabs start as placeholders. SetPane later puts the folder tree and the search view into
    // tabs 0 and 1, which is where Pane() looks for them.
    m_tabs->addTab(makePlaceholder(QStringLiteral("folderTree"), QString()), tabIcon("folder", 130, "F"),
                   QStringLiteral("URL folder"));
    m_tabs->addTab(makePlaceholder(QStringLiteral("searchOptions"), QString()), tabIcon("system-search", 131, "S"),
                   QStringLiteral("Search"));
    m_tabs->setCurrentIndex(0);
    m_workspace->setWidget(m_tabs);
    m_workspace->setMinimumWidth(120);
    InnerWindow()->addDockWidget(Qt::LeftDockWidgetArea, m_workspace);
    // Sets the dock's starting width to 200 pixels; its minimum of 120 still holds when the user
    // drags it.
    InnerWindow()->resizeDocks({m_workspace}, {200}, Qt::Horizontal);
    m_workspace->setWindowTitle(QStringLiteral("URL folder"));
    // The dock's title follows the text of the current tab.
    connect(m_tabs, &QTabWidget::currentChanged, this,
            [this](int i) { m_workspace->setWindowTitle(m_tabs->tabText(i)); });
}

// Makes a grey-text label on the Base colour, named after the slot it fills; SetPane deletes it
// once a real view takes its place.
QWidget* CMainFrame::makePlaceholder(const QString& name, const QString& text) {
    auto* l = new QLabel(text);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, palette().color(QPalette::Base));
    pal.setColor(QPalette::WindowText, QColor(128, 128, 128));
    l->setPalette(pal);
    // A zero minimum lets the splitters shrink the placeholder as far as they need.
    l->setMinimumSize(0, 0);
    return l;
}

void CMainFrame::buildPanes() {
    // Caption row.
    m_captionRow = new QWidget;
    m_captionRow->setObjectName(QStringLiteral("captionBar"));
    m_captionRow->setFixedHeight(22);
    m_captionRow->setAutoFillBackground(true);
    QPalette pal = m_captionRow->palette();
    pal.setColor(QPalette::Window, kFace);
    m_captionRow->setPalette(pal);
    auto* row = new QHBoxLayout(m_captionRow);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(4);
    m_captionRestore = new QToolButton(m_captionRow);
    m_captionRestore->setAutoRaise(true);
    m_captionRestore->setText(QStringLiteral("\u00bb"));
    m_captionRestore->setToolTip(QStringLiteral("Show the URL info pane"));
    m_captionRestore->setFixedSize(18, 18);
    connect(m_captionRestore, &QToolButton::clicked, this, [this] { ShowInfoPane(true); });
    auto* icon = new QLabel(m_captionRow);
    icon->setPixmap(makeAppIcon(128).pixmap(16, 16));
    // The label changes with every folder listed. It is kept out of the row's
    // layout, at a fixed size that follows its place in the row: a new text
    // is drawn again, and lays out nothing (a label's new text otherwise lays
    // out the whole window again).
    m_captionSlot = new QWidget(m_captionRow);
    // On each Resize of the slot, the filter copies the slot's size onto the label (see
    // eventFilter).
    m_captionSlot->installEventFilter(this);
    m_captionLabel = new QLabel(QString::fromLatin1(kCaptionText), m_captionSlot);
    m_captionLabel->setObjectName(QStringLiteral("captionText"));
    QFont f = m_captionLabel->font();
    f.setBold(true);
    f.setPixelSize(14);
    m_captionLabel->setFont(f);
    // A long folder path is cut by the caption's width; it must not widen the window.
    m_captionSlot->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_captionRestore);
    row->addWidget(icon);
    row->addWidget(m_captionSlot, 1);

    m_outer = new QSplitter(Qt::Vertical);
    m_outer->setObjectName(QStringLiteral("outerSplitter"));
    m_leftRight = new QSplitter(Qt::Horizontal);
    m_leftRight->setObjectName(QStringLiteral("infoSplitter"));
    m_listPreview = new QSplitter(Qt::Vertical);
    m_listPreview->setObjectName(QStringLiteral("listSplitter"));
    m_previewSplit = new QSplitter(Qt::Vertical);
    m_previewSplit->setObjectName(QStringLiteral("previewSplitter"));
    // Without opaque resize, the panes are resized once, when a drag is released; non-collapsible
    // children cannot be dragged down to zero.
    for (QSplitter* s : {m_outer, m_leftRight, m_listPreview, m_previewSplit}) {
        s->setOpaqueResize(false);
        s->setChildrenCollapsible(false);
    }

    m_outer->addWidget(m_captionRow);
    m_outer->addWidget(m_leftRight);
    m_leftRight->addWidget(makePlaceholder(QStringLiteral("urlInfo"), QStringLiteral("URL info")));
    m_leftRight->addWidget(m_listPreview);
    m_listPreview->addWidget(makePlaceholder(QStringLiteral("tavlexView"), QString()));
    m_listPreview->addWidget(m_previewSplit);
    auto* browseBar = makePlaceholder(QStringLiteral("browseBar"), QString());
    browseBar->setFixedHeight(23);
    m_previewSplit->addWidget(browseBar);
    m_previewSplit->addWidget(makePlaceholder(QStringLiteral("htmlPreview"), QString()));

    // The caption row and the browse bar row are fixed; the other two splitters move.
    m_outer->setHandleWidth(1);
    // handle(1) is the only handle of a two-widget splitter; disabling it fixes the caption row at
    // its 22 pixels and the browse bar at its 23.
    m_outer->handle(1)->setEnabled(false);
    m_previewSplit->setHandleWidth(0);
    m_previewSplit->handle(1)->setEnabled(false);
    // Factor 0 for the first child and 1 for the second, so when the window grows the second child
    // of each splitter takes the extra space.
    m_outer->setStretchFactor(0, 0);
    m_outer->setStretchFactor(1, 1);
    m_leftRight->setStretchFactor(0, 0);
    m_leftRight->setStretchFactor(1, 1);
    m_listPreview->setStretchFactor(0, 0);
    m_listPreview->setStretchFactor(1, 1);
    m_previewSplit->setStretchFactor(0, 0);
    m_previewSplit->setStretchFactor(1, 1);
    // Starting sizes only; later size changes are shared out by the stretch factors.
    m_leftRight->setSizes({175, 600});
    m_listPreview->setSizes({200, 400});
    m_outer->setSizes({22, 600});

    InnerWindow()->setCentralWidget(m_outer);
}

void CMainFrame::buildTray() {
    m_trayTip = QString::fromLatin1(kTrayTip);
    m_trayIconId = 128;
    m_tray = new QSystemTrayIcon(makeAppIcon(128), this);
    m_tray->setToolTip(m_trayTip);
    // A double click brings the window back, and the context click opens a tray menu built anew
    // each time.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick) OnShowMainWindow();
        else if (r == QSystemTrayIcon::Context) ShowTrayMenu(QCursor::pos());
    });
    m_trayTimer = new QTimer(this);
    m_trayTimer->setInterval(500);
    connect(m_trayTimer, &QTimer::timeout, this, &CMainFrame::trayStep);
    // The icon is shown only when a tray exists, but the animation timer starts either way.
    if (trayAvailable()) m_tray->show();
    StartTrayAnimation();
}

void CMainFrame::registerOwnCommands() {
    CommandTable& t = *m_commands;
    t.Conditions().mainHidden = [this] { return IsMainHidden(); };
    // The focus rule: which of tree and list holds the keyboard focus. A menu
    // bar that takes the keyboard (Alt and a menu's letter) does not count:
    // its commands are for the widget that had the focus before it.
    auto holdsFocus = [this](QWidget* pane) {
        QWidget* f = QApplication::focusWidget();
        // While a menu bar or menu holds the focus, the last widget outside them (m_paneFocus)
        // stands in for it.
        if (qobject_cast<QMenuBar*>(f) || qobject_cast<QMenu*>(f)) f = m_paneFocus;
        return pane && f && (f == pane || pane->isAncestorOf(f));
    };
    t.Conditions().focusOnTree = [this, holdsFocus] { return holdsFocus(Pane(SlotFolderTree)); };
    t.Conditions().focusOnList = [this, holdsFocus] {
        // The tree wins: the list counts only when the tree does not hold the focus, so the two
        // conditions are never true together.
        return !holdsFocus(Pane(SlotFolderTree)) && holdsFocus(Pane(SlotList));
    };
    // The active view: the pane that last held the focus; the bookmark list
    // until another pane takes it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus changes in any other top-level window are ignored.
        if (!now || now->window() != this) return;
        if (!qobject_cast<QMenuBar*>(now) && !qobject_cast<QMenu*>(now)) m_paneFocus = now;
        // Slots are tried in this order and the first whose pane contains the new focus becomes
        // active; a widget in none of them leaves m_activeView as it was.
        for (PaneSlot slot : {SlotFolderTree, SlotSearch, SlotUrlInfo, SlotList, SlotPreview}) {
            QWidget* pane = Pane(slot);
            if (pane && (pane == now || pane->isAncestorOf(now))) {
                m_activeView = slot;
                break;
            }
        }
        // The focus rule's commands: the pass runs before the next key is handled.
        RefreshCommandStates();
    });
    // List commands need both the list as the last active pane and a widget present in the list
    // slot.
    t.Conditions().listActive = [this] { return m_activeView == SlotList && Pane(SlotList); };

    // Check threads running, and the suspension's check mark, as the scheduler tells.
    t.Conditions().checking = [this] { return m_hooks.isChecking && m_hooks.isChecking(); };
    // The Suspend Check mark follows the scheduler hook; with no hook set, it reads as unchecked.
    t.SetCheckRule(ID_SUSPEND_CHECK, [this] { return m_hooks.isCheckSuspended && m_hooks.isCheckSuspended(); });

    // The recent-file entries open their file; one whose open fails leaves the list.
    for (int i = 0; i < kRecentFileIds; ++i) {
        const int id = ID_FILE_MRU_FIRST + i;
        // Each handler captures only its slot index and reads the list when it runs, so it opens
        // whatever file is at that position at that moment.
        t.SetHandler(id, [this, i] {
            CRecentFileList* list = recentFiles();
            CTavlexApp* app = CTavlexApp::Instance();
            // A slot beyond the list's current count does nothing.
            if (!list || !app || i >= list->GetCount()) return;
            app->OpenDocumentFile((*list)[i]);
            // The entry texts are redone after the open, because the list may have changed.
            UpdateRecentFileMenu();
        });
        t.SetEnableRule(id, [i] {
            CRecentFileList* list = recentFiles();
            return list && i < list->GetCount();
        });
    }
    UpdateRecentFileMenu();

    // setVisible(isHidden()) flips the bar: a hidden bar is shown and a shown one is hidden; the
    // same pattern serves the status bar.
    t.SetHandler(ID_VIEW_TOOLBAR, [this] { m_toolBar->setVisible(m_toolBar->isHidden()); });
    t.SetCheckRule(ID_VIEW_TOOLBAR, [this] { return !m_toolBar->isHidden(); });
    t.SetHandler(ID_VIEW_STATUS_BAR, [this] { m_status->setVisible(m_status->isHidden()); });
    t.SetCheckRule(ID_VIEW_STATUS_BAR, [this] { return !m_status->isHidden(); });
    t.SetHandler(ID_VIEW_FOLDER_BAR, [this] { ShowFolderBar(!IsFolderBarVisible()); });
    t.SetCheckRule(ID_VIEW_FOLDER_BAR, [this] { return IsFolderBarVisible(); });
    t.SetHandler(ID_VIEW_PREVIEW, [this] { ShowPreview(!IsPreviewShown()); });
    t.SetCheckRule(ID_VIEW_PREVIEW, [this] { return IsPreviewShown(); });
    t.SetHandler(ID_VIEW_INFO_PANE, [this] { ShowInfoPane(!IsInfoPaneShown()); });
    t.SetCheckRule(ID_VIEW_INFO_PANE, [this] { return IsInfoPaneShown(); });
    t.SetHandler(ID_VIEW_TOP_MOST, [this] { SetTopMost(!IsTopMost()); });
    t.SetCheckRule(ID_VIEW_TOP_MOST, [this] { return IsTopMost(); });
    t.SetHandler(ID_SHOW_MAIN_WINDOW, [this] { OnShowMainWindow(); });
    t.SetHandler(ID_EDIT_FIND, [this] {
        if (!IsFolderBarVisible()) ShowFolderBar(true);
        // Tab 1 is the search tab (see buildWorkspace); the folder bar is shown first so that the
        // tab can be seen.
        m_tabs->setCurrentIndex(1);
    });
    // Exit: the exiting flag tells it from the close box.
    t.SetHandler(ID_APP_EXIT, [this] {
        // The flag is set before close(), so closeEvent skips its hide-to-tray path and goes
        // straight to the exit question.
        setExiting(true);
        close();
    });
    // Save has nothing to write: bookmark changes are written as they are made.
    t.SetHandler(ID_FILE_SAVE, [] {});
    // These ids get empty handlers, so running them does nothing.
    for (int id : {ID_VIEW_UNUSED_PANE, ID_LANGUAGE, ID_AUTO_VERIFY, ID_INDICATOR_ICON}) t.SetHandler(id, [] {});
    for (int i = 0; i < 4; ++i) {
        const int id = ID_BROWSER_DEFAULT + i;
        // The four browser choices share one setting: choosing entry i stores i under BrowseProg,
        // and the check rule marks the entry whose index matches, with entry 0 marked when nothing
        // is stored.
        t.SetHandler(id, [i] { store().WriteProfileInt(QString::fromLatin1(kSystemOption), QStringLiteral("BrowseProg"), i); });
        t.SetCheckRule(id, [i] {
            return store().GetProfileInt(QString::fromLatin1(kSystemOption), QStringLiteral("BrowseProg"), 0) == i;
        }, true);
    }
    // Next and previous pane: the folder tree, the list and the preview in turn.
    auto cyclePane = [this](int step) {
        const QList<QWidget*> panes = {Pane(SlotFolderTree), Pane(SlotList), Pane(SlotPreview)};
        int at = -1;
        // The last pane in the list that holds the focus is taken; when none does, the folder tree
        // gets it next.
        for (int i = 0; i < panes.size(); ++i)
            if (panes[i] && (panes[i] == focusWidget() || panes[i]->isAncestorOf(focusWidget()))) at = i;
        // Adding the size before the modulo keeps the result non-negative: from pane 0 a step of
        // -1 gives (0-1+3)%3 = 2, the preview.
        const int next = at < 0 ? 0 : (at + step + int(panes.size())) % int(panes.size());
        // When the target slot has no widget, the focus stays where it is.
        if (QWidget* w = panes[next]) {
            // A pane that takes no focus is given strong focus first so that setFocus has an
            // effect; any other policy is kept.
            w->setFocusPolicy(w->focusPolicy() == Qt::NoFocus ? Qt::StrongFocus : w->focusPolicy());
            w->setFocus(Qt::OtherFocusReason);
        }
    };
    t.SetHandler(ID_NEXT_PANE, [cyclePane] { cyclePane(1); });
    t.SetHandler(ID_PREV_PANE, [cyclePane] { cyclePane(-1); });
}

// ---- panes ------------------------------------------------------------------

QWidget* CMainFrame::Pane(PaneSlot slot) const {
    // Each slot is read from its tab or splitter position, so the result is whatever widget
    // SetPane last put there.
    switch (slot) {
    case SlotFolderTree: return m_tabs->widget(0);
    case SlotSearch: return m_tabs->widget(1);
    case SlotUrlInfo: return m_leftRight->widget(0);
    case SlotList: return m_listPreview->widget(0);
    case SlotBrowseBar: return m_previewSplit->widget(0);
    case SlotPreview: return m_previewSplit->widget(1);
    }
    return nullptr;
}

void CMainFrame::SetPane(PaneSlot slot, QWidget* w) {
    // A null widget, or the widget already in the slot, is ignored.
    if (!w) return;
    QWidget* old = Pane(slot);
    if (old == w) return;
    switch (slot) {
    case SlotFolderTree:
    case SlotSearch: {
        const int i = slot == SlotFolderTree ? 0 : 1;
        const QString text = m_tabs->tabText(i);
        const QIcon icon = m_tabs->tabIcon(i);
        // Removing a tab can move the current tab, so the current index is saved and restored, and
        // the new tab keeps the old one's text and icon.
        const int cur = m_tabs->currentIndex();
        m_tabs->removeTab(i);
        m_tabs->insertTab(i, w, icon, text);
        m_tabs->setCurrentIndex(cur);
        break;
    }
    case SlotUrlInfo: {
        // The new info pane takes the shown or hidden state that ShowInfoPane last set.
        const bool shown = m_infoShown;
        m_leftRight->replaceWidget(0, w);
        w->setVisible(shown);
        break;
    }
    case SlotList: m_listPreview->replaceWidget(0, w); break;
    case SlotBrowseBar: m_previewSplit->replaceWidget(0, w); break;
    case SlotPreview: m_previewSplit->replaceWidget(1, w); break;
    }
    // replaceWidget and removeTab have already taken the old widget out; it is deleted here, so
    // callers must not keep a pointer to it.
    delete old;
    // The saved view style reaches the tree and the list that now fill their places.
    if (slot == SlotFolderTree || slot == SlotList) LoadViewStyles();
    // Watching starts only after any view style has been loaded into the new pane.
    WatchPane(w);
}

// May run more than once on the same pane: UniqueConnection and the contains checks keep one
// connection and one list entry each.
void CMainFrame::WatchPane(QWidget* pane) {
    if (!pane) return;
    // The selection of each of its views: rows, and the tree's current item.
    QList<QAbstractItemView*> views = pane->findChildren<QAbstractItemView*>();
    // The pane itself is added too, because findChildren returns only descendants.
    if (auto* v = qobject_cast<QAbstractItemView*>(pane)) views.prepend(v);
    for (QAbstractItemView* v : views) {
        QItemSelectionModel* m = v->selectionModel();
        if (!m) continue;
        connect(m, &QItemSelectionModel::selectionChanged, this, &CMainFrame::RefreshCommandStates, Qt::UniqueConnection);
        connect(m, &QItemSelectionModel::currentChanged, this, &CMainFrame::RefreshCommandStates, Qt::UniqueConnection);
        // Listed in m_watchedPanes so that the destructor can disconnect it.
        if (!m_watchedPanes.contains(m)) m_watchedPanes.append(m);
        // A reset model (a list reloaded) drops its selection without a word.
        if (QAbstractItemModel* model = v->model()) {
            connect(model, &QAbstractItemModel::modelReset, this, &CMainFrame::RefreshCommandStates,
                    Qt::UniqueConnection);
            connect(model, &QAbstractItemModel::rowsRemoved, this, &CMainFrame::RefreshCommandStates,
                    Qt::UniqueConnection);
            if (!m_watchedPanes.contains(model)) m_watchedPanes.append(model);
        }
    }
    // The open files (opened, closed, moved, read-only, held, written) and the selected item.
    if (auto* tree = qobject_cast<CKVDBTreeView*>(pane)) {
        connect(tree, &CKVDBTreeView::fileStateChanged, this, &CMainFrame::RefreshCommandStates, Qt::UniqueConnection);
        connect(tree, &CKVDBTreeView::selectedItemChanged, this, &CMainFrame::RefreshCommandStates,
                Qt::UniqueConnection);
        if (!m_watchedPanes.contains(tree)) m_watchedPanes.append(tree);
    }
    // The checks running or suspended.
    if (auto* tree = qobject_cast<CTabClassView*>(pane))
        connect(tree, &CTabClassView::checkStateChanged, this, &CMainFrame::OnCheckStateChanged, Qt::UniqueConnection);
    // The preview's tabs, their back and forward states and the typed address.
    if (auto* preview = qobject_cast<CHtmlPreView*>(pane)) {
        connect(preview, &CHtmlPreView::browseStateChanged, this, &CMainFrame::RefreshCommandStates,
                Qt::UniqueConnection);
        if (!m_watchedPanes.contains(preview)) m_watchedPanes.append(preview);
    }
}

void CMainFrame::RefreshCommandStates() {
    // Once closeEvent or the destructor has set m_destroyed, refreshes are dropped.
    if (!m_destroyed && m_commands) m_commands->RequestUpdate();
}

void CMainFrame::OnCheckStateChanged() {
    if (m_destroyed) return;
    SyncCheckState();
    m_commands->RequestUpdate();
}

void CMainFrame::SetCaptionText(const QString& text) { m_captionLabel->setText(ShownText(text)); }

QString CMainFrame::CaptionText() const { return m_captionLabel->text(); }

// isHidden, unlike isVisible, gives the same answer while the frame itself is still unshown.
bool CMainFrame::IsFolderBarVisible() const { return !m_workspace->isHidden(); }

void CMainFrame::ShowFolderBar(bool show) { m_workspace->setVisible(show); }

void CMainFrame::ShowInfoPane(bool show) {
    m_infoShown = show;
    // The state is stored so that an info pane swapped in later by SetPane takes it over; the
    // restore button shows only while the pane is hidden.
    if (QWidget* w = m_leftRight->widget(0)) w->setVisible(show);
    m_captionRestore->setVisible(!show);
}

void CMainFrame::ShowPreview(bool show) {
    m_previewShown = show;
    // Widget 1 of the list splitter is the whole preview splitter, so the browse bar hides
    // together with the preview.
    if (QWidget* w = m_listPreview->widget(1)) w->setVisible(show);
}

// ---- status bar -------------------------------------------------------------

QWidget* CMainFrame::makePaneControl(int id) {
    // Returns a new, parentless control for the animation, progress and icon panes and null for
    // any other id; insertPane deletes the control if the bar refuses it.
    switch (id) {
    case PaneAnimation: return new CCheckAnimation;
    case PaneProgress: {
        auto* p = new CTextProgressCtrl;
        p->SetBackColor(kFace);
        // A range of 0 to 100 matches the clamp in SetProgressPos.
        p->SetRange(0, 100);
        p->SetShowText(true);
        p->SetPos(0);
        p->SetStep(1);
        return p;
    }
    case PaneIcon: {
        auto* b = new QToolButton;
        b->setAutoRaise(true);
        b->setIcon(makeAppIcon(179));
        b->setIconSize(QSize(14, 14));
        connect(b, &QToolButton::clicked, this, [this] { m_commands->Execute(PaneIcon); });
        return b;
    }
    default: return nullptr;
    }
}

void CMainFrame::insertPane(int index, int id) {
    using S = CMainStatusBar;
    switch (id) {
    case PaneLogo:
        // The logo and text panes are plain indicators with no control; the logo's width is its
        // text's advance plus 8 pixels.
        m_status->AddIndicator(index, id, 0, S::SBPS_POPOUT);
        m_status->SetPaneText(index, QStringLiteral("Pelorin"));
        m_status->SetPaneWidth(index, QFontMetrics(m_status->font()).horizontalAdvance(QStringLiteral("Pelorin")) + 8);
        return;
    case PaneText:
        m_status->AddIndicator(index, id, 325, S::SBPS_NORMAL);
        return;
    default:
        break;
    }
    // A pane whose control cannot be made is left out.
    QWidget* control = makePaneControl(id);
    if (!control) return;
    // Widths: 14 for the animation pane, 300 for the progress pane and 18 for the icon pane; only
    // the progress pane is borderless.
    const int width = id == PaneAnimation ? 14 : id == PaneProgress ? 300 : 18;
    const int style = id == PaneProgress ? S::SBPS_NOBORDERS : S::SBPS_NORMAL;
    // If either step fails, the indicator is removed and the control deleted, so no half-made pane
    // is left on the bar.
    if (!m_status->AddIndicator(index, id, width, style) || !m_status->AddControl(control, id)) {
        m_status->RemoveIndicator(id);
        delete control;
    }
}

QWidget* CMainFrame::paneControl(int id) const {
    // Any queued mode change is applied first, so the control returned belongs to the panes the
    // current mode wants; the const_cast is there because applying the change alters the bar.
    const_cast<CMainFrame*>(this)->applyStatusMode();
    const int i = m_status->CommandToIndex(id);
    return i < 0 ? nullptr : m_status->GetPaneControl(i);
}

::CMainStatusBar* CMainFrame::StatusBar() const {
    // As in paneControl, a pending mode change is applied before the bar is handed out.
    const_cast<CMainFrame*>(this)->applyStatusMode();
    return m_status;
}

QList<int> CMainFrame::StatusPaneIds() const {
    // Applies a pending mode change first, so the ids match what the mode wants.
    const_cast<CMainFrame*>(this)->applyStatusMode();
    return shownPaneIds();
}

// Reads the bar as it stands, without applying a pending change; SetStatusMode and applyStatusMode
// compare against this.
QList<int> CMainFrame::shownPaneIds() const {
    QList<int> ids;
    for (int i = 0; i < m_status->GetCount(); ++i) ids << m_status->GetItemID(i);
    return ids;
}

namespace {
// The panes of a status mode, in order.
QList<int> StatusModePanes(int mode, bool checking) {
    using F = shell::CMainFrame;
    // Loading with checks running gives logo, message, progress, animation, icon; idle without
    // checks gives logo, message, icon. The full rebuild in SetStatusMode builds the same orders.
    QList<int> ids{F::PaneLogo, F::PaneMessage};
    if (mode == F::ModeText) ids << F::PaneText;
    else if (mode == F::ModeLoading) ids << F::PaneProgress;
    if (checking) ids << F::PaneAnimation;
    ids << F::PaneIcon;
    return ids;
}

int StatusMessageStyle(int mode) {
    using S = CMainStatusBar;
    // Both styles stretch the message pane; only the text mode draws a border around it.
    return mode == shell::CMainFrame::ModeText ? int(S::SBPS_STRETCH) : S::SBPS_STRETCH | S::SBPS_NOBORDERS;
}

// Where two pane lists differ: -1 nowhere, -2 in more than one place or in their length.
int StatusPanesDifferAt(const QList<int>& want, const QList<int>& have) {
    // Want {logo, message, progress, icon} against have {logo, message, text, icon} gives 2; idle
    // {logo, message, icon} against that text bar gives -2 because the lengths differ.
    if (have.size() != want.size()) return -2;
    int at = -1;
    for (int i = 0; i < have.size(); ++i) {
        if (have[i] == want[i]) continue;
        if (at != -1) return -2;
        at = i;
    }
    return at;
}
} // namespace

void CMainFrame::SetStatusMode(int mode, bool checking) {
    using S = CMainStatusBar;
    // Any other mode skips the deferred path and goes to the full rebuild, whose switch adds no
    // mode pane for it.
    if (mode == ModeIdle || mode == ModeText || mode == ModeLoading) {
        // A folder's list goes from the text mode to the progress mode and
        // back, most often inside one turn of events: the mode wanted is kept
        // and the panes follow it once, when events next come in or when
        // something needs them. A list done at once then changes no pane.
        const int differsAt = StatusPanesDifferAt(StatusModePanes(mode, checking), shownPaneIds());
        // Only a difference in one place or none is deferred; -2 rebuilds the whole bar at once
        // below.
        if (differsAt != -2) {
            const bool enteringLoad = mode == ModeLoading && m_statusMode != ModeLoading;
            // -1 marks that nothing has been shown yet in this load, so SetProgressPos treats its
            // first report as due.
            if (enteringLoad) m_lastProgressShown = -1;
            m_statusMode = mode;
            m_checking = checking;
            // On any difference the change is queued once, and further calls in the same turn only
            // update m_statusMode and m_checking. Text, then loading, then text in one turn: the
            // second call finds nothing to change and clears m_statusPending, so the queued call
            // does nothing.
            if (differsAt >= 0 || m_status->GetPaneStyle(m_status->CommandToIndex(PaneMessage)) != StatusMessageStyle(mode)) {
                m_statusPending = true;
                if (!m_statusApplyPosted) {
                    // Only one call is queued at a time; it clears the posted flag before
                    // applying, so a later change can post again.
                    m_statusApplyPosted = true;
                    QMetaObject::invokeMethod(this, [this] {
                        m_statusApplyPosted = false;
                        applyStatusMode();
                    }, Qt::QueuedConnection);
                }
                return;
            }
            // The panes already stand as wanted (the mode came back before they changed).
            m_statusPending = false;
            if (enteringLoad) {
                // The progress pane shown starts again, as a fresh one does.
                if (auto* p = qobject_cast<CTextProgressCtrl*>(paneControl(PaneProgress))) {
                    p->SetPos(0);
                    p->SetWindowText(QString());
                }
            }
            // The animation pane is left untouched on this path, so only its play state is set
            // again.
            PlayCheckAnimation(!(m_hooks.isCheckSuspended && m_hooks.isCheckSuspended()));
            return;
        }
    }
    // The whole bar is made anew: a change still waiting is dropped with it.
    m_statusPending = false;
    m_status->setUpdatesEnabled(false);
    // Rebuilding the text mode (checks starting or ending) keeps the text pane's text.
    const int textAt = m_status->CommandToIndex(PaneText);
    // The text pane's text survives only a rebuild from text mode to text mode, as when checks
    // start or end while a folder's text is shown.
    const QString keptText = mode == ModeText && m_statusMode == ModeText && textAt >= 0
                                 ? m_status->GetPaneText(textAt) : QString();
    // Entering loading resets the shown progress here as well, as the deferred path does.
    if (mode == ModeLoading && m_statusMode != ModeLoading) m_lastProgressShown = -1;
    m_statusMode = mode;
    m_checking = checking;
    // Every pane except the message pane is removed, so the inserts below start from the message
    // pane alone.
    for (int id : {PaneLogo, PaneAnimation, PaneIcon, PaneProgress, PaneText}) m_status->RemoveIndicator(id);

    // Looked up on each use, because the inserts around it shift the message pane's index.
    const auto message = [this] { return m_status->CommandToIndex(PaneMessage); };
    switch (mode) {
    case ModeIdle:
        insertPane(1, PaneIcon);
        insertPane(0, PaneLogo);
        if (checking) insertPane(2, PaneAnimation);
        m_status->SetPaneStyle(message(), S::SBPS_STRETCH | S::SBPS_NOBORDERS);
        break;
    case ModeText:
        insertPane(1, PaneText);
        m_status->SetPaneStyle(message(), S::SBPS_STRETCH);
        insertPane(2, PaneIcon);
        insertPane(0, PaneLogo);
        if (checking) insertPane(3, PaneAnimation);
        if (!keptText.isEmpty()) m_status->SetPaneText(m_status->CommandToIndex(PaneText), keptText);
        break;
    case ModeLoading:
        insertPane(1, PaneProgress);
        insertPane(2, PaneIcon);
        insertPane(0, PaneLogo);
        m_status->SetPaneStyle(message(), S::SBPS_STRETCH | S::SBPS_NOBORDERS);
        if (checking) insertPane(3, PaneAnimation);
        break;
    default:
        break;
    }
    // The animation pane is made anew: it plays while checks run, unless they are suspended.
    PlayCheckAnimation(!(m_hooks.isCheckSuspended && m_hooks.isCheckSuspended()));
    m_status->setUpdatesEnabled(true);
}

void CMainFrame::applyStatusMode() {
    // Runs from the queued call or from any accessor that needs the panes; the first to run clears
    // the flag and later calls return at once.
    if (!m_statusPending) return;
    m_statusPending = false;
    const QList<int> want = StatusModePanes(m_statusMode, m_checking);
    const QList<int> have = shownPaneIds();
    const int differsAt = StatusPanesDifferAt(want, have);
    // Only the pane that differs is made anew; the others stay as they are.
    if (differsAt >= 0) {
        // The differing pane is removed by its id and the wanted one is made at the same index:
        // with text, icon shown and progress wanted, the text pane goes and a progress pane is
        // made at 2.
        m_status->RemoveIndicator(have[differsAt]);
        insertPane(differsAt, want[differsAt]);
    }
    const int message = m_status->CommandToIndex(PaneMessage);
    if (m_status->GetPaneStyle(message) != StatusMessageStyle(m_statusMode))
        m_status->SetPaneStyle(message, StatusMessageStyle(m_statusMode));
    // What the load reported while the pane was not there yet.
    if (m_statusMode == ModeLoading && m_lastProgressShown >= 0) {
        if (auto* p = qobject_cast<CTextProgressCtrl*>(paneControl(PaneProgress))) {
            p->SetPos(m_lastProgressShown);
            p->SetWindowText(m_progressShownText);
        }
    }
    // A pane that could not be made is left out, as a full rebuild leaves it.
    PlayCheckAnimation(!(m_hooks.isCheckSuspended && m_hooks.isCheckSuspended()));
}

void CMainFrame::SetProgressPos(int percent) {
    // Reports are dropped unless loading is the mode wanted, even while that mode is still only
    // queued.
    if (m_statusMode != ModeLoading) return;
    percent = qBound(0, percent, 100);
    // Loads report every row. Each pump lets the list lay itself out again,
    // so a pump per row costs the square of the rows: the bar is drawn and
    // waiting input handled at most about 30 times a second.
    if (!m_progressClock.isValid()) m_progressClock.start();
    // The clock starts at the first report and keeps running; only the differences between its
    // readings are used.
    const qint64 now = m_progressClock.elapsed();
    // A report is due when it is the first of the load or when kProgressEveryMs has passed since
    // the last pump. A first 100 after earlier reports is shown even when not due, so the bar ends
    // full.
    const bool due = m_lastProgressShown < 0 || now - m_lastProgressPump >= TimeBudget::kProgressEveryMs;
    if (!due && !(percent == 100 && m_lastProgressShown != 100)) return;
    // The very first report of the load is already 100, as when a small folder is listed in one
    // step.
    const bool inOneGo = percent == 100 && m_lastProgressShown < 0;
    m_lastProgressPump = now;
    m_lastProgressShown = percent;
    // The text is the prefix, the percentage and a percent sign: a prefix "Reading " and 42 give
    // "Reading 42%".
    m_progressShownText = QStringLiteral("%1%2%").arg(m_progressPrefix).arg(percent);
    // Work done at its first report (a small folder's list) has nothing to
    // show on the way: the window draws its end once, when events next come
    // in, and a progress pane not made yet shows it when it is.
    if (inOneGo && m_statusPending) return;
    auto* p = qobject_cast<CTextProgressCtrl*>(paneControl(PaneProgress));
    if (!p) return;
    p->SetPos(percent);
    p->SetWindowText(m_progressShownText);
    if (inOneGo) {
        // update only schedules a paint, so a load done in one step is drawn once, with no events
        // pumped.
        p->update();
        return;
    }
    p->repaint();
    // repaint draws now; processEvents then handles waiting input for at most kBesideTurnMs, so
    // the window stays responsive during a long load on this thread.
    QCoreApplication::processEvents(QEventLoop::AllEvents, TimeBudget::kBesideTurnMs);
}

// The panes are drawn when events next come in, several changes at once;
// work that keeps the window's thread busy lets the window draw first.
// The message pane is the second in every mode.
void CMainFrame::SetStatusText(const QString& text) { m_status->SetPaneText(1, text); }

void CMainFrame::SetStatusTexts(const QString& text1, const QString& text2) {
    // The second pane is the mode's own: the panes first stand as the mode wants.
    applyStatusMode();
    // Text goes by pane index: 1 is the message pane and 2 the mode's text or progress pane once
    // the mode is applied.
    m_status->SetPaneText(1, text1);
    m_status->SetPaneText(2, text2);
}

void CMainFrame::PlayCheckAnimation(bool play) {
    // Does nothing while no checks run, and skips a missing animation pane.
    if (!m_checking) return;
    if (auto* a = qobject_cast<CCheckAnimation*>(paneControl(PaneAnimation))) a->Play(play);
}

bool CMainFrame::IsCheckAnimationPlaying() const {
    auto* a = qobject_cast<CCheckAnimation*>(paneControl(PaneAnimation));
    return a && a->IsPlaying();
}

void CMainFrame::SyncCheckState() {
    const bool running = m_hooks.isChecking && m_hooks.isChecking();
    // Rebuilds in the current mode with the running flag flipped, which adds or drops the
    // animation pane; here !m_checking equals running.
    if (running != m_checking) SetStatusMode(m_statusMode, !m_checking);
    PlayCheckAnimation(!(m_hooks.isCheckSuspended && m_hooks.isCheckSuspended()));
}

void CMainFrame::OnSetMessageString(const QString& text) {
    // The running checks keep their pane.
    if (m_statusMode != ModeIdle) SetStatusMode(ModeIdle, m_checking);
    // The prompt covers the message pane's own text while it lasts.
    if (text.isEmpty()) m_status->clearMessage();
    else m_status->showMessage(text);
}

// ---- tray -------------------------------------------------------------------

bool CMainFrame::trayAvailable() const {
    // A hook, when set, replaces the query for a system tray.
    return m_hooks.trayAvailable ? m_hooks.trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

bool CMainFrame::HasTray() const { return trayAvailable(); }

bool CMainFrame::IsTrayAnimating() const { return m_trayTimer->isActive(); }

void CMainFrame::StartTrayAnimation() {
    // Restarts from the first frame; trayStep then changes the tray icon and tip every 500 ms.
    m_trayStep = 0;
    m_trayTimer->start(500);
}

void CMainFrame::StopTrayAnimation() {
    m_trayTimer->stop();
    // Puts back the still icon and the normal tip.
    m_trayIconId = 128;
    m_trayTip = QString::fromLatin1(kTrayTip);
    m_tray->setIcon(makeAppIcon(128));
    m_tray->setToolTip(m_trayTip);
}

void CMainFrame::trayStep() {
    static const int icons[] = {131, 140, 141, 142};
    // m_trayStep cycles 0 to 3, each value picking one of four icon ids, and the tip carries the
    // frame number 1 to 4.
    const int i = m_trayStep % 4;
    m_trayIconId = icons[i];
    m_trayTip = QStringLiteral("GUI Powered by Xtreme Toolit! - %1").arg(i + 1);
    m_tray->setIcon(makeAppIcon(m_trayIconId));
    m_tray->setToolTip(m_trayTip);
    m_trayStep = (m_trayStep + 1) % 4;
}

// A minimised window counts as hidden too; this decides the tray menu's first entry and the
// mainHidden condition.
bool CMainFrame::IsMainHidden() const { return !isVisible() || isMinimized(); }

QMenu* CMainFrame::BuildTrayMenu() {
    auto* menu = new CTrayMenu(makeAppIcon(128), this);
    menu->setObjectName(QStringLiteral("trayMenu"));
    // The tray's own texts over the table's commands and their states as
    // the pass finds them while the menu is built (the hidden window among them).
    m_commands->UpdatePass();
    // Each tray item copies its command's state once, when the menu is built, and runs the command
    // through the table when chosen; it does not follow later state changes.
    auto item = [this, menu](int id, const QString& text) {
        QAction* src = m_commands->Action(id);
        auto* a = menu->addAction(text);
        a->setData(id);
        a->setEnabled(src->isEnabled());
        a->setCheckable(src->isCheckable());
        a->setChecked(src->isChecked());
        a->setStatusTip(src->statusTip());
        connect(a, &QAction::triggered, this, [this, id] { m_commands->Execute(id); });
        return a;
    };
    const bool hidden = IsMainHidden();
    QAction* main = nullptr;
    if (hidden) {
        main = item(ID_SHOW_MAIN_WINDOW, QStringLiteral("&Main window..."));
        menu->addSeparator();
    }
    item(ID_MONITOR_CLIPBOARD, QStringLiteral("&Monitor Clipboard..."));
    item(ID_ADD_FROM_BROWSER, QStringLiteral("&Add from Browser"));
    menu->addSeparator();
    item(ID_CHECK_FILE, QStringLiteral("&Check All"));
    item(ID_SUSPEND_CHECK, QStringLiteral("&Stop Check"));
    menu->addSeparator();
    item(ID_FILE_PROPERTY, QStringLiteral("File Propert&y..."));
    menu->addSeparator();
    item(ID_OPTIONS, QStringLiteral("O&ptions..."));
    menu->addSeparator();
    item(ID_APP_ABOUT, QStringLiteral("&About Tavlex..."));
    menu->addSeparator();
    QAction* exit = item(ID_APP_EXIT, QStringLiteral("E&xit"));
    // The default entry is Main window while the window is hidden, Exit otherwise.
    menu->setDefaultAction(hidden ? main : exit);
    return menu;
}

void CMainFrame::ShowTrayMenu(const QPoint& pos) {
    QMenu* menu = BuildTrayMenu();
    if (!menu) return;
    // The menu deletes itself once closed, so each context click builds a fresh one.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(pos);
}

void CMainFrame::OnShowMainWindow() {
    // Only the minimised bit is cleared, so a maximised window comes back maximised; the tray
    // animation runs again while the window is shown.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    StartTrayAnimation();
}

void CMainFrame::HideToTray() {
    if (trayAvailable()) {
        m_tray->show();
        hide();
    } else {
        // Hiding without a tray would leave nothing to bring the window back.
        showMinimized();
    }
    // The animation stops while the window is away; OnShowMainWindow starts it again.
    StopTrayAnimation();
}

void CMainFrame::changeEvent(QEvent* e) {
    CKVNeoFrmWnd::changeEvent(e);
    // Minimised from outside (the task bar, a key of the window manager): to the tray as well.
    if (e->type() == QEvent::WindowStateChange && isMinimized() && trayAvailable())
        QTimer::singleShot(0, this, [this] {
            if (isMinimized()) {
                setWindowState(windowState() & ~Qt::WindowMinimized);
                HideToTray();
            }
        });
}

void CMainFrame::OnSysCommand(int sc) {
    // Minimise goes to HideToTray, which falls back to a plain minimise when no tray exists.
    if (sc == SC_MINIMIZE) HideToTray();
    else CKVNeoFrmWnd::OnSysCommand(sc);
}

// ---- closing ----------------------------------------------------------------

bool CMainFrame::isExiting() const { return m_hooks.isExiting ? m_hooks.isExiting() : m_ownExiting; }

void CMainFrame::setExiting(bool on) {
    // With a hook set, the exiting flag is kept by the hook; otherwise it is kept in m_ownExiting,
    // the same place isExiting reads.
    if (m_hooks.setExiting) m_hooks.setExiting(on);
    else m_ownExiting = on;
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    const int closeWnd = store().GetProfileInt(QString::fromLatin1(kSystemOption), QStringLiteral("CloseWnd"), 0);
    // A non-zero CloseWnd makes the close box hide to the tray; only an exit with the flag set
    // gets past this to the question.
    if (closeWnd != 0 && !isExiting()) {
        e->ignore();
        HideToTray();
        return;
    }
    const int answer = platform::TxMessageBox(QStringLiteral("Do you really want to exit?"), QStringLiteral("Tavlex"),
                                              platform::MB_ICONQUESTION | platform::MB_YESNO, this);
    if (answer != platform::IDYES) {
        // Answering no clears the flag, so with CloseWnd set the next close-box press hides to the
        // tray again.
        setExiting(false);
        e->ignore();
        return;
    }
    // Files are closed and the window state saved before the scheduler stops and m_destroyed
    // blocks further refreshes.
    if (m_hooks.closeAllFiles) m_hooks.closeAllFiles();
    SaveWindowState();
    if (m_hooks.stopCheckScheduler) m_hooks.stopCheckScheduler();
    m_destroyed = true;
    m_trayTimer->stop();
    m_tray->hide();
    PlayCloseEffect();
    e->accept();
    // Emitted after the close is accepted; since quitting on the last window closed is off, the
    // program ends only through this signal's receivers.
    emit exitConfirmed();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_captionSlot && e->type() == QEvent::Resize) {
        // The label takes the slot's size on each resize, so its text never changes the layout;
        // returning false lets the slot handle the resize as usual.
        m_captionLabel->setFixedSize(static_cast<QResizeEvent*>(e)->size());
        return false;
    }
    if (watched == InnerWindow() && e->type() == QEvent::StatusTip) {
        // Prompts go to the message pane; the status bar never swaps its panes for them.
        OnSetMessageString(static_cast<QStatusTipEvent*>(e)->tip());
        // Returning true stops the inner window's own handling of the status tip.
        return true;
    }
    return CKVNeoFrmWnd::eventFilter(watched, e);
}

// ---- window state -----------------------------------------------------------

QByteArray CMainFrame::EncodePlacement(const QRect& normal, bool maximised) {
    // length, flags, show command, minimised and maximised positions, normal rectangle.
    QByteArray data;
    // Eleven little-endian int32 values, 44 bytes. The normal rectangle is stored with exclusive
    // right and bottom edges: a 100×50 window at (10,20) stores 10, 20, 110, 70.
    QDataStream s(&data, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << qint32(kPlacementSize) << qint32(0) << qint32(maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL) << qint32(-1)
      << qint32(-1) << qint32(-1) << qint32(-1) << qint32(normal.left()) << qint32(normal.top())
      << qint32(normal.right() + 1) << qint32(normal.bottom() + 1);
    return data;
}

bool CMainFrame::DecodePlacement(const QByteArray& data, QRect& normal, bool& maximised) {
    // Anything but exactly 44 bytes, a different first value or a short read is rejected, and the
    // outputs are left untouched.
    if (data.size() != kPlacementSize) return false;
    QDataStream s(data);
    s.setByteOrder(QDataStream::LittleEndian);
    qint32 v[11];
    for (qint32& x : v) s >> x;
    if (v[0] != kPlacementSize || s.status() != QDataStream::Ok) return false;
    // A crafted value must not overflow the rectangle's arithmetic: every
    // edge and both sizes stay within what a widget can have.
    for (int i = 7; i < 11; ++i)
        if (v[i] < -QWIDGETSIZE_MAX || v[i] > QWIDGETSIZE_MAX) return false;
    // Sizes are taken in 64 bits from the exclusive edges: 10, 20, 110, 70 gives back 100×50 at
    // (10,20); a zero or negative size is rejected.
    const qint64 width = qint64(v[9]) - v[7], height = qint64(v[10]) - v[8];
    if (width < 1 || height < 1 || width > QWIDGETSIZE_MAX || height > QWIDGETSIZE_MAX) return false;
    normal = QRect(v[7], v[8], int(width), int(height));
    // Any other show command, hidden among them, restores as normal.
    maximised = v[2] == SW_SHOWMAXIMIZED;
    return true;
}

void CMainFrame::SaveWindowState() {
    // normalGeometry holds the restored rectangle only while the window is maximised or minimised;
    // otherwise the current geometry is the normal one.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    // A window that sits in the tray comes back normal.
    store().WriteProfileBinary(QString::fromLatin1(kSettings), QString::fromLatin1(kWindowPos),
                               EncodePlacement(normal.isValid() ? normal : geometry(), isMaximized() && isVisible()));
    // saveState holds the inner window's tool bar and dock layout; RestoreWindowState reads the
    // same keys back.
    store().WriteProfileBinary(QString::fromLatin1(kBarState), QStringLiteral("Layout"), InnerWindow()->saveState());
    store().WriteProfileInt(QString::fromLatin1(kBarState), QStringLiteral("StatusBar"), m_status->isHidden() ? 0 : 1);
}

void CMainFrame::RestoreWindowState(int) {
    QByteArray layout;
    // A missing layout leaves the one built in the constructor.
    if (store().GetProfileBinary(QString::fromLatin1(kBarState), QStringLiteral("Layout"), layout))
        InnerWindow()->restoreState(layout);
    // The status bar is shown unless the stored value is 0; with nothing stored, the default 1
    // shows it.
    m_status->setVisible(store().GetProfileInt(QString::fromLatin1(kBarState), QStringLiteral("StatusBar"), 1) != 0);

    int showCmd = SW_SHOWNORMAL;
    QByteArray placement;
    QRect normal;
    bool maximised = false;
    if (store().GetProfileBinary(QString::fromLatin1(kSettings), QString::fromLatin1(kWindowPos), placement) &&
        DecodePlacement(placement, normal, maximised)) {
        // A place on no screen (a monitor since removed) moves onto the primary screen.
        bool onScreen = false;
        // The rectangle is kept if it overlaps any screen's available area at all; otherwise only
        // its top-left moves, and its size stays.
        for (const QScreen* sc : QGuiApplication::screens()) onScreen = onScreen || sc->availableGeometry().intersects(normal);
        if (!onScreen)
            if (const QScreen* primary = QGuiApplication::primaryScreen())
                normal.moveTopLeft(primary->availableGeometry().topLeft());
        setGeometry(normal);
        if (maximised) showCmd = SW_SHOWMAXIMIZED;
    }
    // MiniRun starts the window in the tray, or minimised when there is no tray; in the latter
    // case the early return also skips a maximised show.
    if (store().GetProfileInt(QString::fromLatin1(kSystemOption), QStringLiteral("MiniRun"), 0) != 0) {
        if (trayAvailable()) {
            HideToTray();
            // SW_HIDE matches neither show call below, so the window stays hidden in the tray.
            showCmd = SW_HIDE;
        } else {
            showMinimized();
            StopTrayAnimation();
            return;
        }
    }
    if (showCmd == SW_SHOWMAXIMIZED) showMaximized();
    else if (showCmd == SW_SHOWNORMAL) show();
}

namespace {
QStringList DroppedFiles(const QMimeData* data) {
    QStringList files;
    // Only local files count; a drop of web links alone yields an empty list and goes to the base
    // class.
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}
} // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* e) {
    // Accepted only when at least one local file is among the dropped URLs.
    if (!DroppedFiles(e->mimeData()).isEmpty()) e->acceptProposedAction();
    else CKVNeoFrmWnd::dragEnterEvent(e);
}

void CMainFrame::dropEvent(QDropEvent* e) {
    const QStringList files = DroppedFiles(e->mimeData());
    CTavlexApp* app = CTavlexApp::Instance();
    if (files.isEmpty() || !app) {
        CKVNeoFrmWnd::dropEvent(e);
        return;
    }
    e->acceptProposedAction();
    activateWindow();
    // The files open one by one in drop order, and the recent-file menu is redone once after all
    // of them.
    for (const QString& file : files) app->OpenDocumentFile(file);
    UpdateRecentFileMenu();
}

void CMainFrame::LoadViewStyles() {
    // The folder tree and the bookmark list take the saved style the way the dialog applies it.
    auto* dbTree = qobject_cast<CKVDBTreeView*>(Pane(SlotFolderTree));
    auto* kvList = qobject_cast<CKVListView*>(Pane(SlotList));
    // The dialog's loader takes whichever of the two views exists, with null for the other; the
    // fallback below is skipped only when both exist.
    if (dbTree || kvList) CViewStyleDlg::LoadViewStyles(dbTree, kvList);
    if (dbTree && kvList) return;

    // Other panes in those places get the colours and the header font.
    const QString sec = QString::fromLatin1(kViewStyle);
    const QPalette base = QApplication::palette();
    // Defaults come from the application palette, turned into the stored integer form so that a
    // missing key reads as the palette colour.
    const int windowText = toColorRef(base.color(QPalette::Text));
    const int window = toColorRef(base.color(QPalette::Base));
    auto colour = [](QWidget* w, const QColor& text, const QColor& back) {
        if (!w) return;
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, back);
        pal.setColor(QPalette::Text, text);
        // Item views take only Base and Text; other widgets, such as the placeholder labels, also
        // paint with Window and WindowText and get those too.
        if (!qobject_cast<QAbstractItemView*>(w)) {
            pal.setColor(QPalette::Window, back);
            pal.setColor(QPalette::WindowText, text);
        }
        w->setPalette(pal);
    };
    if (!dbTree) {
        QWidget* tree = Pane(SlotFolderTree);
        colour(tree, fromColorRef(store().GetProfileInt(sec, QStringLiteral("clrTWText"), windowText)),
               fromColorRef(store().GetProfileInt(sec, QStringLiteral("clrTWBack"), window)));
        const bool treeTrack = store().GetProfileInt(sec, QStringLiteral("TWMouseTrack"), 0) != 0;
        if (auto* v = qobject_cast<QAbstractItemView*>(tree)) {
            v->setMouseTracking(treeTrack);
            v->setAttribute(Qt::WA_Hover, treeTrack);
        }
    }
    if (kvList) return;
    QWidget* list = Pane(SlotList);
    colour(list, fromColorRef(store().GetProfileInt(sec, QStringLiteral("clrUWText"), windowText)),
           fromColorRef(store().GetProfileInt(sec, QStringLiteral("clrUWBack"), window)));
    QHeaderView* header = nullptr;
    if (auto* tv = qobject_cast<QTreeView*>(list)) header = tv->header();
    else if (auto* tb = qobject_cast<QTableView*>(list)) header = tb->horizontalHeader();
    if (header) {
        QFont f = header->font();
        f.setBold(store().GetProfileInt(sec, QStringLiteral("UWBoldText"), 0) != 0);
        header->setFont(f);
    }
}

void CMainFrame::UpdateRecentFileMenu() {
    const CRecentFileList* list = recentFiles();
    // Capped at kRecentFileIds because only that many actions exist.
    const int count = list ? qMin(list->GetCount(), kRecentFileIds) : 0;
    for (int i = 0; i < kRecentFileIds; ++i) {
        QAction* a = m_commands->Action(ID_FILE_MRU_FIRST + i);
        if (i < count) {
            // "&1 path" ... "1&0 path", then plain numbers; an ampersand of the path stays a character.
            const QString n = i < 9 ? QStringLiteral("&%1").arg(i + 1) : i == 9 ? QStringLiteral("1&0") : QString::number(i + 1);
            QString path = QDir::toNativeSeparators((*list)[i]);
            // Doubling keeps an & in the path from being read as a mnemonic.
            path.replace(QLatin1Char('&'), QStringLiteral("&&"));
            a->setText(n + QLatin1Char(' ') + path);
            a->setVisible(true);
        } else {
            // An empty list shows the one grey placeholder item.
            a->setText(QString::fromUtf8(CommandTable::Def(ID_FILE_MRU_FIRST + i)->text));
            a->setVisible(i == 0 && count == 0);
        }
    }
    // Enable states are refreshed because the number of files decides which slots can run.
    m_commands->RequestUpdate();
}

// ---- accessors --------------------------------------------------------------

CMainFrame* GetMainFrame() { return qobject_cast<CMainFrame*>(uikit::GetMainWnd()); }

QWidget* GetFolderTreeView() {
    CMainFrame* f = GetMainFrame();
    // These accessors return null before a main window is set or when the main window is not a
    // CMainFrame.
    return f ? f->Pane(CMainFrame::SlotFolderTree) : nullptr;
}

QWidget* GetTavlexView() {
    CMainFrame* f = GetMainFrame();
    return f ? f->Pane(CMainFrame::SlotList) : nullptr;
}

QWidget* GetHtmlPreView() {
    CMainFrame* f = GetMainFrame();
    return f ? f->Pane(CMainFrame::SlotPreview) : nullptr;
}

} // namespace shell
