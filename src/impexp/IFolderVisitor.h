#pragma once
// What an exporter sees of one walk over a folder and everything below it
// (CFolderWalker): each folder entered, its bookmarks, and each folder left.
// The walk reads each folder's rows once, with the columns the visitor asks for.

#include <QString>
#include <QStringList>

class CQDDBRecordset;
class QTreeWidgetItem;

struct FolderVisit {
    QTreeWidgetItem* item = nullptr;
    QString label;        // the tree item's text as it stands (may be empty)
    long folderId = -1;   // -1 for a file node or the root: no bookmarks of its own
    int depth = 0;        // 0 for the folder the walk starts at
    int childIndex = 0;   // its place among its parent's sub-folders
};

class IFolderVisitor {
public:
    enum Order { ChildrenFirst, BookmarksFirst };

    virtual ~IFolderVisitor() = default;

    // Where the folder's own bookmarks stand against its sub-folders.
    virtual Order WalkOrder() const { return ChildrenFirst; }
    // The tx_url columns each bookmark row carries, for the select.
    virtual QStringList BookmarkColumns() const {
        return {QStringLiteral("url_name"), QStringLiteral("url_address"), QStringLiteral("url_notes")};
    }

    // A folder begins; false leaves it and everything below it out (no
    // LeaveFolder follows).
    virtual bool EnterFolder(const FolderVisit& folder) = 0;
    // Before the folder's rows, when its bookmark query ran.
    virtual void BeginBookmarks(const FolderVisit& folder) {}
    // One row of the folder, positioned in row; returns the text the
    // progress shows for it.
    virtual QString Bookmark(const FolderVisit& folder, CQDDBRecordset& row) = 0;
    // After the folder's rows; ran tells whether its query ran.
    virtual void EndBookmarks(const FolderVisit& folder, bool ran) {}
    // The folder ends, also when the walk was stopped inside it.
    virtual void LeaveFolder(const FolderVisit& folder) {}
};
