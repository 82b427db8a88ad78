#pragma once
// "File property": the properties of the current bookmark file on five
// pages (General, Summary, Statics, Author, Security). The dialog edits its
// two records; the command that shows it reads and writes the file.

#include "uikit/CPropHostDlg.h"
#include "views/FileInfoRecord.h"
#include "views/FileStatusRecord.h"

class CPgFilePropAuthor;
class CPgFilePropGeneral;
class CPgFilePropSecurity;
class CPgFilePropStatics;
class CPgFilePropSummary;
class CTabClassView;

class CFilePropSheet : public uikit::CPropHostDlg {
    Q_OBJECT
public:
    explicit CFilePropSheet(QWidget* parent = nullptr);
    ~CFilePropSheet() override;

    FileInfoRecord m_fileInfo;
    FileStatusRecord m_fileStatus;

    void RecordToPages();
    void PagesToRecord();
    // A page check that nothing calls.
    bool ValidatePages() const { return true; }

    // The command: shows the current file's properties and, on OK, writes
    // the file's row and applies the read-only switch. False when nothing
    // was written.
    static bool ShowFileProperties(CTabClassView& tree);

    CPgFilePropGeneral* GeneralPage() const { return m_pGeneral; }
    CPgFilePropSummary* SummaryPage() const { return m_pSummary; }
    CPgFilePropStatics* StaticsPage() const { return m_pStatics; }
    CPgFilePropAuthor* AuthorPage() const { return m_pAuthor; }
    CPgFilePropSecurity* SecurityPage() const { return m_pSecurity; }

protected:
    bool OnInitDialog() override;
    bool OnSheetOK() override;
    void OnSaveAsDefault() override {}
    void OnSheetHelp() override {}

private:
    CPgFilePropGeneral* m_pGeneral = nullptr;
    CPgFilePropSummary* m_pSummary = nullptr;
    CPgFilePropStatics* m_pStatics = nullptr;
    CPgFilePropAuthor* m_pAuthor = nullptr;
    CPgFilePropSecurity* m_pSecurity = nullptr;
};
