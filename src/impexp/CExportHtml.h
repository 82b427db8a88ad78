#pragma once
// Exports a folder and everything below it as linked HTML pages in a chosen
// directory: the folder's page is index.htm, every folder below it gets a
// numbered page (depth first, from 1.htm). A page links its sub-folders'
// pages, five to a row, and below them lists its bookmarks, five to a row.
// Names and addresses are HTML-escaped; pages are UTF-8 with CR LF.

#include "impexp/CImpExpTask.h"
#include "impexp/IFolderVisitor.h"

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform {
class CCheckedFileWriter;
}

class CExportHtml : public CImpExpTask, protected IFolderVisitor {
public:
    CExportHtml();
    ~CExportHtml() override;

    bool Run() override;

    // The page texts with "\n" line ends (written as CR LF).
    static QString PageHead(const QString& label);
    static QString FolderCell(long pageNumber, const QString& label);
    static QString EmptyCells(int cellsInRow);
    static QString HotlistBlock();
    static QString PageFooter();
    static QString PageFileName(long pageNumber);
    // The folder's label as its page shows it: "Untitled" for an empty one.
    static QString PageLabel(const QString& treeText);

    // The address the credit line of every page links to.
    static QString MakerSite();

    // The pages that could not be written in the last run.
    QStringList FailedPages() const { return m_failedPages; }

protected:
    // Writes every page of the target; false when index.htm could not be written.
    bool ExportPages();
    QString DirPath(const QString& fileName) const;

    long m_lPageCounter = 0;

    Order WalkOrder() const override { return ChildrenFirst; }
    QStringList BookmarkColumns() const override;
    bool EnterFolder(const FolderVisit& folder) override;
    void BeginBookmarks(const FolderVisit& folder) override;
    QString Bookmark(const FolderVisit& folder, CQDDBRecordset& row) override;
    bool TakesUtf8Rows() const override { return true; }
    QString BookmarkUtf8(const FolderVisit& folder, const Utf8Row& row) override;
    void EndBookmarks(const FolderVisit& folder, bool ran) override;
    void LeaveFolder(const FolderVisit& folder) override;

private:
    // A page's text is kept as it goes to the file: UTF-8 with CR LF.
    struct Page {
        std::unique_ptr<platform::CCheckedFileWriter> file;
        QString name;
        QByteArray text;
        int folderCells = 0;   // in the current row of sub-folder links
        int urlCells = 0;      // in the current row of bookmarks
        bool hotlist = false;  // the sub-folder part is closed
    };
    static void OpenCell(QByteArray& text, int cellsInRow);
    static void CloseCell(QByteArray& text, int& cellsInRow);
    void AddEmptyCells(QByteArray& text, int cellsInRow) const;
    void AddBookmarkCell(QByteArrayView address, QByteArrayView name);
    void CloseFolderPart(Page& page);
    void NotePageFailure(const Page& page);

    std::vector<Page> m_pages;   // the pages being written, outermost first
    // The fixed parts of every page, made once per run.
    QByteArray m_emptyCell, m_hotlist, m_footer;
    QStringList m_failedPages;
    QString m_strPageFailure;   // the system's reason of the first page not written
    bool m_bIndexWritten = false;
};
