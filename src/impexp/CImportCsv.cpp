#include "impexp/CImportCsv.h"

#include "impexp/CCsvText.h"
#include "impexp/CImportRowWriter.h"
#include "impexp/HtmlText.h"

void CImportCsv::SetFields(const QStringList& columns) {
    m_fields.clear();
    for (const QString& c : columns)
        if (CCsvText::IsColumn(c)) m_fields << c;
}

QString CImportCsv::Refusal() const {
    if (m_lTargetFolderId < 0 || !m_hTargetItem) return QStringLiteral("Select a folder to import the CSV file into.");
    if (m_fields.isEmpty()) return QStringLiteral("At least one field will be selected!");
    return QString();
}

QString CImportCsv::Decode(const QByteArray& bytes) const { return DecodeTextFile(bytes); }

void CImportCsv::Parse(const QString& text, CImportRowWriter& sink) {
    if (text.contains(QChar(0))) return;   // a binary file
    const QList<QStringList> records = CCsvText::ParseRecords(text);
    m_nRecords = long(records.size());
    sink.SetTotal((unsigned long)records.size());
    for (const QStringList& fields : records) {
        if (!sink.KeepGoing()) break;
        ImportRowValues row;
        for (int i = 0; i < fields.size() && i < m_fields.size(); ++i) {
            const QString& column = m_fields.at(i);
            // The level is a number: its leading integer, 0 when there is none.
            row.append({column, column == QLatin1String("url_level")
                                    ? QString::number(CCsvText::LeadingInteger(fields.at(i)))
                                    : fields.at(i)});
        }
        sink.AddBookmarkRow(row);
    }
}

QString CImportCsv::FailureText(const CImportRowWriter& sink) const {
    return QStringLiteral("%1\n%2 of the %3 lines could not be imported.")
        .arg(sink.FirstError())
        .arg(sink.Failures())
        .arg(m_nRecords);
}
