#pragma once
// Compressing the current bookmark file: every row is copied into a fresh
// file made from the template, under a scratch name beside it; the copy is
// checked (row counts, the engine's own check) and only then renamed over
// the original, which keeps its times and permissions. Cancel or any
// failure leaves the original untouched and removes the scratch file.
// Rows keep their keys, so folders, bookmarks and the monitor folder keep
// pointing at each other, and their edit flags. While it runs no other
// writer changes the file: what the copy reads is what the file holds when
// it is replaced.

#include "impexp/CImpExpTask.h"

class CQDDBConnect;
class CTabClassView;

class CCompressFileTask : public CImpExpTask {
public:
    static constexpr const char* kTempName = "KVTMP01102356_TMP.tx";

    bool Run() override { return RunCompress(); }
    bool RunCompress();
    bool CompactFile();

    // The scratch file for a bookmark file: its folder and kTempName.
    static QString TempPathFor(const QString& path);
    // Copies every row of the three tables from source into target (a file
    // made from the template); true when the copy is complete.
    bool CopyRows(CQDDBConnect& source, CQDDBConnect& target);

    // Rows copied per read of the source.
    static constexpr int kChunkRows = 2000;
    // How long the checks' writer may take to let go of the file.
    static constexpr int kPauseWaitMs = 10000;

private:
    bool copyTable(CQDDBConnect& source, CQDDBConnect& target, const QString& table, const QString& key,
                   const QString& nameColumn);
    bool fail(const QString& text);
    // The copy and the rename, with the checks paused.
    bool compactLocked(CTabClassView* tree, const QString& path, const QString& temp);

    QString m_strFolder;
    QString m_strFileName;
};
