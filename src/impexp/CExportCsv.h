#pragma once
// Writes the bookmarks of the target folder and of every folder below it as
// CSV text: the title line, then one line per bookmark with the chosen
// columns in the chosen order (a folder's own bookmarks before those of its
// sub-folders).

#include "impexp/CFileExportTask.h"

#include <QStringList>

class CExportCsv : public CFileExportTask {
public:
    // The chosen columns; names that are not choosable are left out.
    void SetFields(const QStringList& columns);
    QStringList Fields() const { return m_fields; }
    bool WriteTo(QIODevice& out) override;

private:
    QStringList m_fields;
};
