#pragma once
// Reads an Opera hotlist into the target folder: every #FOLDER record
// becomes a folder below it, every #URL record a bookmark.

#include "impexp/CTextImportTask.h"

class CImportOpera : public CTextImportTask {
protected:
    void Parse(const QString& text, CImportRowWriter& sink) override;
};
