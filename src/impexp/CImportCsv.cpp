#include "impexp/CImportCsv.h"

#include "impexp/CCsvText.h"
#include "impexp/CImportRowWriter.h"
#include "platform/TextEncoding.h"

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

QString CImportCsv::Decode(const QByteArray& bytes, bool* cutEnd) const { return platform::DecodeMarkedText(bytes, false, nullptr, nullptr, cutEnd); }

void CImportCsv::Parse(const QString& text, CImportRowWriter& sink) {
    if (text.contains(QChar(0))) return;   // a binary file
    // The lines are the total, as records are read one after the other.
    sink.SetTotal((unsigned long)(text.count(QLatin1Char('\n')) + (text.endsWith(QLatin1Char('\n')) ? 0 : 1)));
    CCsvText::Reader reader(text, [&sink] { return sink.Breathe(); });
    // The row is written before the next record is read, and the text outlives it.
    reader.ShareLongValues(true);
    QStringList fields;
    m_nRecords = 0;
    while (sink.KeepGoing() && reader.Next(fields)) {
        ++m_nRecords;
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
    if (reader.OpenQuoteLine() > 0)
        sink.Error(QStringLiteral("The quote that opens on line %1 is never closed: its value was read up to the end "
                                  "of that line, and the lines after it as records of their own.")
                       .arg(reader.OpenQuoteLine()));
}

QString CImportCsv::FailureText(const CImportRowWriter& sink) const {
    if (sink.Stopped()) return sink.FirstError();   // says itself how many went in
    return QStringLiteral("%1\n%2 of the %3 lines could not be imported.")
        .arg(sink.FirstError())
        .arg(sink.Failures())
        .arg(m_nRecords);
}
