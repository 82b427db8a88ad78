#include "impexp/CImportNetscape.h"

#include "impexp/CImportRelay.h"
#include "impexp/CImportRowWriter.h"
#include "impexp/CNetscapeParser.h"
#include "platform/CCheckedFileWriter.h"

#include <QFile>

bool CImportNetscape::Run() {
    CImportRowWriter sink(*this);
    const bool opened = ImportInto(sink);
    if (!sink.Finish() && GetError().isEmpty()) SetError(sink.FirstError());
    return opened && !IsAborted() && GetError().isEmpty();
}

bool CImportNetscape::ImportInto(CImportRowWriter& sink) {
    QFile file;
    QString error;
    // Only a regular file: a pipe would block the open, a device never end.
    if (!platform::OpenRegularFileForRead(file, m_strPath, &error)) {
        SetError(error);
        return false;
    }
    BeginCounting();
    // The parser counts the items (the sink sets the total) before it reads
    // them, on a thread of its own, so that parsing overlaps the inserts.
    const bool read =
        CImportRelay::Run(sink, [&file](IImportSink& queue) { return CNetscapeParser::ParseDevice(file, queue); });
    file.close();
    FlushProgress();
    m_nFolders = sink.FoldersAdded();
    m_nBookmarks = sink.BookmarksAdded();
    m_nSkipped = sink.ParseErrors();
    if (!read) SetError(QStringLiteral("Unable to read the file %1.").arg(m_strPath));
    else if (sink.Failures() > 0) SetError(sink.FirstError());
    else if (!sink.ReportedAnything() && !IsAborted())
        SetError(NothingFoundText(m_strPath, QStringLiteral("Netscape bookmarks")) +
                 (m_nSkipped > 0 ? QStringLiteral("\n") + sink.FirstParseError() : QString()));
    else if (m_nSkipped > 0 && !IsAborted())
        SetError(sink.ParseErrorSummary(m_strPath));
    return true;
}
