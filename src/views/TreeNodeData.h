#pragma once
// The data of every file and folder item of the folder tree (the root has
// none): a file node knows its file's place in the open-file array, a folder
// node its FolderNodeInfo.

#include "views/FolderNodeInfo.h"

#include <memory>

struct TreeNodeData {
    enum : int { FileNode = 1, FolderNode = 2 };

    static std::unique_ptr<TreeNodeData> ForFile(int fileIndex) {
        auto d = std::make_unique<TreeNodeData>();
        d->nKind = FileNode;
        d->nFileIndex = fileIndex;
        return d;
    }

    int nKind = 0;
    int nFileIndex = -1;                       // file nodes
    FolderNodeInfo folder;                     // folder nodes
};
