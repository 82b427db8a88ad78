#pragma once
// One open bookmark file of the folder tree, with the names of its folder
// table and columns and the facts read when it was opened.

#include "db/CBookmarkFile.h"

#include <QString>

#include <memory>

struct DBFileDesc {
    QString strPath;
    QString strTable;        // "tx_type"
    QString strIdColumn;     // "type_id"
    QString strNameColumn;   // "type_name"
    QString strParentColumn; // "parent_id"
    QString strFlagColumn;   // "edit_flag"
    long lRootParentId = 0;  // the parent id of the file's top folders
    bool bReadOnly = false;
    long lModifyTimes = 0;
    // Changes counted above that no write has added to the file's count yet.
    long lUnwrittenTimes = 0;
    bool bMonitorOn = false;
    long lMonitorFolderId = -1;
    // The file itself: its rules and the one way its writes begin.
    std::shared_ptr<CBookmarkFile> pFile;
};
