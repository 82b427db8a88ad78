#pragma once
// Where folders stand in a bookmark file as the file holds them now, read
// inside the write that depends on it: another program may have moved or
// deleted the folders the tree shows. A folder stands in the file when the
// tree would show it: its row and the row of each folder above it are
// there, not marked deleted (edit_flag 'D', 'X' or NULL), and the chain of
// parents reaches the file's top without meeting itself. Knows no window.

#include <QString>

class CQDDBConnect;

class CFolderPlace {
public:
    enum Verdict {
        Fits,          // the write may go on
        FolderGone,    // the folder written is not in the file (any more)
        TargetGone,    // the folder it goes into is not in the file
        TargetBelow,   // the folder it goes into is the folder itself or lies inside it
        ReadFailed     // the rows could not be read (GetError says why)
    };

    CFolderPlace(CQDDBConnect* connection, const QString& table, const QString& idColumn, const QString& parentColumn,
                 const QString& flagColumn, long topParentId = 0);

    // The folder stands in the file (a rename, a change of its properties).
    Verdict CheckFolder(long folderId);
    // A new folder may go into parentId (the top parent id: the file's top).
    Verdict CheckNewParent(long parentId);
    // The folder may move into newParentId: both stand in the file and the
    // new parent is neither the folder nor inside it.
    Verdict CheckMove(long folderId, long newParentId);

    QString GetError() const { return m_strError; }

private:
    // Walks up from id to the top. Fits when it got there; FolderGone when
    // a row on the way is missing, marked deleted or part of a cycle. When
    // below is given, TargetBelow as soon as the walk meets it.
    Verdict walkUp(long id, long below);

    CQDDBConnect* m_pConn;
    QString m_strTable, m_strIdColumn, m_strParentColumn, m_strFlagColumn;
    long m_lTopParentId;
    QString m_strError;
};
