/*
 * Walks a folder tree depth first through the virtual OnFile and OnFolder hooks, updating the
 * shared counters and watching the cancel flag at each entry.
 */
#include "util/CDirWalker.h"

#include "util/DirListing.h"

CDirWalker::CDirWalker(const QString& rootFolder, const QString& filePattern)
    : m_rootFolder(rootFolder), m_filePattern(filePattern) {
    if (!m_rootFolder.endsWith(QLatin1Char('/')))
        m_rootFolder += QLatin1Char('/');
}

CDirWalker::~CDirWalker() = default;

bool CDirWalker::OnFolder(const QString&) { return true; }

bool CDirWalker::OnFile(const QString&, const QString&) { return true; }

QString CDirWalker::NormalisePattern(const QString& pattern) {
    return pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
}

void CDirWalker::Walk() {
    // The protected root may have been changed by a subclass, and paths are built by plain
    // concatenation, so the trailing slash is checked again.
    if (!m_rootFolder.endsWith(QLatin1Char('/')))
        m_rootFolder += QLatin1Char('/');
    WalkFolder(m_rootFolder);
}

void CDirWalker::WalkFolder(const QString& folder) {
    for (const QFileInfo& info : DirListing::Files(folder, NormalisePattern(m_filePattern))) {
        if (m_cancel.load())
            break;
        // Counted before the callback, so an entry whose callback returns false still counts.
        ++m_fileCount;
        if (!OnFile(folder, info.fileName()))
            break;
    }
    for (const QFileInfo& info : DirListing::Folders(folder)) {
        if (m_cancel.load())
            break;
        ++m_folderCount;
        const QString path = folder + info.fileName() + QLatin1Char('/');
        // A false answer stops the remaining subfolders, and this one is not descended into.
        if (!OnFolder(path))
            break;
        if (m_recurse)
            WalkFolder(path);
    }
}
