// A text search over a whole generated bookmark file through the search
// engine, without a window, beside one plain SQLite select with the same
// conditions. The file has 2,000 folders and 50,000 bookmarks, their status
// flags as an import leaves them (valid, not duplicated, not updated); 50 of
// them, spread over the folders, hold the searched word in their name. The
// search looks in the name, address, notes and keywords, without case.
// Then the same search, and one that finds every bookmark, through the
// window's path: the Search pane of the main window (offscreen), its
// "Searching..." dialog and the list's fill, beside the plain select.
//
//   search [--folders N] [--bookmarks N] [--hits N] [--runs N]
#include "BookmarkGenerator.h"
#include "MainWindowStart.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "uikit/ControlIds.h"
#include "views/CSearchOptionsView.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "views/CUrlSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The file's folders as the folder tree holds them: children in the order the database returns them.
struct Node {
    long folderId = -1;
    std::vector<Node*> children;
};

class BenchHost : public CUrlSearch::IHost {
public:
    explicit BenchHost(CQDDBConnect* conn) : m_conn(conn) {}
    long GetItemFolderId(Item item) const override { return static_cast<Node*>(item)->folderId; }
    int GetChildCount(Item item) const override { return int(static_cast<Node*>(item)->children.size()); }
    Item GetChild(Item item, int i) const override { return static_cast<Node*>(item)->children[size_t(i)]; }
    CQDDBConnect* GetConnection() const override { return m_conn; }
    void OnHit(long urlId) override { hits.push_back(urlId); }
    std::vector<long> hits;

private:
    CQDDBConnect* m_conn;
};

// Builds the folder nodes under a file node; the nodes live in store.
Node* LoadFolders(CQDDBConnect& conn, std::vector<std::unique_ptr<Node>>& store) {
    store.push_back(std::make_unique<Node>());
    Node* file = store.back().get();
    CQDDBRecordset rs(&conn);
    if (!rs.Open(QStringLiteral("select type_id, parent_id from tx_type"))) return file;
    QHash<long, Node*> byId;
    std::vector<std::pair<long, Node*>> order;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        long id = 0, parent = 0;
        rs.GetFieldLongAt(0, id);
        rs.GetFieldLongAt(1, parent);
        store.push_back(std::make_unique<Node>());
        store.back()->folderId = id;
        byId.insert(id, store.back().get());
        order.emplace_back(parent, store.back().get());
    }
    for (const auto& [parent, node] : order) {
        Node* p = parent == 0 ? file : byId.value(parent, nullptr);
        if (p) p->children.push_back(node);
    }
    return file;
}

double PlainSelect(sqlite3* db, const QByteArray& sql, std::vector<long>& ids) {
    QElapsedTimer t;
    t.start();
    ids.clear();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return -1;
    while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(long(sqlite3_column_int64(st, 0)));
    sqlite3_finalize(st);
    return t.nsecsElapsed() / 1e9;
}

} // namespace

// One search through the pane: fills the form, presses "Search Now" and
// waits for the dialog to close; seconds. The list then holds the hits.
double PaneSearch(CSearchOptionsView* pane, const QString& text, const QList<int>& fields) {
    using uikit::FindCtrlAs;
    FindCtrlAs<QLineEdit>(pane, CSearchOptionsView::IDC_TEXT)->setText(text);
    auto* list = FindCtrlAs<QListWidget>(pane, CSearchOptionsView::IDC_FIELDS);
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(fields.contains(i) ? Qt::Checked : Qt::Unchecked);
    FindCtrlAs<QRadioButton>(pane, CSearchOptionsView::IDC_SCOPE_FILE)->setChecked(true);
    FindCtrlAs<QCheckBox>(pane, CSearchOptionsView::IDC_UPDATED)->setChecked(false);   // as an import leaves them
    QElapsedTimer t;
    t.start();
    pane->OnSearchNow();
    return t.nsecsElapsed() / 1e9;
}

int main(int argc, char** argv) {
    QTemporaryDir home;
    tavlex_bench::UsePrivateHome(home.path());
    QApplication app(argc, argv);
    int folders = 2000, bookmarks = 50000, hits = 50, runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray a = argv[i];
        const int v = atoi(argv[i + 1]);
        if (a == "--folders") folders = std::max(1, v);
        else if (a == "--bookmarks") bookmarks = std::max(1, v);
        else if (a == "--hits") hits = std::clamp(v, 1, bookmarks);
        else if (a == "--runs") runs = std::max(1, v);
    }
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/search.tx");
    QString error;
    if (!tavlex_bench::GenerateBookmarkFile(path, folders, bookmarks, 5000, &error)) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(error));
        return 1;
    }
    CQDDBConnect conn;
    if (!conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) {
        std::fprintf(stderr, "open: %s\n", qPrintable(conn.GetLastError()));
        return 1;
    }
    // Every bookmark passes the default status filter; every step-th one holds the word.
    const int step = bookmarks / hits;
    CQDDBRecordset rs(&conn);
    conn.BeginTrans();
    rs.Open(QStringLiteral("update tx_url set url_isvalid = 'Y', url_isduplicated = 'N', url_isupdated = 'N', "
                           "url_notes = 'notes of ' || url_name, url_keywords = 'news,daily'"));
    rs.Open(QStringLiteral("update tx_url set url_name = url_name || ' ZebraFish' "
                           "where (url_id - (select min(url_id) from tx_url)) % %1 = 0").arg(step));
    conn.CommitTrans();

    std::vector<std::unique_ptr<Node>> store;
    Node* fileNode = LoadFolders(conn, store);

    SearchCriteria criteria;
    criteria.strText = QStringLiteral("zebrafish");
    criteria.bInName = criteria.bInAddress = criteria.bInNotes = criteria.bInKeywords = true;
    criteria.nScope = SearchCriteria::ScopeFile;
    criteria.bUpdated = false;
    const QByteArray plainSql =
        "select url_id from tx_url where url_isvalid = 'Y' and url_isduplicated = 'N' and url_isupdated = 'N' and "
        "(url_name like '%zebrafish%' or url_address like '%zebrafish%' or url_notes like '%zebrafish%' or "
        "url_keywords like '%zebrafish%')";

    double engineBest = 1e9, plainBest = 1e9;
    size_t engineHits = 0, plainHits = 0;
    int statements = 0;
    QSet<long> hitFolders;
    for (int r = 0; r < runs; ++r) {
        BenchHost host(&conn);
        CUrlSearch search;
        search.SetHost(&host);
        search.SetCriteria(criteria);
        search.SetStart(fileNode, -1);
        QElapsedTimer t;
        t.start();
        search.Run();
        engineBest = std::min(engineBest, t.nsecsElapsed() / 1e9);
        engineHits = host.hits.size();
        statements = search.GetStatementCount();
        std::vector<long> ids;
        plainBest = std::min(plainBest, PlainSelect(conn.GetConnection(), plainSql, ids));
        plainHits = ids.size();
        if (r == 0) {
            CQDDBRecordset f(&conn);
            for (long id : host.hits)
                if (f.Open(QStringLiteral("select url_type_id from tx_url where url_id = %1").arg(id)) && !f.IsEOF()) {
                    long folder = 0;
                    f.GetFieldLongAt(0, folder);
                    hitFolders.insert(folder);
                }
        }
    }
    std::printf("file: %d folders, %d bookmarks; hits: engine %zu in %d folders, plain select %zu\n", folders,
                bookmarks, engineHits, int(hitFolders.size()), plainHits);
    std::printf("engine search: %.1f ms (best of %d; %d statements)\n", engineBest * 1000, runs, statements);
    std::printf("plain select:  %.1f ms\n", plainBest * 1000);
    std::printf("ratio engine / plain select: %.2f (target: at most 3; engine under 200 ms)\n",
                plainBest > 0 ? engineBest / plainBest : 0.0);

    // The window's path.
    conn.Close();
    CTavlexApp tavlex;
    if (!tavlex_bench::StartMainWindow(tavlex, path)) return 1;
    CTabClassView* tree = GetFolderTreeView();
    CTavlexView* listView = GetTavlexView();
    auto* pane = tavlex.MainWnd()->findChild<CSearchOptionsView*>();
    if (!tree || !listView || !pane) {
        std::fprintf(stderr, "no search pane\n");
        return 1;
    }
    tree->SelectItem(tree->GetFileNode(0));
    if (!tavlex_bench::WaitForList(tree)) return 1;
    CQDDBConnect* treeConn = tree->GetConnection();
    const QByteArray everySql = "select url_id from tx_url where url_isvalid = 'Y' and url_isduplicated = 'N' and "
                                "url_isupdated = 'N' and url_address like '%example%'";
    const struct {
        const char* what;
        QString text;
        QList<int> fields;
        const QByteArray& sql;
    } searches[] = {{"few hits", QStringLiteral("zebrafish"), {0, 1, 2, 3}, plainSql},
                    {"every bookmark", QStringLiteral("example"), {1}, everySql}};
    bool same = engineHits == plainHits;
    for (const auto& s : searches) {
        double paneBest = 1e9, plain = 1e9;
        int listed = 0;
        size_t plainCount = 0;
        for (int r = 0; r < std::min(runs, 3); ++r) {
            paneBest = std::min(paneBest, PaneSearch(pane, s.text, s.fields));
            listed = listView->GetItemCount();
            std::vector<long> ids;
            plain = std::min(plain, PlainSelect(treeConn->GetConnection(), s.sql, ids));
            plainCount = ids.size();
        }
        constexpr int kStartDelayMs = 300;   // "Searching..." starts its search after this
        const double delay = kStartDelayMs / 1000.0;
        // A search with few hits is held to the plain select; one listing every
        // bookmark to its listing time.
        const bool fewHits = plainCount < 1000;
        std::printf("pane search, %s: %.1f ms (%.1f ms after the dialog's %d ms start delay); hits listed %d, "
                    "plain select %zu in %.1f ms; ratio %.2f (target: %s)\n",
                    s.what, paneBest * 1000, (paneBest - delay) * 1000, kStartDelayMs, listed,
                    plainCount, plain * 1000, plain > 0 ? std::max(0.0, paneBest - delay) / plain : 0.0,
                    fewHits ? "at most 3" : "listed within 0.3 s after the start delay");
        same = same && size_t(listed) == plainCount;
    }
    tavlex.ExitInstance();
    return same ? 0 : 2;
}
