#pragma once
// Copies a bookmark file through the engine's online backup, never byte by
// byte: the source is read in one read transaction from the first page to
// the last, so what is copied is one committed state of the file (writers on
// other connections wait meanwhile). The pages go into a scratch file beside
// the target, which is checked (integrity_check) and only then renamed over
// the target, so a failed or cancelled copy leaves the target as it was and
// takes the scratch file away. A target that is a symbolic link stays one:
// the copy replaces the file the link names. Works in steps, so that a caller can let
// events in between; CopyBookmarkFile does it all at once. Knows no window.

#include <QFile>
#include <QString>

#include <functional>

class CQDDBConnect;
struct sqlite3;
struct sqlite3_backup;

class CBookmarkFileCopy {
public:
    // Pages copied by one Step (about 1 MB with the usual page size).
    static constexpr int kPagesPerStep = 256;

    CBookmarkFileCopy();
    ~CBookmarkFileCopy();   // a copy not finished is abandoned
    CBookmarkFileCopy(const CBookmarkFileCopy&) = delete;
    CBookmarkFileCopy& operator=(const CBookmarkFileCopy&) = delete;

    // Opens the source (a bookmark file) and the scratch file; false with the error set.
    // With open given, the pages come from that connection (left open), the
    // file it has open whatever its path names now: a file another program
    // removed or moved is still copied whole.
    bool Begin(const QString& source, const QString& target, CQDDBConnect* open = nullptr);
    // Copies the next pages; true while pages remain, false once all are
    // copied or the copy failed (HasFailed tells which).
    bool Step(int pages = kPagesPerStep);
    // After the last step: checks the copy and renames it over the target,
    // beside the calling thread.
    bool Finish();
    // Ends a copy that is not finished; the target stays as it was.
    void Abort();

    bool HasFailed() const { return m_bFailed; }
    // Why it failed, in words for a message.
    QString GetError() const { return m_strError; }
    int GetPagesDone() const { return m_nDone; }
    int GetPageCount() const { return m_nTotal; }
    QString GetScratchPath() const { return m_strScratch; }
    // The copy's rows are not marked as being checked (url_ischecking 'N'
    // where it was 'Y'): no check works on the copy.
    void SetClearCheckingMarks(bool clear) { m_bClearMarks = clear; }
    // Called on the calling thread now and then while Finish's check, close
    // and rename of the copy run beside it (for instance to let the window repaint).
    void SetIdle(std::function<void()> idle) { m_idle = std::move(idle); }

private:
    bool fail(const QString& text);
    void closeAll();
    void releaseSource();
    QFile::Permissions sourcePermissions();
    bool finishCopy();   // beside: the copy's marks, check, close and rename

    CQDDBConnect* m_pSource = nullptr;
    bool m_bBorrowed = false;   // the source is a caller's connection
    sqlite3* m_pScratch = nullptr;
    sqlite3_backup* m_pBackup = nullptr;
    QString m_strTarget, m_strScratch, m_strSourcePath;
    QString m_strError;
    bool m_bFailed = false;
    bool m_bCopied = false;
    bool m_bClearMarks = false;
    QFile::Permissions m_sourcePermissions;
    int m_nDone = 0;
    int m_nTotal = 0;
    std::function<void()> m_idle;
};

// The whole copy at once: true when target holds a sound copy of source;
// otherwise target is as it was and error (when given) says why.
bool CopyBookmarkFile(const QString& source, const QString& target, QString* error = nullptr);
