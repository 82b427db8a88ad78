#include "impexp/CImportIEFavorites.h"

#include "impexp/CFavoritesReader.h"
#include "impexp/CImportRowWriter.h"

#include <QFileInfo>

bool CImportIEFavorites::Run() {
    const QFileInfo root(m_strPath);
    if (m_strPath.isEmpty() || !root.isDir()) {
        SetError(QStringLiteral("Unable to open the directory %1.").arg(m_strPath));
        return false;
    }
    CImportRowWriter sink(*this);
    // The progress dialog counted the files; without it the bar stays as it is.
    QString failed;
    // A shortcut of megabytes is read and decoded beside the window's thread.
    const bool listed = CFavoritesReader::Read(m_strPath, m_bIncludeSubdir, sink, &failed,
                                               [this](const std::function<void()>& read) { RunAside(read); });
    const bool committed = sink.Finish();
    FlushProgress();
    m_nFolders = sink.FoldersAdded();
    m_nBookmarks = sink.BookmarksAdded();
    if (!listed) SetError(QStringLiteral("Unable to open the directory %1.").arg(failed));
    else if (sink.Failures() > 0 || !committed) SetError(sink.FirstError());
    return listed && committed && !IsAborted() && sink.Failures() == 0;
}
