// Large bookmark files in the real main window (offscreen), one step after
// another through the window's own code: the commands through the command
// table, a header click and a drop where that is the user's path. For each
// step: seconds, the longest the window went without handling a 10 ms timer
// (the event loop runs a little longer after the step, so work it left
// queued counts), the peak memory of the process during the step, and the
// plain SQLite statement doing the same on a copy of the file as it was
// before the step, with the ratio. One row per step.
//
// First a file of 50,000 folders (100,000 bookmarks), in three rounds whose
// medians are printed: opening it, Expand Folder on each top folder, Move to
// Folder's chooser (cancelled) and closing it with those folders open. Then a file of N bookmarks in 2,000 folders, a
// tenth of them in one folder; the status flags as an import leaves them,
// one in about 10,000 marked as updated; one in twenty of the largest
// folder's repeats the address of another bookmark (in upper case), and a
// few hundred carry a checking mark a crash would leave. On it: opening,
// its largest folder, a header click, Copy as Text and Copy as HTML of the
// folder, Check Selected URLs, File Properties, a search whose status
// filter matches few rows, Scan for Duplicates, Compress File, Netscape
// export of the file, CSV and linked-HTML exports of the top folder with the
// most bookmarks below it, queueing Check File; on the largest folder
// through the command table Select All, Invert Selection (twice), Sort by
// Name, Refresh, Check Folder, URL Status... of every row, Print Preview,
// the URL Log of a bookmark holding 32 MB of it, Bookmark Properties,
// Rename of the folder, Folder Properties, Synchronize's sheet and Delete
// Invalid URL with one bookmark in ten of the rest invalid; then moving the
// largest folder's bookmarks by the menu, dropping them back, deleting
// them, deleting the top folder with the most bookmarks below it, a folder
// holding a 50 MB name, clicked, listed again and searched by that name
// (its folder, the whole file), File > Send with a fake mail program that
// stays 10 s, and Save As. Last, on a file of 200,000 bookmarks below one
// top folder, every export format of that folder (Netscape, CSV, Opera,
// Mosaic, favorites, help project) and every import format from those
// files (Netscape, CSV, Opera, Mosaic, favorites with its count, a page of
// links, a Tavlex file), each into a fresh copy of the file, and Clear the
// favorites folder on the favorites exported.
//
//   scale [--bookmarks N] [--folders N] [--formats N] [--file FILE] [--save FILE]
//
// --file takes a file made before (its largest folder is the one moved);
// --save keeps the file made, as it is before the first step; --folders sets
// the folders of the first file (0 leaves it out); --formats the bookmarks
// of the file of the formats (0 leaves those steps out).
#include "BookmarkGenerator.h"
#include "MainWindowStart.h"
#include "PlainInsert.h"
#include "WindowSteps.h"

#include "check/CCheckSelection.h"
#include "check/CCheckUrlQueue.h"
#include "check/CScheduleThread.h"
#include "check/CMapiMail.h"
#include "check/CUrlStatusDlg.h"
#include "db/CQDDBConnect.h"
#include "impexp/CCsvFieldDlg.h"
#include "impexp/CExportHtml.h"
#include "impexp/CImpExpDirDlg.h"
#include "impexp/CImportHtmlDlg.h"
#include "support/FakePrograms.h"
#include "platform/CShellFolders.h"
#include "platform/PlatformRegistry.h"
#include "platform/TimeBudgets.h"
#include "shell/CMainFrame.h"
#include "shell/CommandTable.h"
#include "shell/ImpExpCommands.h"
#include "uikit/CommandIds.h"
#include "uikit/ControlIds.h"
#include "views/CSearchOptionsView.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "views/CUrlDataSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QKeyEvent>
#include <QPushButton>
#include <QHeaderView>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeView>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tavlex_bench::Figures;
using tavlex_bench::Measure;
using tavlex_bench::OpenCopy;
using tavlex_bench::PlainOnCopy;

void Print(const char* what, const Figures& f, double plain, const char* plainWhat) {
    std::printf("%-34s %7.2f s  longest gap %6.3f s (ending at %6.2f s)  peak %6.0f MB  | plain %7.3f s  ratio %6.1f"
                "  (%s)\n",
                what, f.seconds, f.longestGap, f.gapEnd, f.peakMB, plain, plain > 0 ? f.seconds / plain : 0.0,
                plainWhat);
    std::fflush(stdout);
}

long Scalar(sqlite3* db, const QByteArray& sql) { return tavlex_bench::Scalar(db, sql.constData()); }

// The figures of steps run in several rounds, printed as one row each: the
// median time against the median plain time, the longest gap and the peak
// of any round.
struct StepRounds {
    struct Step {
        std::string what, plainWhat;
        std::vector<Figures> figures;
        std::vector<double> plain;
    };
    std::vector<Step> steps;
    void Add(const char* what, const Figures& f, double plain, const char* plainWhat) {
        auto it = std::find_if(steps.begin(), steps.end(), [&](const Step& s) { return s.what == what; });
        if (it == steps.end()) it = steps.insert(steps.end(), Step{what, plainWhat, {}, {}});
        it->figures.push_back(f);
        it->plain.push_back(plain);
    }
    static double Median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? -1 : v[v.size() / 2];
    }
    void PrintAll() const {
        for (const Step& s : steps) {
            Figures f;
            std::vector<double> seconds;
            for (const Figures& r : s.figures) {
                seconds.push_back(r.seconds);
                if (r.longestGap > f.longestGap) {
                    f.longestGap = r.longestGap;
                    f.gapEnd = r.gapEnd;
                }
                f.peakMB = std::max(f.peakMB, r.peakMB);
            }
            f.seconds = Median(seconds);
            const std::string label = s.plainWhat + "; medians of " + std::to_string(s.figures.size()) + " rounds";
            Print(s.what.c_str(), f, Median(s.plain), label.c_str());
        }
    }
};



// Every folder and bookmark (of the folders given, or of all) read and
// written out as Netscape lines; seconds, -1 on failure.
double PlainExport(sqlite3* db, const QString& out, const QByteArray& folderIds = {}) {
    QElapsedTimer t;
    t.start();
    QFile f(out);
    if (!f.open(QIODevice::WriteOnly)) return -1;
    sqlite3_stmt* st = nullptr;
    const QByteArray folderSql = "select type_id, type_name, parent_id from tx_type" +
                                 (folderIds.isEmpty() ? QByteArray() : " where type_id in (" + folderIds + ")");
    if (sqlite3_prepare_v2(db, folderSql.constData(), -1, &st, nullptr) != SQLITE_OK) return -1;
    while (sqlite3_step(st) == SQLITE_ROW)
        f.write("<DT><H3>" + QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + "</H3>\r\n");
    sqlite3_finalize(st);
    const QByteArray urlSql = "select url_name, url_address, url_type_id from tx_url" +
                              (folderIds.isEmpty() ? QByteArray() : " where url_type_id in (" + folderIds + ")") +
                              " order by url_type_id";
    if (sqlite3_prepare_v2(db, urlSql.constData(), -1, &st, nullptr) != SQLITE_OK) return -1;
    while (sqlite3_step(st) == SQLITE_ROW)
        f.write("<DT><A HREF=\"" + QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + "\">" +
                QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "</A>\r\n");
    sqlite3_finalize(st);
    f.close();
    return t.nsecsElapsed() / 1e9;
}

// Every column of the bookmarks of the folders given read and written out as
// comma-separated lines; seconds, -1 on failure.
double PlainCsv(sqlite3* db, const QString& out, const QByteArray& folderIds) {
    QElapsedTimer t;
    t.start();
    QFile f(out);
    if (!f.open(QIODevice::WriteOnly)) return -1;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = "select * from tx_url where url_type_id in (" + folderIds + ") order by url_type_id";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return -1;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QByteArray line;
        for (int c = 0; c < columns; ++c) {
            if (c) line += ',';
            line += '"' + QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, c))) + '"';
        }
        f.write(line + "\r\n");
    }
    sqlite3_finalize(st);
    return t.nsecsElapsed() / 1e9;
}

// What Compress File must do, plainly, on a copy of the file: keep other
// writers out while it reads, count the folders and bookmarks, write every
// row into a fresh file (synced), give it the file's times and permissions,
// rename it over the file, let go of the old one and open the new one.
// Seconds, -1 on failure.
double PlainCompress(const QString& file, const QString& source, const QString& out) {
    QFile::remove(file);
    QFile::remove(out);
    if (!QFile::copy(source, file)) return -1;
    const QByteArray fileName = QFile::encodeName(file), outName = QFile::encodeName(out);
    QElapsedTimer t;
    t.start();
    sqlite3* lock = nullptr;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(fileName.constData(), &lock) == SQLITE_OK &&
              sqlite3_exec(lock, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_OK &&
              Scalar(lock, "select count(*) from tx_type") >= 0 && Scalar(lock, "select count(*) from tx_url") >= 0;
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_open(fileName.constData(), &db) == SQLITE_OK &&
         sqlite3_prepare_v2(db, "vacuum into ?1", -1, &st, nullptr) == SQLITE_OK &&
         sqlite3_bind_text(st, 1, outName.constData(), -1, SQLITE_STATIC) == SQLITE_OK && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close(db);
    db = nullptr;
    if (ok) {
        const QFileInfo original(file);
        QFile copied(out);
        copied.setPermissions(original.permissions());
        if (copied.open(QIODevice::ReadWrite)) copied.setFileTime(original.lastModified(), QFileDevice::FileModificationTime);
        copied.close();
        ok = std::rename(outName.constData(), fileName.constData()) == 0;
    }
    sqlite3_exec(lock, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(lock);
    ok = ok && sqlite3_open_v2(fileName.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
         Scalar(db, "select count(*) from sqlite_master") > 0;
    sqlite3_close(db);
    const double s = t.nsecsElapsed() / 1e9;
    QFile::remove(out);
    return ok ? s : -1;
}

// The fixed texts of a linked page, as the export writes them (UTF-8, CR LF):
// the head around its label (twice), the part between the sub-folder links
// and the bookmarks, the footer and the cells' pieces.
struct LinkedPageTexts {
    QByteArray headStart, headMiddle, headEnd, hotlist, footer, emptyCell;
    static QByteArray Crlf(const QString& text) { return text.toUtf8().replace("\n", "\r\n"); }
    LinkedPageTexts() {
        const QString marker = QStringLiteral("\x01");
        const QStringList head = CExportHtml::PageHead(marker).split(marker);
        headStart = Crlf(head.value(0));
        headMiddle = Crlf(head.value(1));
        headEnd = Crlf(head.value(2));
        hotlist = Crlf(CExportHtml::HotlistBlock());
        footer = Crlf(CExportHtml::PageFooter());
        emptyCell = Crlf(CExportHtml::EmptyCells(4));
    }
};

// & < > and " escaped, the rest as it is.
void AppendEscaped(QByteArray& out, const char* p) {
    for (; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += *p;
        }
    }
}

// The linked pages of the folder top and every folder below it, done plainly:
// the folders below it (each parent's in key order) and the count of their
// bookmarks (the progress total) read, then for each folder one page file
// created and written in one go with its sub-folders' links and its own
// bookmarks read by one select, five cells to a row. Seconds, -1 on
// failure; *bytes receives what the pages hold.
double PlainLinkedPages(sqlite3* db, const QString& dirPath, long top, qint64* bytes) {
    const LinkedPageTexts texts;
    QDir().mkpath(dirPath);
    QElapsedTimer t;
    t.start();
    struct PlainFolder {
        long id;
        QByteArray name;
        std::vector<size_t> children;
        long page = 0;
    };
    std::vector<PlainFolder> folders;
    const QByteArray sub = "with recursive sub(id, name, parent) as (select type_id, type_name, parent_id from tx_type "
                           "where type_id = " + QByteArray::number(qint64(top)) +
                           " union all select t.type_id, t.type_name, t.parent_id from tx_type t join sub "
                           "on t.parent_id = sub.id where t.edit_flag not in ('D', 'X')) ";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, (sub + "select id, name, parent from sub order by id").constData(), -1, &st, nullptr) !=
        SQLITE_OK)
        return -1;
    QHash<long, size_t> place;
    std::vector<long> parents;
    while (sqlite3_step(st) == SQLITE_ROW) {
        place.insert(long(sqlite3_column_int64(st, 0)), folders.size());
        folders.push_back({long(sqlite3_column_int64(st, 0)),
                           QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))), {}, 0});
        parents.push_back(long(sqlite3_column_int64(st, 2)));
    }
    sqlite3_finalize(st);
    const auto topPlace = place.constFind(top);
    if (topPlace == place.constEnd()) return -1;
    for (size_t i = 0; i < folders.size(); ++i)
        if (folders[i].id != top && place.contains(parents[i])) folders[place.value(parents[i])].children.push_back(i);
    if (tavlex_bench::PlainRead(db, sub + "select count(*) from tx_url where url_type_id in (select id from sub)") < 0)
        return -1;
    // Pages numbered in the order met depth first (a sub-folder's whole
    // subtree before its next sibling), and written in that order.
    std::vector<size_t> order;
    for (std::vector<size_t> stack{*topPlace}; !stack.empty();) {
        const size_t at = stack.back();
        stack.pop_back();
        folders[at].page = long(order.size());
        order.push_back(at);
        stack.insert(stack.end(), folders[at].children.rbegin(), folders[at].children.rend());
    }
    if (sqlite3_prepare_v2(db, "select url_name, url_address from tx_url where url_type_id = ?1 order by url_id", -1, &st,
                           nullptr) != SQLITE_OK)
        return -1;
    qint64 written = 0;
    QByteArray page;
    auto cell = [&](int& inRow, const QByteArray& text) {
        if (inRow % 5 == 0) page += "  <tr>\r\n";
        page += text;
        if (++inRow == 5) {
            page += "  </tr>\r\n";
            inRow = 0;
        }
    };
    auto filler = [&](int inRow) {
        for (int i = inRow; i < 5; ++i) page += texts.emptyCell;
    };
    for (size_t at : order) {
        const PlainFolder& folder = folders[at];
        QFile out(QDir(dirPath).filePath(folder.page == 0 ? QStringLiteral("index.htm")
                                                          : QStringLiteral("%1.htm").arg(folder.page)));
        if (!out.open(QIODevice::WriteOnly)) return -1;
        const QByteArray label = folder.name.isEmpty() ? QByteArray("Untitled") : folder.name;
        page.clear();
        page += texts.headStart;
        AppendEscaped(page, label.constData());
        page += texts.headMiddle;
        AppendEscaped(page, label.constData());
        page += texts.headEnd;
        int inRow = 0;
        for (size_t c : folder.children) {
            QByteArray link = "<td width=\"20%\" align=\"center\"><a href=\"" + QByteArray::number(qint64(folders[c].page)) +
                              ".htm\"  target=\"_self\">";
            AppendEscaped(link, folders[c].name.trimmed().constData());
            cell(inRow, link + "</a></td>\r\n");
        }
        filler(inRow);
        page += "  </tr>\r\n" + texts.hotlist;
        inRow = 0;
        sqlite3_bind_int64(st, 1, folder.id);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QByteArray name = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).trimmed();
            const QByteArray address = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).trimmed();
            QByteArray link = "<td width=\"20%\" align=\"center\"><a href=\"";
            AppendEscaped(link, address.constData());
            link += "\"  target=\"_blank\">";
            AppendEscaped(link, name.isEmpty() && !address.isEmpty() ? "Untitled" : name.constData());
            cell(inRow, link + "</a></td>\r\n");
        }
        sqlite3_reset(st);
        filler(inRow);
        page += texts.footer;
        if (out.write(page) != page.size()) return -1;
        written += page.size();
    }
    sqlite3_finalize(st);
    if (bytes) *bytes = written;
    return t.nsecsElapsed() / 1e9;
}

// Answers the import/export path chooser with a path whenever it shows, and
// the CSV export's choice of columns with every column.
class PathAnswer {
public:
    PathAnswer() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (auto* fields = qobject_cast<CCsvFieldDlg*>(QApplication::activeModalWidget())) {
                if (auto* all = uikit::FindCtrlAs<QPushButton>(fields, CCsvFieldDlg::IDC_SELECT_ALL)) all->click();
                if (auto* okButton = uikit::FindCtrlAs<QPushButton>(fields, platform::IDOK)) okButton->click();
                return;
            }
            auto* dlg = qobject_cast<CImpExpDirDlg*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible() || path.isEmpty()) return;
            uikit::FindCtrlAs<QLineEdit>(dlg, CImpExpDirDlg::IDC_PATH)->setText(path);
            dlg->accept();
        });
        m_poll.start(20);
    }
    QString path;

private:
    QTimer m_poll;
};

// The file: bookmarks in 2,000 folders through the row editor, then a tenth
// of them in one folder, some repeats and some stale marks.
bool MakeFile(const QString& path, long bookmarks) {
    const long big = bookmarks / 10;
    QString error;
    std::printf("making a file of %ld bookmarks...\n", bookmarks);
    std::fflush(stdout);
    if (!tavlex_bench::GenerateBookmarkFile(path, 2000, int(bookmarks - big), 5000, &error)) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(error));
        return false;
    }
    CQDDBConnect conn;
    if (!conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) return false;
    sqlite3* db = conn.GetConnection();
    const long folder = Scalar(db, "select type_id from tx_type where parent_id = 0 order by type_id limit 1 offset 3");
    const long first = Scalar(db, "select coalesce(max(url_id), 0) + 1 from tx_url");
    const QString fill = QStringLiteral(
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
        "insert into tx_url (url_id, url_name, url_address, url_isvalid, url_isduplicated, url_ischecking, "
        "url_isupdated, url_interval_value, url_star_datetime, url_type_id, edit_flag) "
        "select %2 + i, 'Big ' || i || ' of O''Neil', "
        "case when i % 20 = 0 then upper('http://www.example' || (i % 997) || '.com/page/' || i || '.html') "
        "else 'http://big.example/' || i || '.html' end, 'Y', 'N', 'N', 'N', 'D', '2026-12-17 06:00:00', %3, 'A' "
        "from n")
                             .arg(big - 1)
                             .arg(first)
                             .arg(folder);
    // A few rows as checks leave them: updated, or claimed by a check that never ended.
    const bool ok = conn.Execute(fill) &&
                    conn.Execute(QStringLiteral("update tx_url set url_ischecking = 'Y' where url_id % 3001 = 7")) &&
                    conn.Execute(QStringLiteral("update tx_url set url_isupdated = 'Y' where url_id % 10007 = 5"));
    if (!ok) std::fprintf(stderr, "fill: %s\n", qPrintable(conn.GetLastError()));
    return ok;
}

// Closes whatever modal dialog shows, noting when the first one showed.
class ModalCloser {
public:
    ModalCloser() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible()) return;
            if (shownAt < 0) shownAt = clock.nsecsElapsed() / 1e9;
            ++shown;
            dlg->reject();
        });
        clock.start();
        m_poll.start(2);
    }
    QElapsedTimer clock;
    double shownAt = -1;
    int shown = 0;

private:
    QTimer m_poll;
};

shell::CommandTable& Commands(CTavlexApp& tavlex) {
    return static_cast<shell::CMainFrame*>(tavlex.MainWnd())->Commands();
}

// Runs the command through the table, as its menu item does; false when the
// table refuses it (no handler, or its rule disables it now).
bool RunCommand(CTavlexApp& tavlex, int id) {
    shell::CommandTable& t = Commands(tavlex);
    t.UpdatePass();
    return t.Execute(id);
}

// Runs the command with its dialog closed once shown, timed until shown,
// into f, and prints it; how many times a dialog showed.
int TimeUntilShown(CTavlexApp& tavlex, int id, Figures& f, const char* what, double plain, const char* plainWhat) {
    ModalCloser closer;
    f = Measure([&] {
        closer.clock.restart();
        RunCommand(tavlex, id);
    }, nullptr, 200);
    if (closer.shownAt >= 0) f.seconds = closer.shownAt;
    Print(what, f, plain, plainWhat);
    return closer.shown;
}

// A text search of the whole file through the Search pane with its status
// filter as the form starts (valid, not duplicated, updated); seconds.
// field: the place of the one field searched in the form's list (1: URL);
// wholeFile: the entire file, else the selected folder.
double PaneSearchUpdated(CSearchOptionsView* pane, const QString& text, int field = 1, bool wholeFile = true) {
    using uikit::FindCtrlAs;
    FindCtrlAs<QLineEdit>(pane, CSearchOptionsView::IDC_TEXT)->setText(text);
    auto* fields = FindCtrlAs<QListWidget>(pane, CSearchOptionsView::IDC_FIELDS);
    for (int i = 0; i < fields->count(); ++i) fields->item(i)->setCheckState(i == field ? Qt::Checked : Qt::Unchecked);
    FindCtrlAs<QRadioButton>(pane, wholeFile ? CSearchOptionsView::IDC_SCOPE_FILE : CSearchOptionsView::IDC_SCOPE_FOLDER)
        ->setChecked(true);
    FindCtrlAs<QCheckBox>(pane, CSearchOptionsView::IDC_VALID)->setChecked(true);
    FindCtrlAs<QCheckBox>(pane, CSearchOptionsView::IDC_DUPLICATED)->setChecked(false);
    FindCtrlAs<QCheckBox>(pane, CSearchOptionsView::IDC_UPDATED)->setChecked(true);
    QElapsedTimer t;
    t.start();
    pane->OnSearchNow();
    return t.nsecsElapsed() / 1e9;
}

// The ids of a folder and every folder below it.
QByteArray SubtreeIds(sqlite3* db, long top) {
    QByteArray ids;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = "with recursive sub(id) as (select " + QByteArray::number(qint64(top)) +
                           " union all select t.type_id from tx_type t join sub on t.parent_id = sub.id) "
                           "select id from sub";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            ids += (ids.isEmpty() ? "" : ",") + QByteArray::number(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return ids;
}

// The top folder with the most bookmarks in its subtree, and their number.
std::pair<long, long> FullestTopFolder(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    std::pair<long, long> best{-1, 0};
    if (sqlite3_prepare_v2(db,
                           "with recursive sub(id, top) as (select type_id, type_id from tx_type where parent_id = 0 "
                           "union all select t.type_id, sub.top from tx_type t join sub on t.parent_id = sub.id) "
                           "select top, count(*) from sub join tx_url u on u.url_type_id = sub.id "
                           "group by top order by 2 desc limit 1",
                           -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        best = {long(sqlite3_column_int64(st, 0)), long(sqlite3_column_int64(st, 1))};
    sqlite3_finalize(st);
    return best;
}

// The file of many folders: open it, then Expand Folder on every top folder
// (each expands its whole subtree); false when the window did not follow.
bool RunFoldersFile(CTavlexApp& tavlex, const QString& path, StepRounds& rounds, bool last) {
    Figures f = Measure([&] { tavlex.OpenBookmarkFile(path); }, nullptr, 200);
    double plain = -1;
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            plain = tavlex_bench::PlainRead(db, "select type_id, type_name, parent_id from tx_type where edit_flag not in ('D', 'X')");
        sqlite3_close(db);
    }
    rounds.Add("open a file of many folders", f, plain, "select of the folders");
    CTabClassView* tree = GetFolderTreeView();
    if (!tree) return false;
    const int file = tree->GetCurFileIndex();
    HTREEITEM node = tree->GetFileNode(file);
    if (!node) return false;
    QList<HTREEITEM> tops;
    for (int i = 0; i < node->childCount(); ++i) tops << node->child(i);
    int expanded = 0;
    double commands = 0;   // the Expand Folder commands alone, without the selections before them
    f = Measure(
        [&] {
            for (HTREEITEM top : tops) {
                tree->SelectItem(top);
                tavlex_bench::WaitForList(tree, 3600 * 1000);
                QElapsedTimer command;
                command.start();
                if (RunCommand(tavlex, ID_EXPAND_FOLDER)) ++expanded;
                commands += command.nsecsElapsed() / 1e9;
            }
        },
        nullptr, 200);
    long shown = 0;
    for (QTreeWidgetItemIterator it(node); *it && (*it == node || tree->GetFileItem(*it) == node); ++it)
        if ((*it)->isExpanded()) ++shown;
    // The same reads: the folders the commands expand, and the rows each selection lists.
    double plainExpand = plain;
    {
        sqlite3* db = nullptr;
        if (plain > 0 && sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            for (HTREEITEM top : tops)
                plainExpand += tavlex_bench::PlainRead(
                    db, "select * from tx_url where url_type_id = " + QByteArray::number(qint64(tree->GetItemFolderId(top))) +
                            " and edit_flag not in ('D', 'X')");
        sqlite3_close(db);
    }
    rounds.Add("expand folder on every top folder", f, plainExpand, "select of the folders and of each one's rows");
    if (last) std::printf("  expanded %d top folders by the command; %ld folders open\n", expanded, shown);
    // The step selects each folder first, which lists its bookmarks: work the select does not stand for.
    if (last) std::printf("  the commands alone %.3f s, ratio %.1f to the select of the folders; selecting the folders and listing them %.3f s\n",
                commands, plain > 0 ? commands / plain : 0.0, f.seconds - commands);
    // Move to Folder on a folder's bookmarks: the chooser lists every folder of the file; cancelled.
    long listed = -1;
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            listed = Scalar(db, "select url_type_id from tx_url where edit_flag not in ('D', 'X') limit 1");
        sqlite3_close(db);
    }
    CTavlexView* list = GetTavlexView();
    HTREEITEM holding = listed > 0 ? tree->FindFolderItem(listed, true, node) : nullptr;
    if (list && holding) {
        tree->SelectItem(holding);
        tavlex_bench::WaitForList(tree, 3600 * 1000);
        list->SelectAll();
        QApplication::processEvents();
        bool chooserShown = false;
        QTimer cancel;
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            auto* dlg = qobject_cast<CSelectFolderDlg*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible()) return;
            chooserShown = true;
            if (auto* button = uikit::FindCtrlAs<QPushButton>(dlg, platform::IDCANCEL)) button->click();
        });
        cancel.start(20);
        f = Measure([&] { list->MoveSelectedUrls(); }, nullptr, 200);
        rounds.Add("the folder chooser of Move to Folder", f, plain, "select of the folders");
        if (!chooserShown) std::printf("  the chooser did not show\n");
    }
    // Closed again, every folder below the top ones open: the large file is the current one from here.
    tree->SelectItem(node);
    f = Measure([&] { RunCommand(tavlex, ID_FILE_CLOSE); }, nullptr, 200);
    rounds.Add("close the file of many folders", f, plain, "select of the folders");
    return expanded > 0;
}

// A copy of the file's rows read with the bare engine, read only; seconds, -1 on failure.
double PlainReadOf(const QString& path, const QByteArray& sql, long* rows = nullptr) {
    sqlite3* db = nullptr;
    double s = -1;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        s = tavlex_bench::PlainRead(db, sql, rows);
    sqlite3_close(db);
    return s;
}

// The list's select with another order.
QByteArray ListSelectOrderedBy(CTavlexView* list, const char* column) {
    QString sql = list->BuildSelectSql();
    const qsizetype at = sql.indexOf(QStringLiteral(" order by"), 0, Qt::CaseInsensitive);
    if (at >= 0) sql.truncate(at);
    return (sql + QStringLiteral(" order by ") + QLatin1String(column)).toUtf8();
}

// Answers URL Status... with valid and updated set, duplicated cleared; the
// page-of-links import with every link once its list is read.
class StatusAndLinksAnswer {
public:
    StatusAndLinksAnswer() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dlg = qobject_cast<CUrlStatusDlg*>(modal)) {
                if (!dlg->isVisible()) return;
                uikit::FindCtrlAs<QCheckBox>(dlg, CUrlStatusDlg::IDC_VALID)->setChecked(true);
                uikit::FindCtrlAs<QCheckBox>(dlg, CUrlStatusDlg::IDC_DUPLICATE)->setChecked(false);
                uikit::FindCtrlAs<QCheckBox>(dlg, CUrlStatusDlg::IDC_UPDATE)->setChecked(true);
                if (auto* ok = uikit::FindCtrlAs<QPushButton>(dlg, platform::IDOK)) ok->click();
                return;
            }
            if (auto* links = qobject_cast<CImportHtmlDlg*>(modal)) {
                auto* all = uikit::FindCtrlAs<QPushButton>(links, CImportHtmlDlg::IDC_SELECT_ALL);
                auto* ok = uikit::FindCtrlAs<QPushButton>(links, platform::IDOK);
                if (!links->isVisible() || links->IsLoading() || !all || !ok || !ok->isEnabled()) return;
                if (!m_linksChosen) {
                    all->click();
                    m_linksChosen = true;
                    return;
                }
                ok->click();
            }
        });
        m_poll.start(20);
    }

private:
    QTimer m_poll;
    bool m_linksChosen = false;
};

// The commands on a selection and on the largest folder, through the
// command table, each beside its plain figure on a copy of the file as it
// was before the step; false when one left the file other than expected.
bool RunSelectionCommands(CTavlexApp& tavlex, const QString& path, const QString& copy, long big) {
    CTabClassView* tree = GetFolderTreeView();
    CTavlexView* list = GetTavlexView();
    auto item = [&](long id) { return tree->FindFolderItem(id, true); };
    const QByteArray bigId = QByteArray::number(qint64(big));
    sqlite3* live = tree->GetConnection()->GetConnection();
    bool ok = true;
    auto focusList = [&] {
        tavlex.MainWnd()->activateWindow();
        list->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    };
    auto focusTree = [&] {
        tavlex.MainWnd()->activateWindow();
        tree->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    };
    tree->SelectItem(item(big));
    tavlex_bench::WaitForList(tree, 3600 * 1000);
    focusList();
    const long rows = list->GetItemCount();
    std::printf("  the commands on the largest folder's %ld bookmarks:\n", rows);

    double plain = PlainReadOf(path, "select url_id from tx_url where url_type_id = " + bigId);
    Figures f = Measure([&] { RunCommand(tavlex, ID_EDIT_SELECT_ALL); }, nullptr, 200);
    Print("select all", f, plain, "select of the ids");
    ok = ok && list->GetSelectedRows().size() == rows;
    f = Measure([&] { RunCommand(tavlex, ID_EDIT_INVERT_SELECTION); }, nullptr, 200);
    Print("invert selection (all selected)", f, plain, "select of the ids");
    ok = ok && list->GetSelectedRows().isEmpty();
    f = Measure([&] { RunCommand(tavlex, ID_EDIT_INVERT_SELECTION); }, nullptr, 200);
    Print("invert selection (none selected)", f, plain, "select of the ids");
    ok = ok && list->GetSelectedRows().size() == rows;

    plain = PlainReadOf(path, ListSelectOrderedBy(list, "url_name"));
    f = Measure([&] { RunCommand(tavlex, ID_SORT_BY_NAME); }, nullptr, 200);
    Print("sort by name from the menu", f, plain, "select ... order by");

    plain = PlainReadOf(path, list->BuildSelectSql().toUtf8());
    f = Measure([&] {
        RunCommand(tavlex, ID_VIEW_REFRESH);
        tavlex_bench::WaitForList(tree, 3600 * 1000);
    }, nullptr, 200);
    Print("refresh", f, plain, "select of its rows");
    ok = ok && list->GetItemCount() == rows;

    // Check Folder, the checks held so that none starts.
    long plainCheckable = 0;
    plain = PlainReadOf(path, "select url_id from tx_url where url_type_id = " + bigId, &plainCheckable);
    tree->Scheduler().Suspend(true);
    focusTree();
    f = Measure([&] { RunCommand(tavlex, ID_CHECK_FOLDER); }, nullptr, 200);
    Print("check folder", f, plain, "select of the ids");
    std::printf("  queued for checking %ld of %ld\n", long(tree->Scheduler().Queue().GetCount()), plainCheckable);
    ok = ok && tree->Scheduler().Queue().GetCount() > 0;
    tree->ClearCheckQueue();
    tree->Scheduler().Suspend(false);

    // URL Status... on every row of the folder.
    focusList();
    list->SelectAll();
    QApplication::processEvents();
    plain = PlainOnCopy(path, copy, {},
                        "update tx_url set url_isvalid = 'Y', url_isduplicated = 'N', url_isupdated = 'Y' where "
                        "url_type_id = " + bigId);
    {
        StatusAndLinksAnswer answer;
        f = Measure([&] { RunCommand(tavlex, ID_URL_STATUS); }, nullptr, 200);
    }
    Print("URL status of every row", f, plain, "update");
    ok = ok && Scalar(live, "select count(*) from tx_url where url_isupdated = 'Y' and url_type_id = " + bigId) == rows;

    // Print Preview of the listed rows, until the preview shows (it is closed at once).
    plain = PlainReadOf(path, list->BuildSelectSql().toUtf8());
    {
        const int shown = TimeUntilShown(tavlex, ID_FILE_PRINT_PREVIEW, f,
                "print preview until shown", plain, "select of the rows listed");
        ok = ok && shown >= 1;
    }

    // One bookmark selected: its URL Log holding 32 MB, its properties, a rename.
    auto selectOnly = [&](int row) {
        focusList();
        list->SelectAll();
        list->InvertSelection();
        list->SetItemSelected(row, true);
        QApplication::processEvents();
        const QVector<quint32> ids = list->SelectedUrlIds();
        return ids.size() == 1 ? QByteArray::number(ids.first()) : QByteArray();
    };
    const QByteArray logged = selectOnly(0);
    if (!logged.isEmpty() && tavlex_bench::Scalar(live, ("update tx_url set url_dologs = replace(hex(zeroblob(16777216)), "
                                                          "'0', 'e') where url_id = " + logged + " returning 1")
                                                             .constData()) == 1) {
        plain = PlainReadOf(path, "select url_dologs from tx_url where url_id = " + logged);
        const int shown = TimeUntilShown(tavlex, ID_URL_LOG, f,
                "URL log of 32 MB until shown", plain, "select of the log");
        ok = ok && shown >= 1;
    }
    const QByteArray one = selectOnly(1);
    if (!one.isEmpty()) {
        plain = PlainReadOf(path, "select * from tx_url where url_id = " + one);
        const int shown = TimeUntilShown(tavlex, ID_EDIT_PROPERTY, f,
                "bookmark properties until shown", plain, "select of its row");
        ok = ok && shown >= 1;
    }
    // Rename of the largest folder in the tree, typed and ended with Enter.
    {
        tree->SelectItem(item(big));
        tavlex_bench::WaitForList(tree, 3600 * 1000);
        focusTree();
        plain = PlainOnCopy(path, copy, {}, "update tx_type set type_name = 'Renamed' where type_id = " + bigId);
        bool edited = false;
        f = Measure([&] {
            RunCommand(tavlex, ID_EDIT_RENAME);
            QApplication::processEvents();
            for (QLineEdit* editor : tree->viewport()->findChildren<QLineEdit*>()) {
                if (editor->isHidden()) continue;
                edited = true;
                editor->setText(QStringLiteral("Renamed"));
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(editor, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(editor, &release);
                break;
            }
        }, nullptr, 200);
        Print("rename a folder", f, plain, "update of its name");
        if (!edited) std::printf("  (the name's editor did not open)\n");
        ok = ok && edited && Scalar(live, "select count(*) from tx_type where type_name = 'Renamed' and type_id = " + bigId) == 1;
    }

    // Folder Properties of the largest folder.
    {
        tree->SelectItem(item(big));
        tavlex_bench::WaitForList(tree, 3600 * 1000);
        focusTree();
        QElapsedTimer t;
        t.start();
        const bool read = PlainReadOf(path, "select * from tx_type where type_id = " + bigId) >= 0 &&
                          PlainReadOf(path, "select count(*) from tx_url where url_type_id = " + bigId) >= 0;
        plain = read ? t.nsecsElapsed() / 1e9 : -1;
        const int shown = TimeUntilShown(tavlex, ID_EDIT_PROPERTY, f,
                "folder properties until shown", plain, "select of its row and count of its bookmarks");
        ok = ok && shown >= 1;
    }

    // Synchronize's sheet, until shown.
    {
        plain = PlainReadOf(path, "select type_id, type_name, parent_id from tx_type where edit_flag not in ('D', 'X')");
        const int shown = TimeUntilShown(tavlex, ID_SYNCHRONIZE, f,
                "synchronize until shown", plain, "select of the folders");
        ok = ok && shown >= 1;
    }

    // Delete Invalid URL with one bookmark in ten outside the largest folder marked invalid.
    sqlite3_exec(live, ("update tx_url set url_isvalid = 'N' where url_id % 10 = 3 and url_type_id <> " + bigId).constData(),
                 nullptr, nullptr, nullptr);
    const long marked = Scalar(live, "select count(*) from tx_url where url_isvalid = 'N'");
    plain = PlainOnCopy(path, copy, {}, "delete from tx_url where url_isvalid = 'N'");
    focusList();
    f = Measure([&] { RunCommand(tavlex, ID_DELETE_INVALID); }, nullptr, 200);
    Print("delete invalid URL", f, plain, "delete");
    std::printf("  %ld invalid bookmarks; %ld left\n", marked,
                Scalar(live, "select count(*) from tx_url where url_isvalid = 'N'"));
    ok = ok && Scalar(live, "select count(*) from tx_url where url_isvalid = 'N'") == 0;
    return ok;
}

// Answers the Save As chooser with a path; every question with Yes.
class SaveAsSeam : public tavlex_bench::YesSeam {
public:
    QStringList ChooseFiles(QWidget*, const platform::FileDialogRequest& r) override {
        return r.kind == platform::FileDialogRequest::Save && !savePath.isEmpty() ? QStringList{savePath} : QStringList{};
    }
    QString savePath;
};

// Every row of the file given to a fresh file by the bare engine, one
// prepared insert per table, after the source read whole (every file of a
// folder); seconds, -1 on failure.
double PlainImportOf(const QString& rowsFrom, const QString& source, const QString& out) {
    QElapsedTimer t;
    t.start();
    qint64 bytes = 0;
    const QFileInfo info(source);
    const QStringList files = info.isDir() ? [&] {
        QStringList all;
        for (QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) all << it.next();
        return all;
    }() : QStringList{source};
    for (const QString& name : files) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly)) return -1;
        bytes += f.readAll().size();
    }
    const double read = t.nsecsElapsed() / 1e9;
    sqlite3* from = nullptr;
    if (sqlite3_open_v2(rowsFrom.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(from);
        return -1;
    }
    const double insert = tavlex_bench::TimePlainInsert(
        out, "insert into tx_type (type_id, type_name, parent_id, edit_flag) values (?, ?, ?, 'A')",
        "insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) values (?, ?, ?, ?, 'A')",
        [&](sqlite3*, sqlite3_stmt* insFolder, sqlite3_stmt* insUrl) {
            auto copyRows = [](sqlite3* db, const char* sql, sqlite3_stmt* ins, int columns) {
                sqlite3_stmt* st = nullptr;
                if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
                bool fine = true;
                while (fine && sqlite3_step(st) == SQLITE_ROW) {
                    for (int c = 0; c < columns; ++c) sqlite3_bind_value(ins, c + 1, sqlite3_column_value(st, c));
                    fine = sqlite3_step(ins) == SQLITE_DONE;
                    sqlite3_reset(ins);
                }
                sqlite3_finalize(st);
                return fine;
            };
            return copyRows(from, "select type_id + 1000000, type_name, parent_id + 1000000 from tx_type", insFolder, 3) &&
                   copyRows(from, "select url_id + 10000000, url_name, url_address, url_type_id + 1000000 from tx_url",
                            insUrl, 4);
        });
    sqlite3_close(from);
    return bytes >= 0 && insert >= 0 ? read + insert : -1;
}

// One Internet shortcut file per bookmark in a folder per folder, written
// plainly (no sync); seconds, -1 on failure.
double PlainFavorites(sqlite3* db, const QString& dirPath) {
    QElapsedTimer t;
    t.start();
    QHash<long, QString> folderDir;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "select type_id from tx_type", -1, &st, nullptr) != SQLITE_OK) return -1;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const long id = long(sqlite3_column_int64(st, 0));
        const QString d = dirPath + QStringLiteral("/f%1").arg(id);
        QDir().mkpath(d);
        folderDir.insert(id, d);
    }
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "select url_id, url_address, url_type_id from tx_url", -1, &st, nullptr) != SQLITE_OK)
        return -1;
    bool fine = true;
    while (fine && sqlite3_step(st) == SQLITE_ROW) {
        QFile f(folderDir.value(long(sqlite3_column_int64(st, 2)), dirPath) +
                QStringLiteral("/%1.url").arg(sqlite3_column_int64(st, 0)));
        fine = f.open(QIODevice::WriteOnly) &&
               f.write("[InternetShortcut]\r\nURL=" +
                       QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + "\r\n") > 0;
    }
    sqlite3_finalize(st);
    return fine ? t.nsecsElapsed() / 1e9 : -1;
}

// Closes the current file, opens the one given and selects its folder;
// false when it did not open.
bool ReopenAs(CTavlexApp& tavlex, const QString& path, long folder) {
    CTabClassView* tree = GetFolderTreeView();
    if (tree && tree->GetConnection()) {
        tree->SelectItem(tree->GetFileNode(tree->GetCurFileIndex()));
        RunCommand(tavlex, ID_FILE_CLOSE);
    }
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!tavlex.OpenBookmarkFile(path)) return false;
    tree = GetFolderTreeView();
    HTREEITEM item = tree->FindFolderItem(folder, true);
    if (!item) return false;
    tree->SelectItem(item);
    tavlex_bench::WaitForList(tree, 3600 * 1000);
    return true;
}

// Every export format of a file of `bookmarks`, the whole file, then every
// import format from those files into a fresh copy of it, through the
// command table, each beside its plain figure.
bool RunFormatCommands(CTavlexApp& tavlex, const QString& dirPath, int bookmarks) {
    const QString pristine = dirPath + QStringLiteral("/formats.tx");
    QString error;
    std::printf("making a file of %d bookmarks for the import and export formats...\n", bookmarks);
    std::fflush(stdout);
    if (!tavlex_bench::GenerateBookmarkFile(pristine, 200, bookmarks, 5000, &error)) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(error));
        return false;
    }
    // Every folder below one top folder, which the commands work on.
    long top = -1;
    {
        sqlite3* db = nullptr;
        const bool opened = sqlite3_open(pristine.toUtf8().constData(), &db) == SQLITE_OK;
        top = opened ? Scalar(db, "select max(type_id) + 1 from tx_type") : -1;
        const QByteArray topId = QByteArray::number(qint64(top));
        if (!opened || sqlite3_exec(db, ("insert into tx_type (type_id, type_name, parent_id, edit_flag) values (" + topId +
                                         ", 'Everything', 0, 'A'); update tx_type set parent_id = " + topId +
                                         " where parent_id = 0 and type_id <> " + topId).constData(),
                                    nullptr, nullptr, nullptr) != SQLITE_OK)
            top = -1;
        sqlite3_close(db);
    }
    if (top < 0) return false;
    const QString working = dirPath + QStringLiteral("/formats-open.tx");
    QFile::remove(working);
    QFile::copy(pristine, working);
    if (!ReopenAs(tavlex, working, top)) {
        std::fprintf(stderr, "the window did not open the file of the formats\n");
        return false;
    }
    bool ok = true;
    struct Export {
        int id;
        const char* what;
        QString out;
        bool dir;
    };
    const QString out = dirPath + QStringLiteral("/formats");
    QDir().mkpath(out);
    const std::vector<Export> exports = {
        {ID_EXPORT_NETSCAPE, "export to Netscape (formats file)", out + QStringLiteral("/netscape.htm"), false},
        {ID_EXPORT_CSV, "export to CSV (formats file)", out + QStringLiteral("/export.csv"), false},
        {ID_EXPORT_OPERA, "export to Opera", out + QStringLiteral("/export.adr"), false},
        {ID_EXPORT_MOSAIC, "export to Mosaic", out + QStringLiteral("/export.hot"), false},
        {ID_EXPORT_IE, "export to favorites", out + QStringLiteral("/favorites"), true},
        {ID_EXPORT_CHM, "export to a help project", out + QStringLiteral("/chm"), true},
    };
    for (const Export& e : exports) {
        double plain = -1;
        {
            sqlite3* db = nullptr;
            sqlite3_open_v2(pristine.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            const QString plainOut = out + QStringLiteral("/plain-") + QFileInfo(e.out).fileName();
            if (e.id == ID_EXPORT_IE) plain = PlainFavorites(db, plainOut);
            else if (e.id == ID_EXPORT_CSV) plain = PlainCsv(db, plainOut, "select type_id from tx_type");
            // The help project: a page per folder, as the linked pages.
            else if (e.id == ID_EXPORT_CHM) plain = PlainLinkedPages(db, plainOut, top, nullptr);
            else plain = PlainExport(db, e.dir ? plainOut + QStringLiteral(".htm") : plainOut);
            sqlite3_close(db);
        }
        if (e.dir) QDir().mkpath(e.out);
        PathAnswer chooser;
        chooser.path = e.out;
        bool ran = false;
        Figures f = Measure([&] { ran = RunCommand(tavlex, e.id); }, nullptr, 200);
        // The progress dialog starts its task after a fixed pause, in which the window only waits.
        const double whole = f.seconds;
        f.seconds = std::max(0.0, whole - TimeBudget::kDialogDelayMs / 1000.0);
        qint64 written = 0;
        if (e.dir) {
            for (QDirIterator it(e.out, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
                written += QFileInfo(it.next()).size();
        } else {
            written = QFileInfo(e.out).size();
        }
        Print(e.what, f, plain, e.id == ID_EXPORT_IE ? "select, a plain file per bookmark; after the 0.3 s start delay"
                                : e.id == ID_EXPORT_CSV ? "select and write of every column; after the 0.3 s start delay"
                                : e.id == ID_EXPORT_CHM ? "a page per folder; after the 0.3 s start delay"
                                                        : "select and write; after the 0.3 s start delay");
        std::printf("  wrote %lld bytes%s; the whole step %.2f s\n", (long long)written, ran ? "" : ", the command did not run",
                    whole);
        std::fflush(stdout);
        ok = ok && ran && written > bookmarks;
    }

    struct Import {
        int id;
        const char* what;
        QString source;
    };
    const QString tavlexSource = out + QStringLiteral("/source.tx");
    QFile::copy(pristine, tavlexSource);
    const std::vector<Import> imports = {
        {ID_IMPORT_NETSCAPE, "import Netscape", out + QStringLiteral("/netscape.htm")},
        {ID_IMPORT_CSV, "import CSV", out + QStringLiteral("/export.csv")},
        {ID_IMPORT_OPERA, "import Opera", out + QStringLiteral("/export.adr")},
        {ID_IMPORT_MOSAIC, "import Mosaic", out + QStringLiteral("/export.hot")},
        {ID_IMPORT_IE, "import favorites (with its count)", out + QStringLiteral("/favorites")},
        {ID_IMPORT_HTML, "import a page of links", out + QStringLiteral("/netscape.htm")},
        {ID_IMPORT_TAVLEX_FILE, "import a Tavlex file", tavlexSource},
    };
    for (const Import& imp : imports) {
        QFile::remove(working);
        QFile::copy(pristine, working);
        if (!ReopenAs(tavlex, working, top)) return false;
        CTabClassView* tree = GetFolderTreeView();
        sqlite3* live = tree->GetConnection()->GetConnection();
        const long before = Scalar(live, "select count(*) from tx_url");
        const double plain = PlainImportOf(pristine, imp.source, out + QStringLiteral("/plain-import.tx"));
        PathAnswer chooser;
        chooser.path = imp.source;
        StatusAndLinksAnswer links;
        // The favorites come from a folder of folders.
        QTimer subfolders;
        QObject::connect(&subfolders, &QTimer::timeout, [] {
            if (auto* dlg = qobject_cast<CImpExpDirDlg*>(QApplication::activeModalWidget()))
                if (auto* box = uikit::FindCtrlAs<QCheckBox>(dlg, CImpExpDirDlg::IDC_INCLUDE_SUBDIR)) box->setChecked(true);
        });
        subfolders.start(5);
        bool ran = false;
        Figures f = Measure([&] { ran = RunCommand(tavlex, imp.id); }, nullptr, 200);
        const long added = Scalar(GetFolderTreeView()->GetConnection()->GetConnection(), "select count(*) from tx_url") - before;
        // The page of links reads its page in its own dialog; the others start after the progress dialog's pause.
        const double whole = f.seconds;
        if (imp.id != ID_IMPORT_HTML) f.seconds = std::max(0.0, whole - TimeBudget::kDialogDelayMs / 1000.0);
        Print(imp.what, f, plain,
              imp.id == ID_IMPORT_HTML ? "the source read, a plain insert of the same rows"
                                       : "the source read, a plain insert of the same rows; after the 0.3 s start delay");
        std::printf("  imported %ld bookmarks; the whole step %.2f s\n", added, whole);
        std::fflush(stdout);
        ok = ok && ran && added >= bookmarks;
    }

    // Tool > Advance > Clear the favorites folder, on the favorites exported
    // above, beside a plain removal of the plain export's files.
    {
        auto urlFilesBelow = [](const QString& folder) {
            QStringList files;
            for (QDirIterator it(folder, {QStringLiteral("*.url")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
                files << it.next();
            return files;
        };
        const QStringList plainFiles = urlFilesBelow(out + QStringLiteral("/plain-favorites"));
        QElapsedTimer t;
        t.start();
        bool removed = true;
        for (const QString& name : urlFilesBelow(out + QStringLiteral("/plain-favorites"))) removed = QFile::remove(name) && removed;
        const double plain = removed && !plainFiles.isEmpty() ? t.nsecsElapsed() / 1e9 : -1;
        const QString favorites = out + QStringLiteral("/favorites");
        const long files = long(urlFilesBelow(favorites).size());
        platform::PlatformRegistry::instance().setValue(platform::Hive::CurrentUser,
                                                        QString::fromLatin1(platform::CShellFolders::kKey),
                                                        QStringLiteral("Favorites"), platform::RegValue::fromString(favorites));
        bool ran = false;
        const Figures f = Measure([&] { ran = RunCommand(tavlex, ID_CLEAR_IE_FAVORITES); }, nullptr, 200);
        Print("clear the favorites folder", f, plain, "a walk and a remove of each file");
        const long left = long(urlFilesBelow(favorites).size());
        std::printf("  %ld shortcut files, %ld left\n", files, left);
        std::fflush(stdout);
        ok = ok && ran && files >= bookmarks && left == 0;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    tavlex_bench::UsePrivateHome(home.path());
    QApplication app(argc, argv);
    long bookmarks = 1000000;
    int manyFolders = 50000;
    int formatBookmarks = 200000;
    QString given, save;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray a = argv[i];
        if (a == "--bookmarks") bookmarks = std::max(100L, atol(argv[i + 1]));
        else if (a == "--file") given = QString::fromLocal8Bit(argv[i + 1]);
        else if (a == "--save") save = QString::fromLocal8Bit(argv[i + 1]);
        else if (a == "--folders") manyFolders = std::max(0, atoi(argv[i + 1]));
        else if (a == "--formats") formatBookmarks = std::max(0, atoi(argv[i + 1]));
    }
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/scale.tx");
    const QString copy = dir.path() + QStringLiteral("/plain.tx");
    if (!given.isEmpty()) {
        if (!QFile::copy(given, path)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(given));
            return 1;
        }
    } else if (!MakeFile(path, bookmarks)) {
        return 1;
    } else if (!save.isEmpty()) {
        QFile::remove(save);
        QFile::copy(path, save);
    }
    const QString foldersPath = dir.path() + QStringLiteral("/folders.tx");
    if (manyFolders > 0) {
        QString error;
        std::printf("making a file of %d folders...\n", manyFolders);
        std::fflush(stdout);
        if (!tavlex_bench::GenerateBookmarkFile(foldersPath, manyFolders, 2 * manyFolders, 5000, &error)) {
            std::fprintf(stderr, "generate: %s\n", qPrintable(error));
            return 1;
        }
    }
    long big = -1, target = -1, rows = 0, folders = 0;
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        big = Scalar(db, "select url_type_id from tx_url group by url_type_id order by count(*) desc limit 1");
        target = Scalar(db, ("select type_id from tx_type where type_id <> " + QByteArray::number(qint64(big)) +
                             " and edit_flag not in ('D', 'X') order by type_id limit 1")
                                .constData());
        rows = Scalar(db, "select count(*) from tx_url");
        folders = Scalar(db, "select count(*) from tx_type");
        sqlite3_close(db);
    }
    const QByteArray bigId = QByteArray::number(qint64(big)), targetId = QByteArray::number(qint64(target));
    std::printf("file: %ld bookmarks in %ld folders, %.0f MB; the largest folder holds %ld\n", rows, folders,
                QFileInfo(path).size() / 1e6,
                [&] {
                    sqlite3* db = nullptr;
                    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
                    const long n = Scalar(db, "select count(*) from tx_url where url_type_id = " + bigId);
                    sqlite3_close(db);
                    return n;
                }());

    SaveAsSeam seam;
    platform::SetMessageSeam(&seam);
    CTavlexApp tavlex;
    if (!tavlex_bench::StartWindow(tavlex)) return 1;
    QApplication::processEvents();
    // The steps on the file of many folders are short: three rounds of them,
    // each against its plain figure of the same round.
    bool ok = true;
    if (manyFolders > 0) {
        StepRounds rounds;
        constexpr int kRounds = 3;
        const qsizetype helpers = qApp->children().size();
        for (int round = 0; round < kRounds && ok; ++round) {
            // The closed file's items are freed a piece per turn: a round starts once they are.
            QElapsedTimer wait;
            wait.start();
            while (qApp->children().size() > helpers && wait.elapsed() < 60000)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            ok = RunFoldersFile(tavlex, foldersPath, rounds, round == kRounds - 1);
        }
        rounds.PrintAll();
    }

    // Open the file. Opening reads the file's properties, counts its folders
    // and bookmarks, lists its folders and clears the checking marks a crash
    // left: the plain figure does the same on a copy made before.
    const QString openCopy = dir.path() + QStringLiteral("/open-plain.tx");
    QFile::remove(openCopy);
    const bool openCopied = QFile::copy(path, openCopy);
    bool opened = false;
    Figures f = Measure(
        [&] {
            opened = tavlex.OpenBookmarkFile(path);
            QApplication::processEvents();
        },
        nullptr, 200);
    double plain = -1;
    if (openCopied) {
        sqlite3* db = nullptr;
        QElapsedTimer t;
        t.start();
        if (sqlite3_open(openCopy.toUtf8().constData(), &db) == SQLITE_OK &&
            sqlite3_exec(db, "pragma journal_mode = delete", nullptr, nullptr, nullptr) == SQLITE_OK &&
            tavlex_bench::PlainRead(db, "select * from tx_file") >= 0 &&
            tavlex_bench::PlainRead(db, "select count(*) from tx_type") >= 0 &&
            tavlex_bench::PlainRead(db, "select type_id, type_name, parent_id from tx_type where edit_flag not in ('D', 'X')") >= 0 &&
            sqlite3_exec(db, "update tx_url set url_ischecking = 'N' where url_ischecking = 'Y'", nullptr, nullptr, nullptr) == SQLITE_OK &&
            tavlex_bench::PlainRead(db, "select count(*) from tx_url") >= 0)
            plain = t.nsecsElapsed() / 1e9;
        sqlite3_close(db);
    }
    QFile::remove(openCopy);
    Print("open the file", f, plain, "its reads and its clearing of checking marks");
    CTabClassView* tree = GetFolderTreeView();
    CTavlexView* list = GetTavlexView();
    if (!opened || !tree || !list) {
        std::fprintf(stderr, "the window did not open the file\n");
        return 1;
    }
    auto item = [&](long id) { return tree->FindFolderItem(id, true); };
    const long marks = Scalar(tree->GetConnection()->GetConnection(),
                              "select count(*) from tx_url where url_ischecking = 'Y'");
    ok = ok && marks == 0;

    // Click the largest folder.
    long listed = 0;
    f = Measure([&] {
        tree->SelectItem(item(big));
        tavlex_bench::WaitForList(tree, 3600 * 1000);
        listed = list->GetItemCount();
    });
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        plain = tavlex_bench::PlainRead(db, list->BuildSelectSql().toUtf8());
        sqlite3_close(db);
    }
    Print("click the largest folder", f, plain, "select of its rows");

    // A click on the Name column's header sorts the listed rows.
    {
        QString sql = list->BuildSelectSql();
        const qsizetype at = sql.indexOf(QStringLiteral(" order by"), 0, Qt::CaseInsensitive);
        if (at >= 0) sql.truncate(at);
        sql += QStringLiteral(" order by url_name");
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        plain = tavlex_bench::PlainRead(db, sql.toUtf8());
        sqlite3_close(db);
    }
    QHeaderView* header = list->ReportView()->header();
    f = Measure([&] { emit header->sectionClicked(0); }, nullptr, 200);
    Print("sort by a header click", f, plain, "select ... order by");

    // Copy as Text and Copy as HTML of the whole folder, selected.
    list->SelectAll();
    QApplication::processEvents();
    const long selected = list->GetSelectedRows().size();
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        plain = tavlex_bench::PlainRead(db, "select url_address from tx_url where url_type_id = " + bigId);
        sqlite3_close(db);
    }
    bool copied = false;
    f = Measure([&] { copied = RunCommand(tavlex, ID_COPY_AS_TEXT); }, nullptr, 200);
    Print("copy as text", f, plain, "select of the addresses");
    ok = ok && copied && QApplication::clipboard()->text().count(QLatin1Char('\n')) == selected;
    f = Measure([&] { copied = RunCommand(tavlex, ID_COPY_AS_HTML); }, nullptr, 200);
    Print("copy as HTML", f, plain, "select of the addresses");
    ok = ok && copied;

    // Check Selected URLs, the checks held so that none starts.
    long plainSelected = 0;
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        plain = tavlex_bench::PlainRead(db, "select url_id from tx_url where url_type_id = " + bigId, &plainSelected);
        sqlite3_close(db);
    }
    tree->Scheduler().Suspend(true);
    f = Measure([&] { RunCommand(tavlex, ID_CHECK_URLS); }, nullptr, 200);
    Print("check selected URLs", f, plain, "select of the ids");
    const long queuedSelected = tree->Scheduler().Queue().GetCount();
    ok = ok && queuedSelected == plainSelected;
    tree->ClearCheckQueue();
    tree->Scheduler().Suspend(false);

    // File Properties, until the sheet shows (it is closed at once).
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        QElapsedTimer t;
        t.start();
        for (const char* sql : {"select count(*) from tx_url", "select count(*) from tx_type",
                                "select count(*) from tx_url where url_isvalid = 'Y'",
                                "select count(*) from tx_url where url_isupdated = 'Y'",
                                "select count(*) from tx_url where url_isduplicated = 'Y'"})
            Scalar(db, sql);
        plain = t.nsecsElapsed() / 1e9;
        sqlite3_close(db);
    }
    {
        const int shown = TimeUntilShown(tavlex, ID_FILE_PROPERTY, f,
                "file properties until shown", plain, "five counts");
        ok = ok && shown == 1;
    }

    // A search of the whole file whose status filter (updated) matches few rows.
    if (auto* pane = tavlex.MainWnd()->findChild<CSearchOptionsView*>()) {
        long plainHits = 0;
        {
            sqlite3* db = nullptr;
            sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            plain = tavlex_bench::PlainRead(db,
                                            "select url_id from tx_url where url_isvalid = 'Y' and "
                                            "url_isduplicated = 'N' and url_isupdated = 'Y' and url_address like "
                                            "'%example%'",
                                            &plainHits);
            sqlite3_close(db);
        }
        f = Measure([&] { PaneSearchUpdated(pane, QStringLiteral("example")); }, nullptr, 200);
        constexpr double kSearchStartDelay = 0.3;   // "Searching..." starts its search after this
        f.seconds = std::max(0.0, f.seconds - kSearchStartDelay);
        Print("search, few rows by status", f, plain, "select; after the 0.3 s start delay");
        std::printf("  hits listed %d, plain %ld\n", list->GetItemCount(), plainHits);
        ok = ok && list->GetItemCount() == plainHits;
    }

    // Scan for Duplicates.
    plain = PlainOnCopy(path, copy, {},
                        "update tx_url set url_isduplicated = 'Y' where url_id in (select url_id from (select "
                        "url_id, row_number() over (partition by url_address order by url_id) as n from tx_url) "
                        "where n > 1)");
    const long plainMarked = [&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        const long n = Scalar(db, "select count(*) from tx_url where url_isduplicated = 'Y'");
        sqlite3_close(db);
        return n;
    }();
    f = Measure([&] { list->MarkDuplicateUrls(); });
    Print("scan for duplicates", f, plain, "window-function update");
    const long marked = Scalar(tree->GetConnection()->GetConnection(),
                               "select count(*) from tx_url where url_isduplicated = 'Y'");
    ok = ok && marked == plainMarked;

    // Compress File. Its dialog waits its start delay before the task runs;
    // the rest is set against the same work done plainly on a copy.
    plain = PlainCompress(copy, path, dir.path() + QStringLiteral("/vacuum.tx"));
    const long before = Scalar(tree->GetConnection()->GetConnection(), "select count(*) from tx_url");
    f = Measure([&] { shell::CompressFile(); });
    f.seconds = std::max(0.0, f.seconds - TimeBudget::kDialogDelayMs / 1000.0);
    Print("compress file", f, plain, "counts, vacuum into, rename, reopen; after the 0.3 s start delay");
    ok = ok && tree->GetConnection() && Scalar(tree->GetConnection()->GetConnection(), "select count(*) from tx_url") == before;

    // Export the whole file to a Netscape file.
    {
        sqlite3* db = OpenCopy(path, copy);
        plain = db ? PlainExport(db, dir.path() + QStringLiteral("/plain.htm")) : -1;
        sqlite3_close(db);
    }
    tree->SelectItem(tree->GetFileNode(0));
    tavlex_bench::WaitForList(tree, 3600 * 1000);
    {
        PathAnswer chooser;
        chooser.path = dir.path() + QStringLiteral("/export.htm");
        f = Measure([&] { shell::ExportNetscape(); });
    }
    Print("export to Netscape", f, plain, "select and write");
    ok = ok && QFileInfo(dir.path() + QStringLiteral("/export.htm")).size() > rows * 20;

    // CSV and linked-HTML exports of the top folder with the most bookmarks
    // below it, through the command table.
    double linkedPlain = -1;
    qint64 linkedPlainBytes = 0;
    {
        sqlite3* db = OpenCopy(path, copy);
        const auto [top, below] = FullestTopFolder(db);
        const QByteArray subtree = SubtreeIds(db, top);
        plain = db ? PlainCsv(db, dir.path() + QStringLiteral("/plain.csv"), subtree) : -1;
        linkedPlain = db ? PlainLinkedPages(db, dir.path() + QStringLiteral("/plain-html"), top, &linkedPlainBytes) : -1;
        sqlite3_close(db);
        tree->SelectItem(item(top));
        tavlex_bench::WaitForList(tree, 3600 * 1000);
        std::printf("  exporting a folder with %ld bookmarks below it\n", below);
    }
    {
        PathAnswer chooser;
        chooser.path = dir.path() + QStringLiteral("/export.csv");
        f = Measure([&] { RunCommand(tavlex, ID_EXPORT_CSV); }, nullptr, 200);
    }
    Print("export to CSV", f, plain, "select and write of every column");
    ok = ok && QFileInfo(dir.path() + QStringLiteral("/export.csv")).size() > rows * 2;
    {
        PathAnswer chooser;
        chooser.path = dir.path() + QStringLiteral("/html");
        QDir().mkpath(chooser.path);
        f = Measure([&] { RunCommand(tavlex, ID_EXPORT_HTML); }, nullptr, 200);
        qint64 written = 0;
        for (const QFileInfo& fi : QDir(chooser.path).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
            written += fi.size();
        // The progress dialog starts its task after a fixed pause, in which the window only waits.
        const double whole = f.seconds;
        f.seconds = std::max(0.0, whole - TimeBudget::kDialogDelayMs / 1000.0);
        std::printf("  HTML export wrote %lld bytes (plain %lld); the whole step %.2f s\n", (long long)written,
                    (long long)linkedPlainBytes, whole);
    }
    Print("export to linked HTML", f, linkedPlain, "count, then each page's select and write; after the 0.3 s start delay");

    // Check File: every checkable bookmark read and queued, the checks held
    // so that none starts, beside a plain select of the same rows.
    long plainCheckable = 0;
    {
        sqlite3* db = OpenCopy(path, copy);
        const QByteArray sql = CCheckSelection::FileStatement().toUtf8();
        sqlite3_stmt* st = nullptr;
        QElapsedTimer t;
        t.start();
        if (db && sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) ++plainCheckable;
        plain = st ? t.nsecsElapsed() / 1e9 : -1;
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    tree->Scheduler().Suspend(true);
    f = Measure([&] { tree->CheckFile(); });
    Print("queue Check File", f, plain, "select of the rows");
    const long queued = tree->Scheduler().Queue().GetCount();
    ok = ok && queued == plainCheckable;
    tree->ClearCheckQueue();
    tree->Scheduler().Suspend(false);

    // The commands on a selection and on the largest folder.
    ok = RunSelectionCommands(tavlex, path, copy, big) && ok;

    // Move the largest folder's bookmarks by the menu command, then delete them.
    tavlex_bench::ChooserAnswer folderChooser;
    auto show = [&](long id) {
        tree->SelectItem(item(id));
        tavlex_bench::WaitForList(tree, 3600 * 1000);
        list->SelectAll();
        QApplication::processEvents();
        return list->GetItemCount();
    };
    const long moving = show(big);
    folderChooser.folder = target;
    plain = PlainOnCopy(path, copy, {}, "update tx_url set url_type_id = " + targetId + " where url_type_id = " + bigId);
    f = Measure([&] { list->MoveSelectedUrls(); });
    Print("move the largest folder", f, plain, "update");
    sqlite3* live = tree->GetConnection()->GetConnection();
    ok = ok && Scalar(live, "select count(*) from tx_url where url_type_id = " + bigId) == 0;

    // Dropped back on the largest folder's item, as a drag from the list ends.
    const long dropping = show(target);
    const QByteArray payload = CUrlDataSource::BuildPayload(list->SelectedUrlIds());
    plain = PlainOnCopy(path, copy, {}, "update tx_url set url_type_id = " + bigId + " where url_type_id = " + targetId);
    f = Measure([&] { tree->DropUrls(payload, item(big)); }, nullptr, 200);
    Print("drop them back", f, plain, "update");
    ok = ok && Scalar(live, "select count(*) from tx_url where url_type_id = " + targetId) == 0;

    const long deleting = show(big);
    plain = PlainOnCopy(path, copy, {}, "delete from tx_url where url_type_id = " + bigId);
    f = Measure([&] { list->DeleteSelectedUrls(); }, nullptr, 200);
    Print("delete them", f, plain, "delete");
    ok = ok && Scalar(live, "select count(*) from tx_url where url_type_id = " + bigId) == 0;

    // Delete, with the focus on the tree, of the top folder with the most bookmarks below it.
    const auto [top, below] = FullestTopFolder(live);
    const QByteArray subtree = SubtreeIds(live, top);
    plain = PlainOnCopy(path, copy, {},
                        "delete from tx_url where url_type_id in (" + subtree + "); delete from tx_type where type_id in (" +
                            subtree + ")");
    tree->SelectItem(item(top));
    tavlex_bench::WaitForList(tree, 3600 * 1000);
    tavlex.MainWnd()->activateWindow();
    tree->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    bool byCommand = false;
    f = Measure([&] { byCommand = RunCommand(tavlex, ID_EDIT_DELETE); }, nullptr, 200);
    if (!byCommand) {
        std::printf("  (Delete was not enabled for the tree: run through the tree's command)\n");
        f = Measure([&] { tree->DeleteFolder(); }, nullptr, 200);
    }
    Print("delete a folder tree", f, plain, "two deletes");
    std::printf("  %ld bookmarks in %d folders below it\n", below, int(subtree.count(',') + 1));
    ok = ok && Scalar(live, "select count(*) from tx_url where url_type_id in (" + subtree + ")") == 0 &&
         !item(top);

    // A folder of few bookmarks, one of them named with 50 MB: clicked, then
    // listed again as the end of an import lists it.
    {
        const long few = Scalar(live, "select url_type_id from tx_url group by url_type_id order by count(*), "
                                      "url_type_id limit 1");
        const QByteArray fewId = QByteArray::number(qint64(few));
        const bool named = tavlex_bench::Scalar(live, ("update tx_url set url_name = replace(hex(zeroblob(26214400)), "
                                                       "'0', 'n') where url_id = (select min(url_id) from tx_url "
                                                       "where url_type_id = " + fewId + ") returning 1").constData()) == 1;
        HTREEITEM other = item(Scalar(live, "select type_id from tx_type where type_id <> " + fewId +
                                                " and edit_flag not in ('D', 'X') order by type_id limit 1"));
        if (named && other && item(few)) {
            tree->SelectItem(other);
            tavlex_bench::WaitForList(tree, 3600 * 1000);
            f = Measure([&] {
                tree->SelectItem(item(few));
                tavlex_bench::WaitForList(tree, 3600 * 1000);
            });
            sqlite3* db = nullptr;
            sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            plain = tavlex_bench::PlainRead(db, list->BuildSelectSql().toUtf8());
            sqlite3_close(db);
            Print("click a folder with a 50 MB name", f, plain, "select of its rows");
            bool refreshed = false;
            f = Measure([&] { refreshed = list->RefreshList(); }, nullptr, 200);
            Print("list it again, as an import ends", f, plain, "select of its rows");
            ok = ok && refreshed && list->GetItemCount() > 0;
            // A search by name that hits it, in its folder and in the whole
            // file; the status flags the form starts with find it.
            auto* pane = tavlex.MainWnd()->findChild<CSearchOptionsView*>();
            const bool flagged = tavlex_bench::Scalar(live, ("update tx_url set url_isvalid = 'Y', url_isduplicated = "
                                                             "'N', url_isupdated = 'Y' where url_type_id = " + fewId +
                                                             " and length(url_name) > 1000000 returning 1").constData()) == 1;
            const QString needle = QStringLiteral("nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn");
            for (const bool wholeFile : {false, true}) {
                if (!pane || !flagged) break;
                db = nullptr;
                sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
                long plainHits = 0;
                plain = tavlex_bench::PlainRead(
                    db, ("select url_id, substr(url_name, 1, 2049) from tx_url where url_isvalid = 'Y' and "
                         "url_isduplicated = 'N' and url_isupdated = 'Y' and url_name like '%" + needle.toUtf8() + "%'" +
                         (wholeFile ? QByteArray() : " and url_type_id = " + fewId)).constData(),
                    &plainHits);
                sqlite3_close(db);
                f = Measure([&] { PaneSearchUpdated(pane, needle, 0, wholeFile); }, nullptr, 200);
                constexpr double kSearchStartDelay = 0.3;   // "Searching..." starts its search after this
                f.seconds = std::max(0.0, f.seconds - kSearchStartDelay);
                Print(wholeFile ? "search hitting it, whole file" : "search hitting it, its folder", f, plain,
                      "select; after the 0.3 s start delay");
                ok = ok && list->GetItemCount() == plainHits && list->GetItemCount() > 0 &&
                     list->GetItemText(0, 0).size() <= 2049;
            }
        } else {
            std::printf("  (no folder for the 50 MB name)\n");
        }
    }

    // File > Send with a mail program that stays a while, as xdg-email does
    // while the mail client it started is open.
    {
        tavlex_test::FakePrograms mail;
        mail.add(QStringLiteral("xdg-email"));
        mail.setStay(QStringLiteral("xdg-email"), 10);
        CMapiMail::SetProgramSearchPath({mail.dir()});
        const QString plainCopy = dir.path() + QStringLiteral("/send-plain.tx");
        QElapsedTimer t;
        t.start();
        plain = QFile::copy(path, plainCopy) ? t.nsecsElapsed() / 1e9 : -1;
        QFile::remove(plainCopy);
        f = Measure([&] { RunCommand(tavlex, ID_FILE_SEND_MAIL); }, nullptr, 500);
        Print("send the file", f, plain, "a copy of the file");
        QElapsedTimer wait;
        wait.start();
        while (!mail.wasRun(QStringLiteral("xdg-email")) && wait.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ok = ok && mail.wasRun(QStringLiteral("xdg-email"));
        CMapiMail::SetProgramSearchPath({});
    }

    // Save As, to a new file that the window then shows.
    {
        seam.savePath = dir.path() + QStringLiteral("/saved.tx");
        const QString plainCopy = dir.path() + QStringLiteral("/saved-plain.tx");
        QElapsedTimer t;
        t.start();
        plain = QFile::copy(path, plainCopy) ? t.nsecsElapsed() / 1e9 : -1;
        QFile::remove(plainCopy);
        f = Measure([&] { RunCommand(tavlex, ID_FILE_SAVE_AS); }, nullptr, 200);
        Print("save as", f, plain, "a copy of the file");
        ok = ok && QFileInfo(seam.savePath).size() > 0;
        seam.savePath.clear();
    }

    // Every export and import format on a file of 200,000 bookmarks.
    if (formatBookmarks > 0) ok = RunFormatCommands(tavlex, dir.path(), formatBookmarks) && ok;

    std::printf("listed %ld, queued for checking %ld (plain %ld), moved %ld, deleted %ld; marked as duplicated %ld "
                "(plain %ld); stale marks left %ld; selected %ld, queued %ld; dropped %ld\n",
                listed, queued, plainCheckable, moving, deleting, marked, plainMarked, marks, selected,
                queuedSelected, dropping);
    std::printf("targets: every longest gap under 0.1 s; every ratio at most 3\n");
    if (!ok) std::fprintf(stderr, "a step did not leave the file as expected\n");
    tavlex.ExitInstance();
    platform::SetMessageSeam(nullptr);
    return ok ? 0 : 2;
}
