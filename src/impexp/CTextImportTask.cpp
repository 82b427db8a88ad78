/*
 * Runs one text-file import. Run puts a row writer around ImportInto. ImportInto checks Refusal,
 * reads the bytes and decodes them in RunAside, then hands the text to the subclass's Parse. It
 * then stores the writer's counts and picks a single message: failed rows first, then an error or
 * abort already set, then nothing found, then parse errors. Breathe is asked before decoding and
 * again before parsing, and a false answer skips the steps after it.
 */
#include "impexp/CTextImportTask.h"

#include "impexp/CImportRowWriter.h"
#include "impexp/HtmlText.h"
#include "platform/CCheckedFileWriter.h"

#include <QFile>

bool ReadImportFile(const QString& path, QByteArray& bytes, QString& error) {
    QFile file;
    // Only a regular file: a pipe would block the open, a device never end.
    if (!platform::OpenRegularFileForRead(file, path, &error)) return false;
    // readAll keeps what it got, so error() is checked to catch a read that failed partway.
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
    // The writer's first error is used only when no earlier error was set.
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
    bool read = false;
    RunAside([&] { read = ReadImportFile(m_strPath, bytes, error); });
    if (!read) {
        SetError(error);
        return false;
    }
    BeginCounting();
    bool cutEnd = false;
    if (sink.Breathe()) {
        // A file of many megabytes takes a while to decode: off the window's thread.
        QString text;
        RunAside([&] { text = Decode(bytes, &cutEnd); });
        // The raw bytes are released before parsing, so only the text is held while the parse
        // runs.
        bytes = QByteArray();
        if (cutEnd) sink.Error(CutCharacterText());
        if (sink.Breathe()) Parse(text, sink);
    }
    FlushProgress();
    // The counts are stored whatever message is then chosen.
    m_nFolders = sink.FoldersAdded();
    m_nBookmarks = sink.BookmarksAdded();
    m_nFailures = sink.Failures();
    if (m_nFailures > 0) SetError(FailureText(sink));
    else if (IsAborted() || !GetError().isEmpty())
        return true;
    else if (!sink.ReportedAnything())
        SetError(NothingFoundText(m_strPath, ItemsName()) +
                 (sink.ParseErrors() > 0 ? QStringLiteral("\n") + sink.FirstParseError() : QString()));
    else if (sink.ParseErrors() > 0)
        SetError(sink.ParseErrorSummary(m_strPath));
    return true;
}

QString CTextImportTask::Decode(const QByteArray& bytes, bool* cutEnd) const {
    return DecodeImportBytes(bytes, false, nullptr, cutEnd);
}

QString CTextImportTask::FailureText(const CImportRowWriter& sink) const { return sink.FailureSummary(); }
