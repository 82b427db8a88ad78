/*
 * Mirrors the target folder tree on disk through a walk that takes each folder's bookmarks before
 * its sub-folders. FavoritesWriter keeps a stack of open directories. EnterFolder pushes the root
 * at depth 0 or a new sub-directory, Bookmark writes one shortcut file into the top directory, and
 * LeaveFolder pops it. Names used in each directory during the run are tracked in lower case, and
 * the written and failed counts go straight into the task's counters. Run checks and creates the
 * root, walks, syncs once if anything was written, and reports.
 */
#include "impexp/CExportIEFavorites.h"

#include "db/CQDDBRecordset.h"
#include "impexp/CFolderWalker.h"
#include "impexp/IFolderVisitor.h"
#include "impexp/InternetShortcut.h"
#include "platform/CCheckedFileWriter.h"
#include "util/PathUtil.h"
#include "views/CTabClassView.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <vector>

namespace {

class FavoritesWriter : public IFolderVisitor {
public:
    // The counters are held by reference, so they must outlive the writer.
    FavoritesWriter(const QString& root, long& written, long& failures)
        : m_root(root), m_written(written), m_failures(failures) {}

    // The system's reason of the first shortcut not written.
    QString FirstFailure() const { return m_firstFailure; }

    Order WalkOrder() const override { return BookmarksFirst; }
    QStringList BookmarkColumns() const override { return {QStringLiteral("url_name"), QStringLiteral("url_address")}; }

    bool EnterFolder(const FolderVisit& f) override {
        if (f.depth == 0) {
            // The root is pushed as given, with no name check; Run has already created it.
            open(m_root);
            return true;
        }
        Dir& parent = m_open.back();
        // Unlabelled folders are numbered per parent from 0, giving "Untitled 0", "Untitled 1" and
        // so on.
        const QString label = f.label.isEmpty()
                                  ? QStringLiteral("Untitled %1").arg(parent.untitledFolders++)
                                  : f.label;
        const QString base = CExportIEFavorites::FileNameOf(label, QStringLiteral("Untitled"));
        // A name taken in this run, or held by a file or a link, gets a number.
        QString path;
        // For example, if "News" is taken, the loop tries "News (2)", then "News (3)", up to n =
        // 9999. An existing directory of a free name is used again. A name is claimed in dirs
        // before the directory is made.
        for (int n = 1; path.isEmpty() && n < 10000; ++n) {
            const QString name = n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n);
            if (parent.dirs.contains(name.toLower())) continue;
            const QFileInfo there(parent.path + name);
            if (there.isSymLink() || (there.exists() && !there.isDir())) continue;
            parent.dirs.insert(name.toLower());
            path = MakeSubDirectory(parent.path, name);
            if (path.isEmpty()) {
                ++m_failures;
                return false;   // it and everything below it are left out
            }
        }
        // No free name was found in 9999 tries, so the folder is not entered.
        if (path.isEmpty()) return false;
        open(path);
        return true;
    }

    QString Bookmark(const FolderVisit&, CQDDBRecordset& row) override {
        QString name, address;
        row.GetFieldText(QStringLiteral("url_name"), name);
        row.GetFieldText(QStringLiteral("url_address"), address);
        // A bookmark without an address writes no file and is counted neither as written nor as
        // failed.
        if (address.isEmpty()) return name + QStringLiteral(".url");
        Dir& dir = m_open.back();
        // Unnamed bookmarks are numbered per directory from 0, the same way as unnamed folders.
        if (name.isEmpty()) name = QStringLiteral("Untitled %1").arg(dir.untitledFiles++);
        const QString base = CExportIEFavorites::FileNameOf(name, QStringLiteral("Untitled"));
        for (int n = 1; n < 10000; ++n) {
            const QString candidate = n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n);
            const QString key = candidate.toLower();
            if (dir.files.contains(key)) continue;
            const QFileInfo there(dir.path + candidate + QStringLiteral(".url"));
            // A candidate is skipped when its .url path is a link or a directory; an existing
            // regular file with that name is not skipped.
            if (there.isSymLink() || there.isDir()) continue;
            // The name is claimed before writing, so a failed write still keeps later bookmarks
            // off it.
            dir.files.insert(key);
            // Synced all at once at the end of the run: a sync per file takes minutes for many.
            QString why;
            if (WriteInternetShortcut(dir.path, candidate, address, &why, false)) {
                ++m_written;
            } else {
                ++m_failures;
                if (m_firstFailure.isEmpty()) m_firstFailure = why;
            }
            return candidate + QStringLiteral(".url");
        }
        // Every candidate name was taken: nothing is written and a failure is counted.
        ++m_failures;
        return base + QStringLiteral(".url");
    }

    void LeaveFolder(const FolderVisit&) override { m_open.pop_back(); }

private:
    void open(const QString& path) {
        m_open.emplace_back();
        m_open.back().path = path;
    }

    struct Dir {
        QString path;   // ends with "/"
        QSet<QString> files, dirs;   // names taken in this run, lower case
        long untitledFiles = 0, untitledFolders = 0;
    };
    QString m_root;
    long& m_written;
    long& m_failures;
    std::vector<Dir> m_open;
    QString m_firstFailure;
};

// Cuts a name to at most max bytes of UTF-8 without splitting a character.
QString CutToBytes(const QString& name, int max) {
    // For example, with max 4, "aé€" (1 + 2 + 3 bytes) keeps "aé" (3 bytes), because adding €
    // would make 6. A high surrogate with the character after it counts as one character, and a
    // high surrogate at the very end is taken alone.
    if (name.toUtf8().size() <= max) return name;
    QString out;
    int bytes = 0;
    for (int i = 0; i < name.size(); ++i) {
        const bool pair = name.at(i).isHighSurrogate() && i + 1 < name.size();
        const QString c = pair ? name.mid(i, 2) : name.mid(i, 1);
        const int n = int(c.toUtf8().size());
        if (bytes + n > max) break;
        out += c;
        bytes += n;
        if (pair) ++i;
    }
    return out;
}

} // namespace

// The name is cut first, then made safe, then stripped of trailing blanks and dots, then made safe
// again, so a name the stripping leaves empty gets the fallback.
QString CExportIEFavorites::FileNameOf(const QString& name, const QString& fallback) {
    // Blanks and dots at the end make names the other system cannot open.
    QString safe = SafeFileName(CutToBytes(name, kMaxNameBytes), fallback);
    while (!safe.isEmpty() && (safe.endsWith(QLatin1Char(' ')) || safe.endsWith(QLatin1Char('.')))) safe.chop(1);
    return SafeFileName(safe, fallback);
}

bool CExportIEFavorites::Run() {
    QString root = QDir::fromNativeSeparators(m_strPath);
    // The trailing "/" is needed because Dir paths are joined by plain concatenation.
    if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
    const QString refusal = platform::NotFolderRefusal(m_strPath);
    if (!refusal.isEmpty()) {
        SetError(refusal);
        return false;
    }
    // mkpath creates any missing parents and accepts a directory that is already there.
    if (m_strPath.isEmpty() || !QDir().mkpath(root) || !QFileInfo(root).isDir()) {
        SetError(QStringLiteral("Unable to create the directory %1.").arg(m_strPath));
        return false;
    }
    CountTarget();
    CTabClassView* tree = GetTree();
    bool done = false;
    QString firstFailure;
    platform::CFileSystemSync sync(root);
    if (tree && m_hTargetItem) {
        FavoritesWriter writer(root, m_nWritten, m_nFailures);
        CFolderWalker walker(*this, writer);
        done = walker.Walk(m_hTargetItem);
        firstFailure = writer.FirstFailure();
    }
    FlushProgress();
    QString syncFailure;
    bool synced = true;
    // The one sync may take seconds after many files: beside the window's thread.
    if (m_nWritten > 0) RunAside([&] { synced = sync.Sync(&syncFailure); });
    if (!synced) {
        SetError(QStringLiteral("The shortcuts written into %1 may not have reached the disk: %2.")
                     .arg(m_strPath, syncFailure));
        return false;
    }
    // Failures are reported even when the walk finished, and the run then returns false.
    if (m_nFailures > 0)
        SetError(QStringLiteral("%1 bookmarks or folders could not be written into %2.").arg(m_nFailures).arg(m_strPath) +
                 (firstFailure.isEmpty() ? QString() : QStringLiteral("\n") + firstFailure));
    return done && m_nFailures == 0;
}
