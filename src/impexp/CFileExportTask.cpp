#include "impexp/CFileExportTask.h"

#include "impexp/HtmlText.h"

#include "platform/CCheckedFileWriter.h"

void CFileExportTask::TextOut::Put(const QString& text) { PutBytes(CrlfUtf8(text)); }

void CFileExportTask::TextOut::PutExact(const QString& text) { PutBytes(text.toUtf8()); }

void CFileExportTask::TextOut::PutBytes(const QByteArray& bytes) {
    if (m_failed) return;
    if (m_out.write(bytes) != bytes.size()) m_failed = true;
}

bool CFileExportTask::Run() {
    // The earlier file stays whole until the new one is written in full.
    platform::CCheckedFileDevice file(m_strPath);
    // The disk is written beside the window: a slow disk never holds it.
    file.Writer().SetWriteBeside(true);
    if (m_strPath.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        const QString refusal = platform::NotRegularFileRefusal(m_strPath);
        SetError(!refusal.isEmpty() ? refusal
                                    : QStringLiteral("Unable to create the file %1.").arg(m_strPath) +
                                          (file.Writer().Failed() ? QStringLiteral("\n") + file.Writer().Reason()
                                                                  : QString()));
        return false;
    }
    m_pOut = &file;
    const bool done = WriteTo(file);
    // What was walked is kept, also after Cancel; a failed write keeps nothing.
    const bool written = !file.Writer().Failed() && file.Commit();
    m_pOut = nullptr;
    if (!written) {
        SetError(file.Writer().ErrorText());
        return false;
    }
    return done && GetError().isEmpty();
}

QString CFileExportTask::WriteError() const {
    if (m_pOut && m_pOut->Writer().Failed()) return m_pOut->Writer().ErrorText();
    return QStringLiteral("Unable to write the file %1.").arg(m_strPath);
}
