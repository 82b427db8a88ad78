#include "impexp/CBookmarkFileReader.h"

#include "db/CQDDBRecordset.h"
#include "impexp/IImportSink.h"

#include <QSet>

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

struct Reader {
    CQDDBConnect& conn;
    IImportSink& sink;
    QSet<long> seen;

    bool level(long parentId) {
        Level l;
        if (!ReadRows(conn, QStringLiteral("select * from tx_type where \t\t parent_id = %1").arg(parentId),
                      QStringLiteral("type_id"), {QStringLiteral("type_id"), QStringLiteral("parent_id")},
                      &l.folderIds, l.folders))
            return false;
        if (!ReadRows(conn, QStringLiteral("select * from tx_url where \t\t url_type_id = %1").arg(parentId),
                      // A check that was running in the source is no check of this file.
                      QStringLiteral("url_id"),
                      {QStringLiteral("url_id"), QStringLiteral("url_type_id"), QStringLiteral("url_ischecking")}, nullptr,
                      l.bookmarks))
            return false;
        for (int i = 0; i < l.folders.size(); ++i) {
            if (!sink.KeepGoing()) return true;
            const long id = l.folderIds[i];
            if (seen.contains(id)) continue;
            seen.insert(id);
            const bool made = sink.BeginFolderRow(l.folders[i]);
            const bool ok = !made || level(id);
            sink.EndFolder();
            if (!ok) return false;
        }
        for (const ImportRowValues& row : l.bookmarks) {
            if (!sink.KeepGoing()) return true;
            sink.AddBookmarkRow(row);
        }
        return true;
    }
};

} // namespace

bool CBookmarkFileReader::Read(CQDDBConnect& source, IImportSink& sink) {
    Reader reader{source, sink, {0}};
    return reader.level(0);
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
