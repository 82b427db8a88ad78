#include "impexp/CTextImportTask.h"

#include "impexp/CImportRowWriter.h"
#include "impexp/HtmlText.h"

#include <QFile>
#include <QFileInfo>

bool ReadImportFile(const QString& path, QByteArray& bytes, QString& error) {
    QFile file(path);
    if (path.isEmpty() || QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Unable to open the file %1.").arg(path);
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("Unable to read the file %1.").arg(path);
        return false;
    }
    return true;
}

bool CTextImportTask::Run() {
    CImportRowWriter sink(*this);
    const bool opened = ImportInto(sink);
    if (!sink.Finish() && GetError().isEmpty()) SetError(sink.FirstError());
    return opened && !IsAborted() && GetError().isEmpty();
}

bool CTextImportTask::ImportInto(CImportRowWriter& sink) {
    const QString refusal = Refusal();
    if (!refusal.isEmpty()) {
        SetError(refusal);
        return false;
    }
    QByteArray bytes;
    QString error;
    if (!ReadImportFile(m_strPath, bytes, error)) {
        SetError(error);
        return false;
    }
    BeginCounting();
    Parse(Decode(bytes), sink);
    FlushProgress();
    m_nFolders = sink.FoldersAdded();
    m_nBookmarks = sink.BookmarksAdded();
    m_nFailures = sink.Failures();
    if (m_nFailures > 0) SetError(FailureText(sink));
    else if (!sink.ReportedAnything() && !IsAborted() && GetError().isEmpty())
        SetError(NothingFoundText(m_strPath, ItemsName()));
    return true;
}

QString CTextImportTask::Decode(const QByteArray& bytes) const { return DecodeImportBytes(bytes, false); }

QString CTextImportTask::FailureText(const CImportRowWriter& sink) const { return sink.FailureSummary(); }
