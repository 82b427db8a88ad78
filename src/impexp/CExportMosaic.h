#pragma once
// Writes the target folder and everything below it as a Mosaic hotlist: one
// section "User Menu<n>" per folder, numbered depth first from 0, with the
// folder's name, "Menu_Type" = "TOPLEVEL" in the first, its bookmarks as
// items "name,address,date" (a name the reader would misread in quotes,
// see CMosaicParser::ItemName) and then links "MENU,UserMenu<n>" to its
// sub-folders. The sections are written in one go into the file: each is
// emptied first, so no item of an earlier export is left behind; sections
// the export does not write stay as they are.

#include "impexp/CImpExpTask.h"

#include <QDateTime>

class CExportMosaic : public CImpExpTask {
public:
    CExportMosaic();
    bool Run() override;

    // The date every item carries: "%y-%b-%j %H:%M:%S" (the day of the year).
    void SetDate(const QDateTime& when) { m_strDate = DateText(when); }
    static QString DateText(const QDateTime& when);

private:
    long m_nMenuCounter = 0;
    QString m_strDate;
};
