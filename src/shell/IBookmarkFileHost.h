#pragma once
// What the application needs from whatever holds the open bookmark files
// (the folder tree once it is there): open one more file, save the current
// one elsewhere, close the current one.

#include <QString>

class IBookmarkFileHost {
public:
    virtual ~IBookmarkFileHost() = default;
    virtual bool AddDBFile(const QString& path, const QString& table, const QString& idColumn,
                           const QString& parentColumn, const QString& nameColumn, const QString& flagColumn,
                           long rootParentId) = 0;
    virtual bool SaveFileAs(const QString& newPath) = 0;
    virtual bool CloseCurFile() = 0;
    virtual bool HasSelectedItem() const = 0;
    virtual bool IsConnectionOpen() const = 0;
    // True when path names a file that is open here.
    virtual bool IsFileOpen(const QString& path) const = 0;
    virtual int OpenFileCount() const = 0;
    // The current file's path; empty with none open.
    virtual QString CurFilePath() const = 0;
    // Why the last open or Save As failed, in words for the user; empty when
    // the user called it off or was told already.
    virtual QString LastError() const { return QString(); }
};
