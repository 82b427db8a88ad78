#pragma once
// Compressing the current bookmark file: every row is copied into a fresh
// file made from the template, under a scratch name beside it; the copy is
// checked (row counts, the engine's own check) and only then put in the
// place of the original, which keeps its times and permissions. Cancel or
// any failure leaves the original untouched and removes the scratch file.
// The copy takes the template's tables, columns, indexes and header (the
// file's own extra tables, columns and indexes are left behind), the file's
// first tx_file row as row 1, and every folder and bookmark with its key and
// edit flag, so folders, bookmarks and the monitor folder keep pointing at
// each other. While it runs no other writer changes the file: what the copy
// reads is what the file holds when it is replaced.
// The scratch name is made anew each time, never through a link (whatever
// another user left under it is removed first, a folder refuses), the copy
// keeps its undo in memory, and only the file made here is renamed over the
// original.
// A path that is a symbolic link compresses the file it points to, in that
// file's folder; a file with more than one name (hard links) is rewritten in
// place, so every name keeps it.

#include "impexp/CImpExpTask.h"

#include <functional>

class CQDDBConnect;
class CTabClassView;
struct sqlite3;

class CCompressFileTask : public CImpExpTask {
public:
    static constexpr const char* kTempName = "KVTMP01102356_TMP.tx";

    bool Run() override { return RunCompress(); }
    bool RunCompress();
    bool CompactFile();

    // The file a path names: a symbolic link's final target, else the path.
    static QString RealPathFor(const QString& path);
    // The scratch file for a bookmark file: kTempName in the folder of RealPathFor(path).
    static QString TempPathFor(const QString& path);
    // Copies every row of the three tables from source into target (a file
    // made from the template) and checks the copy; true when it is complete
    // and sound. The engine does the copying on a thread of its own while
    // this thread lets events in; Cancel stops it.
    bool CopyRows(CQDDBConnect& source, CQDDBConnect& target);

    // How long the checks' writer may take to let go of the file.
    static constexpr int kPauseWaitMs = 10000;

private:
    bool fail(const QString& text);
    // The copy and the replacement, with the checks paused.
    bool compactLocked(CTabClassView* tree, const QString& path, const QString& temp);
    // The checked copy written into the original file itself, through the
    // engine's backup (journalled, so a crash leaves the old or the new file).
    bool replaceInPlace(CQDDBConnect& source, const QString& temp, const QString& real);
    // Runs work on another thread and lets events in until it ends; Cancel
    // interrupts the engine on db (when one is given). While waiting, waiting() runs now and then
    // with the pages db has read since work began. The result is work's.
    bool runAside(sqlite3* db, const std::function<bool()>& work,
                  const std::function<void(long long pagesRead)>& waiting = {});

    // The name of the row the copy has come to (0-based, folders first, then
    // bookmarks, each in key order), read on db.
    QString rowNameAt(sqlite3* db, long index) const;

    QString m_strFolder;
    QString m_strFileName;
    long m_nTotal = 0;     // folders and bookmarks of the file
    long m_nFolders = 0;   // of which folders
};
