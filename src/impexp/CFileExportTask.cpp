#include "impexp/CFileExportTask.h"

#include "impexp/HtmlText.h"

#include <QFile>

void CFileExportTask::TextOut::Put(const QString& text) { PutBytes(CrlfUtf8(text)); }

void CFileExportTask::TextOut::PutExact(const QString& text) { PutBytes(text.toUtf8()); }

void CFileExportTask::TextOut::PutBytes(const QByteArray& bytes) {
    if (m_failed) return;
    if (m_out.write(bytes) != bytes.size()) m_failed = true;
}

bool CFileExportTask::Run() {
    QFile file(m_strPath);
    if (m_strPath.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        SetError(QStringLiteral("Unable to create the file %1.").arg(m_strPath));
        return false;
    }
    const bool done = WriteTo(file);
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        SetError(WriteError());
        return false;
    }
    return done && GetError().isEmpty();
}

QString CFileExportTask::WriteError() const { return QStringLiteral("Unable to write the file %1.").arg(m_strPath); }
