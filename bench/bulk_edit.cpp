// Bulk edits of many bookmarks in the real main window (offscreen): a file of
// 200 folders with 20,000 bookmarks in one of them (2,000 of which repeat an
// address of another, some in other case). The bookmarks are selected in the
// list and moved by a drop on a folder, moved by the menu command, copied,
// deleted; then the file is scanned for duplicates. For each: seconds, the
// longest the window went without handling a 10 ms timer, the commits on the
// window's connection, and the same change as one plain SQLite transaction
// on a copy of the file as it was before, with the ratio.
//
//   bulk_edit [--bookmarks N] [--repeats N]
#include "BookmarkGenerator.h"
#include "MainWindowStart.h"
#include "WindowSteps.h"

#include "db/CQDDBConnect.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "views/CUrlDataSource.h"

#include <QApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using tavlex_bench::ChooserAnswer;
using tavlex_bench::Figures;
using tavlex_bench::PlainOnCopy;
using tavlex_bench::YesSeam;

// Runs the command on the window's connection, timing it and the gaps of a 10 ms timer.
Figures Measure(CQDDBConnect* conn, const std::function<void()>& command) {
    return tavlex_bench::Measure(command, conn->GetConnection());
}

void Print(const char* what, const Figures& f, double plain, long rows) {
    std::printf("%-22s %7.2f s  longest gap %6.3f s (ending at %.2f s)  commits %5d  | plain %6.3f s  ratio %6.1f  "
                "(%ld rows)\n",
                what, f.seconds, f.longestGap, f.gapEnd, f.commits, plain, plain > 0 ? f.seconds / plain : 0.0, rows);
}

long Scalar(CQDDBConnect* conn, const QByteArray& sql) {
    return tavlex_bench::Scalar(conn->GetConnection(), sql.constData());
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    tavlex_bench::UsePrivateHome(home.path());
    QApplication app(argc, argv);
    int bookmarks = 20000, repeats = 2000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray a = argv[i];
        if (a == "--bookmarks") bookmarks = std::max(10, atoi(argv[i + 1]));
        else if (a == "--repeats") repeats = std::max(0, atoi(argv[i + 1]));
    }
    repeats = std::min(repeats, bookmarks / 2);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/bulk.tx");
    const QString copy = dir.path() + QStringLiteral("/plain.tx");
    QString error;
    if (!tavlex_bench::GenerateBookmarkFile(path, 200, 0, 1000, &error)) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(error));
        return 1;
    }
    std::vector<long> folders;
    {
        CQDDBConnect conn;
        if (!conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) return 1;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(conn.GetConnection(), "select type_id from tx_type where parent_id = 0 order by type_id",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) folders.push_back(long(sqlite3_column_int64(st, 0)));
        sqlite3_finalize(st);
        if (folders.size() < 4) return 1;
        // All bookmarks in the first folder, as an import leaves them; every
        // k-th one repeats the address of the one before it, every other time in upper case.
        const int k = repeats > 0 ? std::max(1, bookmarks / repeats) : bookmarks + 1;
        repeats = repeats > 0 ? bookmarks / k : 0;   // what the fill plants
        const QString sql = QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
            "insert into tx_url (url_id, url_name, url_address, url_level, url_notes, url_isvalid, url_isduplicated, "
            "url_isupdated, url_ischecking, url_auto_check, url_chk_interval, url_interval_value, url_type_id, edit_flag) "
            "select 1000000 + i, 'Bookmark ' || i || ' of O''Neil', "
            "case when i % %2 = 0 then (case when i % (2 * %2) = 0 then upper('http://www.example' || (i - 1) || '.com/page.html') "
            "else 'http://www.example' || (i - 1) || '.com/page.html' end) else 'http://www.example' || i || '.com/page.html' end, "
            "3, 'notes', 'Y', 'N', 'Y', 'N', 'N', 1, 'D', %3, 'A' from n")
                                .arg(bookmarks)
                                .arg(k)
                                .arg(folders.at(0));
        if (!conn.Execute(sql)) {
            std::fprintf(stderr, "fill: %s\n", qPrintable(conn.GetLastError()));
            return 1;
        }
    }
    YesSeam seam;
    platform::SetMessageSeam(&seam);
    CTavlexApp tavlex;
    if (!tavlex_bench::StartMainWindow(tavlex, path)) return 1;
    CTabClassView* tree = GetFolderTreeView();
    CTavlexView* list = GetTavlexView();
    if (!tree || !list) return 1;
    CQDDBConnect* conn = tree->GetConnection();
    auto item = [&](long id) { return tree->FindFolderItem(id, true); };
    auto show = [&](long id) {
        tree->SelectItem(item(id));
        tavlex_bench::WaitForList(tree, 120000);
        list->SelectAll();
        QApplication::processEvents();
        return list->GetItemCount();
    };
    auto inFolder = [&](long id) {
        return Scalar(conn, "select count(*) from tx_url where url_type_id = " + QByteArray::number(qint64(id)));
    };
    const QByteArray f0 = QByteArray::number(qint64(folders[0])), f1 = QByteArray::number(qint64(folders[1])),
                     f2 = QByteArray::number(qint64(folders[2])), f3 = QByteArray::number(qint64(folders[3]));
    std::printf("file: 200 folders, %d bookmarks in one, %d repeated addresses planted\n", bookmarks, repeats);
    bool ok = true;

    // Move by a drop on a folder of the tree.
    long rows = show(folders[0]);
    double plain = PlainOnCopy(path, copy, {}, "update tx_url set url_type_id = " + f1 + " where url_type_id = " + f0);
    // The payload is made when the drag starts; the drop is measured.
    const QByteArray payload = CUrlDataSource::BuildPayload(list->SelectedUrlIds());
    Figures f = Measure(conn, [&] { tree->DropUrls(payload, item(folders[1])); });
    Print("move by drop", f, plain, rows);
    ok = ok && inFolder(folders[1]) == bookmarks;

    // Move by the menu command.
    ChooserAnswer chooser;
    rows = show(folders[1]);
    chooser.folder = folders[2];
    plain = PlainOnCopy(path, copy, {}, "update tx_url set url_type_id = " + f2 + " where url_type_id = " + f1);
    f = Measure(conn, [&] { list->MoveSelectedUrls(); });
    Print("move by menu", f, plain, rows);
    ok = ok && inFolder(folders[2]) == bookmarks;

    // Copy to another folder.
    rows = show(folders[2]);
    chooser.folder = folders[3];
    plain = PlainOnCopy(path, copy, {},
                        "insert into tx_url select url_id + 1000000, url_name, url_address, url_level, url_notes, "
                        "url_keywords, url_needauth, url_authname, url_isvalid, url_isduplicated, 'N', url_isupdated, "
                        "url_lastacctime, url_lastchktime, url_lastmfytime, url_doctype, url_doclen, url_auto_check, "
                        "url_chk_interval, url_interval_value, url_star_datetime, " + f3 + ", url_authpwd, "
                        "url_updatettl, url_updateaddr, url_chk_method, url_chk_ignore, url_imp_title, url_imp_addr, "
                        "url_imp_desc, url_imp_keywds, url_imp_others, url_do_update, url_do_failed, url_show_msgbox, "
                        "url_play_wave, url_wave_path, url_send_mail, url_mailto, url_mail_whys, url_mail_visited, "
                        "url_downld_file, url_downld_path, url_downld_visited, 'A', url_dologs from tx_url "
                        "where url_type_id = " + f2);
    f = Measure(conn, [&] { list->CopySelectedUrls(); });
    Print("copy to folder", f, plain, rows);
    ok = ok && inFolder(folders[3]) == bookmarks;

    // Delete the originals.
    rows = show(folders[2]);
    plain = PlainOnCopy(path, copy, {}, "delete from tx_url where url_type_id = " + f2);
    f = Measure(conn, [&] { list->DeleteSelectedUrls(); });
    Print("delete", f, plain, rows);
    ok = ok && inFolder(folders[2]) == 0;

    // Scan the file (the copies) for duplicates.
    rows = Scalar(conn, "select count(*) from tx_url");
    plain = PlainOnCopy(path, copy, "create index tx_url_address on tx_url(url_address)",
                        "update tx_url set url_isduplicated = 'Y' where exists (select 1 from tx_url t where "
                        "t.url_address = tx_url.url_address and t.url_id < tx_url.url_id)");
    f = Measure(conn, [&] { list->MarkDuplicateUrls(); });
    Print("scan for duplicates", f, plain, rows);
    const long marked = Scalar(conn, "select count(*) from tx_url where url_isduplicated = 'Y'");
    std::printf("marked as duplicated: %ld (planted %d)\n", marked, repeats);
    ok = ok && marked == repeats;
    std::printf("targets: every ratio at most 5, every longest gap under 0.1 s\n");
    if (!ok) std::fprintf(stderr, "a command did not leave the file as expected\n");
    tavlex.ExitInstance();
    platform::SetMessageSeam(nullptr);
    return ok ? 0 : 2;
}
