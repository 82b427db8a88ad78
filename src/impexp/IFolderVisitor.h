#pragma once
// What an exporter sees of one walk over a folder and everything below it
// (CFolderWalker): each folder entered, its bookmarks, and each folder left.
// The walk reads each folder's rows once, with the columns the visitor asks for.

#include "db/CQDDBRecordset.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QTreeWidgetItem;

struct FolderVisit {
    QTreeWidgetItem* item = nullptr;   // the tree item the walk began at; null below it
    QString label;        // the folder's name in the file; where the walk began, its item's text (may be empty)
    long folderId = -1;   // -1 for a file node or the root: no bookmarks of its own
    int depth = 0;        // 0 for the folder the walk starts at
    int childIndex = 0;   // its place among its parent's sub-folders
};

// One bookmark row in UTF-8: each cell the bytes of the text
// CQDDBRecordset::GetFieldTextAt reads from it, in the visitor's column order.
struct Utf8Row {
    const CQDDBRecordset::Utf8Cells* cells = nullptr;
    size_t first = 0;   // the row's first cell
    QByteArrayView Cell(int column) const { return cells->cell(first + size_t(column)); }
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
    // A visitor that writes UTF-8 may take its rows that way: the walk then
    // calls BookmarkUtf8 for each row in place of Bookmark.
    virtual bool TakesUtf8Rows() const { return false; }
    virtual QString BookmarkUtf8(const FolderVisit& folder, const Utf8Row& row) { return QString(); }
    // After the folder's rows; ran tells whether its query ran.
    virtual void EndBookmarks(const FolderVisit& folder, bool ran) {}
    // The folder ends, also when the walk was stopped inside it.
    virtual void LeaveFolder(const FolderVisit& folder) {}
};
