#pragma once
// Where a folder item belongs: its file node and its type_id. Folder ids are
// unique only inside one file, so both together name a folder.

class QTreeWidgetItem;

struct FolderNodeInfo {
    QTreeWidgetItem* hFileItem = nullptr;
    long lFolderId = 0;
};
