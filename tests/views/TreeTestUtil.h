#pragma once
// Opening a bookmark file in a folder tree the way the program does.

#include "views/CKVDBTreeView.h"

namespace tavlex_test {

inline bool OpenInTree(CKVDBTreeView& tree, const QString& path) {
    return tree.AddDBFile(path, QStringLiteral("tx_type"), QStringLiteral("type_id"), QStringLiteral("parent_id"),
                          QStringLiteral("type_name"), QStringLiteral("edit_flag"), 0);
}

} // namespace tavlex_test
