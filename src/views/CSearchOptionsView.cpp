/*
 * Builds the Workspace search form inside a scroll area and runs a search from it. The three
 * collapsible groups are kept as Group records found by control id. OnInitialUpdate gives them
 * their header texts, opens them and fills the field list and date choices. OnSearchNow turns the
 * form into SearchCriteria, drives a CUrlSearch through TreeSearchHost while a modal progress
 * dialog runs, then writes the hit count into the list's caption. A timer started on show checks
 * every 300 ms whether "Search Now" can be used.
 */
#include "views/CSearchOptionsView.h"

#include "uikit/ControlIds.h"
#include "util/DialogUtil.h"
#include "views/CSearchingDlg.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "views/CUrlSearch.h"
#include "platform/MessageSeam.h"
#include "platform/TimeBudgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using uikit::SetCtrlId;

namespace {

// The order matches the bool pointers in GetCriteria: the check of row i sets the i-th flag, so
// row 0 is the name and row 7 the imported keywords.
const char* const kFieldNames[8] = {"Name",          "URL",          "Note",          "Keywords",
                                    "Imported Name", "Imported URL", "Imported Note", "Imported Keywords"};

// The search as the window runs it: the folder tree's items, the list that
// takes the hits and the progress dialog. Events are let in at most every
// few milliseconds, so a large file is searched fast and the window still
// answers; the search stops when its file leaves the tree.
class TreeSearchHost : public CUrlSearch::IHost {
public:
    TreeSearchHost(CKVDBTreeView* tree, CTavlexView* list, CSearchingDlg* dlg, CUrlSearch* engine)
        : m_tree(tree), m_list(list), m_dlg(dlg), m_engine(engine) {
        // Path and file count are taken once at the start; sameFile compares against them later to
        // tell whether the searched file is still the current one.
        m_path = tree->GetCurFilePath();
        m_files = tree->GetFileCount();
        m_sincePump.start();
    }
    long GetItemFolderId(Item item) const override { return m_tree->GetItemFolderId(static_cast<HTREEITEM>(item)); }
    // Items are the engine's opaque handles; each is cast back to the tree's item type so its
    // children can be walked.
    int GetChildCount(Item item) const override { return static_cast<HTREEITEM>(item)->childCount(); }
    Item GetChild(Item item, int i) const override { return static_cast<HTREEITEM>(item)->child(i); }
    // The tree is held by a QPointer, so once that widget is destroyed it reads as null and no
    // connection is returned.
    CQDDBConnect* GetConnection() const override { return m_tree ? m_tree->GetConnection() : nullptr; }
    void OnTestRow(const QString& name) override { m_testing = name; }
    // The search reads what the list shows of each hit with it; a list
    // without columns (or none) lists nothing, and hits then come as ids alone.
    void OnHit(long) override {}
    QStringList HitColumns() const override { return m_list ? m_list->RowTextColumns() : QStringList(); }
    // Hits go into the list a batch at a time: one insertion each. The first one shows at once.
    void OnHitRow(long, const QStringList& texts) override {
        m_pendingRows.append(texts);
        // The first hit flushes at once because m_bListed is still false. After that, hits gather
        // until 2000 are pending and go in as one batch. If the first Flush lists nothing,
        // m_bListed stays false and each later hit is flushed on its own.
        if (m_pendingRows.size() >= kHitBatch || !m_bListed) Flush();
    }
    void Flush() {
        // Hits of a file that is no longer the current one are not listed.
        if (m_list && !m_pendingRows.isEmpty() && sameFile()) {
            m_bListed = true;
            m_list->AppendUrlRowTexts(m_pendingRows);
        }
        // Pending rows are dropped whether they were listed or not, so rows found in an earlier
        // file never reach a later one.
        m_pendingRows.clear();
    }
    bool ItemsStillThere() const override { return sameFile(); }
    void PumpMessage() override {
        // Calls closer together than kEventsEveryMs return at once, so flushing and event
        // processing happen at most once per interval however often the engine calls.
        if (m_sincePump.elapsed() < TimeBudget::kEventsEveryMs) return;
        Flush();
        if (m_dlg) m_dlg->SetItemText(m_testing);
        ::PumpMessage(m_dlg);
        m_sincePump.restart();
        // If the list was destroyed or another file became current while events ran, the engine is
        // told to stop.
        if (!m_list || !sameFile()) m_engine->SetStop(true);
    }

private:
    bool sameFile() const { return m_tree && m_tree->GetFileCount() == m_files && m_tree->GetCurFilePath() == m_path; }

    QPointer<CKVDBTreeView> m_tree;
    QPointer<CTavlexView> m_list;
    QPointer<CSearchingDlg> m_dlg;
    CUrlSearch* m_engine;
    QString m_path;
    int m_files;
    QString m_testing;
    QElapsedTimer m_sincePump;
    QVector<QStringList> m_pendingRows;
    bool m_bListed = false;
    static constexpr int kHitBatch = 2000;
};

} // namespace

// A group of the form that opens and closes under its header.
struct CSearchOptionsView::Group {
    int id;
    QToolButton* header;
    QWidget* body;
    QString openText, closedText;
};

CSearchOptionsView::CSearchOptionsView(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("searchOptions"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    m_form = new QWidget;
    m_form->setObjectName(QStringLiteral("searchForm"));
    auto* v = new QVBoxLayout(m_form);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(4);

    auto* titleRow = new QHBoxLayout;
    m_icon = new QLabel;
    SetCtrlId(m_icon, IDC_ICON);
    m_icon->setFixedSize(16, 16);
    m_title = new QLabel(QStringLiteral("Search fro URLs"));
    SetCtrlId(m_title, IDC_TITLE);
    titleRow->addWidget(m_icon);
    titleRow->addWidget(m_title, 1);
    v->addLayout(titleRow);

    auto label = [](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromLatin1(text));
        l->setBuddy(buddy);
        return l;
    };
    m_text = new QLineEdit;
    SetCtrlId(m_text, IDC_TEXT);
    v->addWidget(label("Containing all the &words:", m_text));
    v->addWidget(m_text);
    m_fields = new QListWidget;
    SetCtrlId(m_fields, IDC_FIELDS);
    m_fields->setFixedHeight(8 * 18 + 6);
    v->addWidget(label("include &fields:", m_fields));
    v->addWidget(m_fields);
    m_scopeFolder = new QRadioButton(QStringLiteral("selected f&older"));
    SetCtrlId(m_scopeFolder, IDC_SCOPE_FOLDER);
    m_scopeFile = new QRadioButton(QStringLiteral("&Entire file"));
    SetCtrlId(m_scopeFile, IDC_SCOPE_FILE);
    // One above the other: side by side they need more than the Workspace bar's width.
    v->addWidget(m_scopeFolder);
    v->addWidget(m_scopeFile);
    m_searchNow = new QPushButton(QStringLiteral("&Search Now"));
    SetCtrlId(m_searchNow, IDC_SEARCH_NOW);
    auto* searchRow = new QHBoxLayout;
    searchRow->addStretch(1);
    searchRow->addWidget(m_searchNow);
    v->addLayout(searchRow);
    connect(m_searchNow, &QPushButton::clicked, this, &CSearchOptionsView::OnSearchNow);

    auto makeGroup = [this, v](int index, int id, QLayout* content) {
        auto* header = new QToolButton;
        SetCtrlId(header, id);
        header->setAutoRaise(true);
        header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QFont f = header->font();
        f.setBold(true);
        header->setFont(f);
        auto* body = new QWidget;
        body->setLayout(content);
        content->setContentsMargins(12, 0, 0, 4);
        v->addWidget(header);
        v->addWidget(body);
        m_groups[index] = new Group{id, header, body, QString(), QString()};
        // Each header toggles its own group by id, taking the open state from the body's
        // visibility.
        connect(header, &QToolButton::clicked, this, [this, id] { ExpandGroup(id, !IsGroupOpen(id)); });
    };

    auto* dates = new QGridLayout;
    m_dateField = new QComboBox;
    SetCtrlId(m_dateField, IDC_DATE_FIELD);
    auto* between = new QLabel(QStringLiteral("between"));
    SetCtrlId(between, IDC_BETWEEN);
    m_dateFrom = new QDateEdit(QDate::currentDate());
    SetCtrlId(m_dateFrom, IDC_DATE_FROM);
    auto* andLabel = new QLabel(QStringLiteral("and"));
    SetCtrlId(andLabel, IDC_AND);
    m_dateTo = new QDateEdit(QDate::currentDate());
    SetCtrlId(m_dateTo, IDC_DATE_TO);
    for (QDateEdit* d : {m_dateFrom, m_dateTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    dates->addWidget(m_dateField, 0, 0, 1, 2);
    dates->addWidget(between, 1, 0);
    dates->addWidget(m_dateFrom, 1, 1);
    dates->addWidget(andLabel, 2, 0);
    dates->addWidget(m_dateTo, 2, 1);
    dates->setColumnStretch(1, 1);
    makeGroup(0, IDC_DATE_GROUP, dates);

    auto* status = new QVBoxLayout;
    m_valid = new QCheckBox(QStringLiteral("&Valid"));
    SetCtrlId(m_valid, IDC_VALID);
    m_duplicated = new QCheckBox(QStringLiteral("&Duplicate"));
    SetCtrlId(m_duplicated, IDC_DUPLICATED);
    m_updated = new QCheckBox(QStringLiteral("&Update"));
    SetCtrlId(m_updated, IDC_UPDATED);
    for (QCheckBox* c : {m_valid, m_duplicated, m_updated}) status->addWidget(c);
    makeGroup(1, IDC_STATUS_GROUP, status);

    auto* advance = new QVBoxLayout;
    m_subfolders = new QCheckBox(QStringLiteral("&Include subdirectory"));
    SetCtrlId(m_subfolders, IDC_SUBFOLDERS);
    m_caseSensitive = new QCheckBox(QStringLiteral("&Case sensitive"));
    SetCtrlId(m_caseSensitive, IDC_CASE);
    advance->addWidget(m_subfolders);
    advance->addWidget(m_caseSensitive);
    makeGroup(2, IDC_ADVANCE_GROUP, advance);
    v->addStretch(1);
    setWidget(m_form);
    // The filter below lets a wheel change one of these three only after it has been clicked or
    // tabbed into.
    for (QWidget* w : std::initializer_list<QWidget*>{m_dateField, m_dateFrom, m_dateTo}) {
        w->setFocusPolicy(Qt::StrongFocus);   // a wheel gives no focus
        w->installEventFilter(this);
    }

    m_updateTimer = new QTimer(this);
    m_updateTimer->setInterval(300);
    connect(m_updateTimer, &QTimer::timeout, this, &CSearchOptionsView::OnUpdateSearchNow);
    // Icon, title font, group texts, field rows and defaults are set here, once every control
    // exists.
    OnInitialUpdate();
}

bool CSearchOptionsView::eventFilter(QObject* watched, QEvent* e) {
    const bool dateControl = watched == m_dateField || watched == m_dateFrom || watched == m_dateTo;
    if (e->type() == QEvent::Wheel && dateControl && !static_cast<QWidget*>(watched)->hasFocus()) {
        auto* wheel = static_cast<QWheelEvent*>(e);
        // The larger of the wheel's two deltas picks the bar, e.g. a delta of (0, 120) scrolls the
        // vertical one.
        QScrollBar* bar = qAbs(wheel->angleDelta().x()) > qAbs(wheel->angleDelta().y()) ? horizontalScrollBar()
                                                                                         : verticalScrollBar();
        QCoreApplication::sendEvent(bar, e);
        // Returning true keeps the event from the control, so its value is not changed.
        return true;
    }
    return QScrollArea::eventFilter(watched, e);
}

CSearchOptionsView::~CSearchOptionsView() {
    // The three Group records come from makeGroup; their widgets belong to the form and go with
    // it.
    for (Group* g : m_groups) delete g;
}

void CSearchOptionsView::OnInitialUpdate() {
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
    QFont f = m_title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    m_title->setFont(f);

    const struct {
        int id;
        const char *open, *closed;
    } labels[] = {{IDC_DATE_GROUP, "Datetime filter <<", "Datetime filter >>"},
                  {IDC_STATUS_GROUP, "URL status <<", "URL status >>"},
                  {IDC_ADVANCE_GROUP, "Advance <<", "Advance >>"}};
    for (const auto& l : labels) {
        Group* g = group(l.id);
        g->openText = QString::fromLatin1(l.open);
        g->closedText = QString::fromLatin1(l.closed);
        // All three groups start open, with headers showing the "<<" texts.
        ExpandGroup(l.id, true);
    }
    m_fields->clear();
    for (const char* name : kFieldNames) {
        auto* item = new QListWidgetItem(QString::fromLatin1(name), m_fields);
        // Each field row gets a check box, all unchecked, so GetCriteria sets all eight field
        // flags false until rows are checked.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_dateField->clear();
    // Index 0 is an empty entry, and index -1 shows no choice at all; GetCriteria passes the index
    // on as nDateField unchanged.
    m_dateField->addItems({QString(), QStringLiteral("Last access time"), QStringLiteral("Last verify time"),
                           QStringLiteral("Last update time")});
    m_dateField->setCurrentIndex(-1);
    QPalette pal = m_searchNow->palette();
    pal.setColor(QPalette::Button, QColor(207, 207, 207));
    m_searchNow->setPalette(pal);
    SetDefaults();
}

// Only these four are set; the other switches, field checks and dates keep whatever they have.
void CSearchOptionsView::SetDefaults() {
    m_scopeFolder->setChecked(true);
    m_valid->setChecked(true);
    m_updated->setChecked(true);
    m_subfolders->setChecked(true);
}

CSearchOptionsView::Group* CSearchOptionsView::group(int id) const {
    for (Group* g : m_groups)
        if (g && g->id == id) return g;
    return nullptr;
}

void CSearchOptionsView::ExpandGroup(int groupId, bool open) {
    Group* g = group(groupId);
    if (!g) return;
    g->body->setVisible(open);
    g->header->setText(open ? g->openText : g->closedText);
}

bool CSearchOptionsView::IsGroupOpen(int groupId) const {
    const Group* g = group(groupId);
    // isHidden is used rather than isVisible, so a group counts as open even while the whole view
    // is not shown.
    return g && !g->body->isHidden();
}

SearchCriteria CSearchOptionsView::GetCriteria() const {
    SearchCriteria c;
    c.strText = m_text->text();
    bool* in[8] = {&c.bInName,    &c.bInAddress,    &c.bInNotes,    &c.bInKeywords,
                   &c.bInImpName, &c.bInImpAddress, &c.bInImpNotes, &c.bInImpKeywords};
    // The count test keeps a shorter list from being read past its end; flags with no row keep the
    // values c was built with.
    for (int i = 0; i < 8 && i < m_fields->count(); ++i) *in[i] = m_fields->item(i)->checkState() == Qt::Checked;
    c.nScope = m_scopeFile->isChecked() ? SearchCriteria::ScopeFile : SearchCriteria::ScopeFolder;
    c.nDateField = m_dateField->currentIndex();
    // Both bounds carry the current time of day, not the start or end of their dates.
    c.timeFrom = QDateTime(m_dateFrom->date(), QTime::currentTime());
    c.timeTo = QDateTime(m_dateTo->date(), QTime::currentTime());
    c.bValid = m_valid->isChecked();
    c.bDuplicated = m_duplicated->isChecked();
    c.bUpdated = m_updated->isChecked();
    c.bIncludeSubfolders = m_subfolders->isChecked();
    c.bCaseSensitive = m_caseSensitive->isChecked();
    return c;
}

void CSearchOptionsView::OnSearchNow() {
    CTabClassView* tree = GetFolderTreeView();
    CTavlexView* list = GetTavlexView();
    // A folder load still to come would replace the hits.
    if (m_bSearching || !tree || !list || tree->IsListLoadPending()) return;
    HTREEITEM selected = tree->GetSelectedItem();
    // A selection that is neither a file nor a folder item gives no starting point.
    if (!tree->IsFileItem(selected) && !tree->IsFolderItem(selected)) return;
    const SearchCriteria criteria = GetCriteria();
    CUrlSearch engine;
    engine.SetCriteria(criteria);
    // In file scope the search starts at the selection's file item, so a folder selection still
    // searches the whole file; in folder scope it starts at the selection itself.
    HTREEITEM start = criteria.nScope == SearchCriteria::ScopeFile ? tree->GetFileItem(selected) : selected;
    engine.SetStart(start, tree->GetItemFolderId(start));

    m_bSearching = true;
    m_searchNow->setEnabled(false);
    CSearchingDlg dlg(window());
    // Host and engine live in this stack frame and the dialog runs modally inside it, so both
    // outlive every call the search makes.
    TreeSearchHost host(tree, list, &dlg, &engine);
    engine.SetHost(&host);
    dlg.SetEngine(&engine);
    // The list is not frozen: hits show as they are found. It lists no folder now.
    list->ClearFolder();
    dlg.DoModal();
    host.Flush();   // what was found before the end or a Cancel
    m_bSearching = false;
    // Re-checks the button now that m_bSearching is false instead of waiting for the timer.
    OnUpdateSearchNow();
    // The list is looked up again because it may have changed while the dialog ran; the count is
    // cast to long for the %ld in kResultCaption.
    if (CTavlexView* still = GetTavlexView())
        still->SetCaptionText(QString::asprintf(kResultCaption, long(still->GetItemCount())));
    if (engine.HasFailed())
        platform::TxMessageBox(QStringLiteral("The search did not finish: some bookmarks could not be read.\n"
                                              "The list shows only the bookmarks found before."),
                               QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING, this);
}

void CSearchOptionsView::OnUpdateSearchNow() {
    CTabClassView* tree = GetFolderTreeView();
    // The timer calls this every 300 ms, so the button follows selection and load changes without
    // signals from the tree.
    m_searchNow->setEnabled(!m_bSearching && tree && !tree->IsListLoadPending() &&
                            (tree->IsFileSelected() || tree->IsFolderSelected()));
}

void CSearchOptionsView::showEvent(QShowEvent* e) {
    QScrollArea::showEvent(e);
    OnUpdateSearchNow();
    // The timer starts at the first show and is not stopped when the view hides; starting a
    // running QTimer restarts it.
    m_updateTimer->start();
}
