#pragma once
// Reads a Mosaic hotlist into the target folder: each top-level menu
// becomes a folder below it, with its sub-menus as sub-folders.

#include "impexp/CTextImportTask.h"

class CImportMosaic : public CTextImportTask {
protected:
    void Parse(const QString& text, CImportRowWriter& sink) override;
    QString ItemsName() const override { return QStringLiteral("Mosaic hotlist menus"); }
};
