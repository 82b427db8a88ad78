/*
 * Writes the title line and then one CSV line per bookmark, each holding the columns SetFields
 * kept, in their order. The folder walk visits each folder's own bookmarks before it goes deeper.
 * CsvWriter is the walk's visitor: it reads every kept field from the row, joins them with
 * CCsvText::JoinFields and puts the line, ended by CR LF, into the shared TextOut. With no kept
 * columns, only the title line is written.
 */
#include "impexp/CExportCsv.h"

#include "db/CQDDBRecordset.h"
#include "impexp/CCsvText.h"
#include "impexp/CFolderWalker.h"
#include "impexp/IFolderVisitor.h"

namespace {

class CsvWriter : public IFolderVisitor {
public:
    CsvWriter(CFileExportTask::TextOut& out, const QStringList& fields) : m_out(out), m_fields(fields) {}

    Order WalkOrder() const override { return BookmarksFirst; }
    QStringList BookmarkColumns() const override { return m_fields; }
    bool EnterFolder(const FolderVisit&) override { return true; }

    QString Bookmark(const FolderVisit&, CQDDBRecordset& row) override {
        QStringList values;
        for (const QString& f : m_fields) {
            // A fresh v for each field, so no value carries over into the next column.
            QString v;
            row.GetFieldText(f, v);
            values << v;
        }
        // Line breaks inside a value go out as they are stored.
        const QString line = CCsvText::JoinFields(values);
        m_out.PutExact(line + QStringLiteral("\r\n"));
        return line;
    }

private:
    CFileExportTask::TextOut& m_out;
    QStringList m_fields;
};

} // namespace

void CExportCsv::SetFields(const QStringList& columns) {
    m_fields.clear();
    for (const QString& c : columns)
        if (CCsvText::IsColumn(c)) m_fields << c;
}

bool CExportCsv::WriteTo(QIODevice& device) {
    CountTarget();
    TextOut out(device);
    out.Put(QString::fromLatin1(CCsvText::kTitleLine) + QLatin1Char('\n'));
    bool done = false;
    if (GetTree() && m_hTargetItem && !m_fields.isEmpty()) {
        CsvWriter writer(out, m_fields);
        CFolderWalker walker(*this, writer);
        done = walker.Walk(m_hTargetItem);
    }
    FlushProgress();
    // The result is true only when the walk ran to its end and every write reached the device.
    if (out.Failed()) SetError(WriteError());
    return done && !out.Failed();
}
