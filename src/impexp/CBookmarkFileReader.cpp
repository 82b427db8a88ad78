#include "impexp/CBookmarkFileReader.h"

#include "db/CQDDBRecordset.h"
#include "impexp/IImportSink.h"

#include <QSet>

#include <vector>

namespace {

struct Level {
    QList<long> folderIds;
    QList<ImportRowValues> folders;
    QList<ImportRowValues> bookmarks;
};

// The rows of a select; every column but the skipped ones, empty values left out.
bool ReadRows(CQDDBConnect& conn, const QString& sql, const QString& idColumn, const QStringList& skip,
              QList<long>* ids, QList<ImportRowValues>& rows) {
    CQDDBRecordset rs(&conn);
    if (!rs.Open(sql)) return false;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        long id = 0;
        rs.GetFieldLong(idColumn, id);
        if (id < 0) continue;
        ImportRowValues row;
        for (int i = 0; i < rs.GetFieldCount(); ++i) {
            const QString name = rs.GetFieldName(i);
            if (skip.contains(name, Qt::CaseInsensitive)) continue;
            QString v;
            rs.GetFieldTextAt(i, v);
            if (!v.isEmpty()) row.append({name, v});
        }
        if (ids) ids->append(id);
        rows.append(row);
    }
    return true;
}

// The check actions that reach outside the program: a mail to the address
// the file names, a page copy into the folder it names, a sound it names.
// Another file's bookmarks come in with them switched off, their values
// kept, so the user turns them on knowingly.
void SwitchOffOutsideActions(ImportRowValues& row) {
    static const char* const kActions[] = {"url_send_mail", "url_downld_file", "url_play_wave"};
    for (auto& [name, value] : row)
        for (const char* action : kActions)
            if (name.compare(QLatin1String(action), Qt::CaseInsensitive) == 0) value = QStringLiteral("N");
}

struct Reader {
    CQDDBConnect& conn;
    IImportSink& sink;
    QSet<long> seen;

    bool readLevel(long parentId, Level& l) {
        if (!ReadRows(conn, QStringLiteral("select * from tx_type where \t\t parent_id = %1").arg(parentId),
                      QStringLiteral("type_id"), {QStringLiteral("type_id"), QStringLiteral("parent_id")},
                      &l.folderIds, l.folders))
            return false;
        if (!ReadRows(conn, QStringLiteral("select * from tx_url where \t\t url_type_id = %1").arg(parentId),
                      // A check that was running in the source is no check of this file.
                      QStringLiteral("url_id"),
                      {QStringLiteral("url_id"), QStringLiteral("url_type_id"), QStringLiteral("url_ischecking")},
                      nullptr, l.bookmarks))
            return false;
        for (ImportRowValues& row : l.bookmarks) SwitchOffOutsideActions(row);
        return true;
    }

    // Depth first with a stack of open levels rather than a call per level,
    // so that no depth of nesting runs out of stack. Each open level is a
    // folder begun in the sink; it ends when its level is done, stopped or failed.
    bool read() {
        struct Open {
            Level level;
            int next = 0;   // the next of its folders
        };
        std::vector<Open> open(1);
        if (!readLevel(0, open.back().level)) return false;
        bool ok = true;
        for (;;) {
            bool descended = false;
            bool done = !ok;   // a failed level below ends every level above it
            while (!done && open.back().next < open.back().level.folders.size()) {
                if (!sink.KeepGoing()) {
                    done = true;
                    break;
                }
                Open& at = open.back();
                const int i = at.next++;
                const long id = at.level.folderIds[i];
                if (seen.contains(id)) continue;
                seen.insert(id);
                if (!sink.BeginFolderRow(at.level.folders[i])) {
                    sink.EndFolder();
                    continue;
                }
                Open child;
                if (!readLevel(id, child.level)) {
                    sink.EndFolder();
                    ok = false;
                    done = true;
                    break;
                }
                open.push_back(std::move(child));
                descended = true;
                break;
            }
            if (descended) continue;
            if (!done) {
                for (const ImportRowValues& row : open.back().level.bookmarks) {
                    if (!sink.KeepGoing()) break;
                    sink.AddBookmarkRow(row);
                }
            }
            open.pop_back();
            if (open.empty()) return ok;
            sink.EndFolder();
        }
    }
};

} // namespace

bool CBookmarkFileReader::Read(CQDDBConnect& source, IImportSink& sink) {
    Reader reader{source, sink, {0}};
    return reader.read();
}

long CBookmarkFileReader::CountRows(CQDDBConnect& source) {
    long total = 0;
    for (const char* sql : {"select count(*) as TCount from tx_type", "select count(*) as UCount from tx_url"}) {
        CQDDBRecordset rs(&source);
        long n = 0;
        if (!rs.Open(QString::fromLatin1(sql)) || rs.IsEOF() || !rs.GetFieldLongAt(0, n)) return -1;
        total += n;
    }
    return total;
}
