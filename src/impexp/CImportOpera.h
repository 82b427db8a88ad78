#pragma once
// Reads an Opera hotlist into the target folder: every #FOLDER record
// becomes a folder below it, every #URL record a bookmark. A file whose
// header declares "encoding = utf8" is read as UTF-8 (a stray byte that is
// no UTF-8 as Windows-1252); others line by line.

#include "impexp/CTextImportTask.h"

class CImportOpera : public CTextImportTask {
protected:
    void Parse(const QString& text, CImportRowWriter& sink) override;
    QString Decode(const QByteArray& bytes, bool* cutEnd) const override;
    QString ItemsName() const override { return QStringLiteral("Opera hotlist bookmarks"); }
};
