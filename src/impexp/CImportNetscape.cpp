#include "impexp/CImportNetscape.h"

#include "impexp/CImportRowWriter.h"
#include "impexp/CNetscapeParser.h"
#include "impexp/HtmlText.h"

#include <QFile>

bool CImportNetscape::Run() {
    CImportRowWriter sink(*this);
    const bool opened = ImportInto(sink);
    if (!sink.Finish() && GetError().isEmpty()) SetError(sink.FirstError());
    return opened && !IsAborted() && GetError().isEmpty();
}

bool CImportNetscape::ImportInto(CImportRowWriter& sink) {
    QFile file(m_strPath);
    if (m_strPath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        SetError(QStringLiteral("Unable to open the file %1.").arg(m_strPath));
        return false;
    }
    BeginCounting();
    const QByteArray bytes = file.readAll();
    file.close();
    const QString text = DecodeImportBytes(bytes, true);
    sink.SetTotal(CNetscapeParser::CountItems(text));
    CNetscapeParser::Parse(text, sink);
    FlushProgress();
    m_nFolders = sink.FoldersAdded();
    m_nBookmarks = sink.BookmarksAdded();
    m_nSkipped = sink.ParseErrors();
    if (sink.Failures() > 0) SetError(sink.FirstError());
    return true;
}
