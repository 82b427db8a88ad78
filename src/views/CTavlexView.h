#pragma once
// The bookmark list: the bookmarks of the folder chosen in the folder tree,
// with the columns of tx_url the user shows, stars for the level, "Yes" and
// "No" for the flags, a valid or crossed-out page icon, sorting by four
// columns, in-place rename and printing as a table.
#include "uikit/CommandIds.h"
#include "views/CKVDBListView.h"
#include "views/CKVListModel.h"
#include "views/CRecentUrlList.h"

#include <QByteArrayView>
#include <QFont>
#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

class CClipboardHelper;
class CQDDBRecordset;
class QPainter;
class QPrinter;
struct StepProgress;

class CTavlexView : public CKVDBListView {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 44;
    enum : int { IDR_URL_LIST_MENU = 196 };
    // Column ids that the list formats or reads itself.
    enum : int { COL_URL_ID = 0, COL_NAME = 1, COL_ADDRESS = 2, COL_LEVEL = 3, COL_ISVALID = 8 };
    // Print flags.
    enum : int { PRINT_TITLE = 0x04, PRINT_PAGE = 0x08, PRINT_DATE = 0x10 };

    // One print run: pages and the rectangle the page is drawn in.
    struct PrintInfo {
        int minPage = 1;
        int maxPage = 1;
        int curPage = 1;
        QRect drawRect;   // device units, margins not yet taken off
        QRect pageRect;   // the same less the margins, once the run has begun
    };

    explicit CTavlexView(QWidget* parent = nullptr);
    ~CTavlexView() override;

    bool RefreshList() override;
    void InitColumnNames() override;
    void InitColumns() override;
    QString FormatCellText(int columnId, const QString& value) const override;
    QString BuildSelectSql() const override;

    // Lists the folder's rows in pieces, letting events in between them when
    // the status bar shows the progress.
    bool LoadFolderUrls(CQDDBConnect* connection, long folderId);
    // Rows of a load's first piece and the most of a later one, every piece then
    // coming as set (0: the usual, which may read a small folder's rest at once); for tests.
    static void SetLoadPieceRows(int first, int most);
    // Stops a load that is running (it ends at its next row).
    void CancelLoad() { ++m_nLoadSerial; }
    // No folder listed: the rows go, and so does the folder they came from.
    void ClearFolder();
    // Closes the connection the loads read the file on (kept from one load of
    // a file to the next): the file was closed, moved or changed.
    void DropListReader();
    const CQDDBConnect* ListReader() const { return m_pListReader.get(); }
    // The columns of tx_url a listed row is made of: url_id, url_isvalid,
    // then the shown ones in their order.
    QStringList RowTextColumns() const;
    // Adds the rows of a search's hits without clearing the list, each the
    // texts of RowTextColumns as a record set reads them (a row of another
    // length is left out); the last row goes on top, as appending them one
    // by one would leave them.
    bool AppendUrlRowTexts(const QVector<QStringList>& rows);
    void ShowUrlCount();
    void ShowLoadProgress(int done, int all);
    void SetCaptionText(const QString& text);
    QString GetCaptionText() const { return m_strCaption; }

    void SortByName() { SortByColumnId(COL_NAME); }
    void SortByUrl() { SortByColumnId(COL_ADDRESS); }
    void SortByLevel() { SortByColumnId(COL_LEVEL); }
    void SortByValid() { SortByColumnId(COL_ISVALID); }
    void SortByColumnId(int id);

    void CustomizeColumns() override;

    // Printing.
    void OnBeginPrinting(QPainter& painter, QPrinter& printer, PrintInfo& info);
    void OnPrint(QPainter& painter, PrintInfo& info);
    void OnEndPrinting();
    // Prints every page onto the printer, in steps under the progress dialog
    // (Cancel ends the run); false when painting could not start or a page
    // could not be added.
    bool PrintTo(QPrinter& printer);
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    static int PageCount(int rows, int rowsPerPage);
    // Printed column widths: every column gets the width its widest text
    // needs when all fit (the rest of the page spread by the screen widths);
    // otherwise the narrow columns keep theirs and the wide ones share what
    // is left. Sums to total.
    static QVector<int> FitColumnWidths(const QVector<int>& needed, const QVector<int>& screen, int total);
    int GetRowsPerPage() const { return m_nRowsPerPage; }
    // The last page printed: its drawing rectangle and the lowest line its table and footer reached.
    QRect GetLastPageRect() const { return m_rcLastPage; }
    int GetLastPrintedBottom() const { return m_nLastPrintedBottom; }

    // Shows the selected bookmark's address in the preview; false without a selected row.
    virtual bool PreviewSelectedUrl();
    // Shows that bookmark's address in the preview.
    void PreviewUrl(long urlId);
    // What the checks left: invalid, duplicated and status commands, the last error.
    bool DeleteInvalidUrls();
    bool MarkDuplicateUrls();
    bool SetUrlStatus();
    void ShowUrlLog();

    // Bookmark commands whose bodies other parts of the list carry.
    // Opens entry n of the recent-URL list in the browser.
    void OpenRecentUrl(int n);
    // The bookmarks last opened in the browser.
    CRecentUrlList& RecentUrls() { return m_recentUrls; }

    // ---- bookmark records
    // A new bookmark from the defaults of new bookmarks; name, address and
    // folder from the arguments, the notes too unless none are given (the
    // column then stays unset). Passes no gate and reloads nothing.
    bool AddUrlRecord(const QString& name, const QString& address, long folderId,
                      const std::optional<QString>& notes = std::nullopt);
    bool NewBookmark();
    bool EditUrlProperties();
    bool DeleteSelectedUrls();
    // The folder's bookmarks, without a message or the counter.
    bool DeleteFolderUrls(long folderId);
    bool MoveSelectedUrls() { return MoveOrCopySelected(true); }
    bool CopySelectedUrls() { return MoveOrCopySelected(false); }
    bool MoveUrlsToFolder(long folderId, bool move);
    // Moves (or copies) one bookmark into the folder; raises the counter.
    bool MoveUrlToFolder(long urlId, long folderId, bool move);
    // What a bulk edit did: rows changed, whether it failed (its message was
    // shown) or was cancelled.
    struct BulkResult {
        long done = 0;
        bool failed = false;
        bool cancelled = false;
    };
    // Moves (or copies) the bookmarks into the folder in batches, with
    // progress and Cancel when it lasts; raises the counter once per row
    // moved or copied (a row already there is left alone). Reloads nothing.
    BulkResult MoveUrlIdsToFolder(const QVector<long>& ids, long folderId, bool move);
    // A CUrlBulkEditor operation on the current file under the frame's
    // progress; one message when it fails.
    // statusFlags: what a Status run writes.
    enum : unsigned { kStatusValid = 1, kStatusDuplicated = 2, kStatusUpdated = 4 };
    BulkResult RunBulkEdit(int operation, const QVector<long>& ids, long folderId = -1, unsigned statusFlags = 0);
    // Bookmarks per batch of a bulk edit (0: as many as its time allows); for tests.
    static void SetBulkBatchRows(int rows);
    void CopyUrlsAsText();
    void CopyUrlsAsHtml();
    // The "HTML Format" document of these addresses: escaped anchors, with
    // offsets counted over the bytes written.
    static QByteArray BuildHtmlClipboard(const QList<QByteArrayView>& addresses);
    // The item data of the selected rows, in list order.
    QVector<quint32> SelectedUrlIds() const;
    QMimeData* CreateDragSource() override;
    // The clipboard object the copies go through (the application's); null: a private one.
    static void SetClipboard(CClipboardHelper* clipboard);
    virtual void OpenSelectedUrl();
    // Opens the address in the browser the options choose and records it in
    // the recent-URL list; urlId > 0 is the bookmark whose last-access time it sets.
    bool OpenUrl(const QString& name, const QString& address, long urlId = -1);

    long GetCurFolderId() const { return m_lCurFolderId; }
    QString GetTableName() const { return m_strTableName; }
    QString GetColumnName(int id) const;
    QString GetColumnTitle(int id) const;

protected:
    int OnCreate() override;
    void OnLButtonDown(const QPoint& pos) override;
    void OnLButtonDblClk(const QPoint& pos) override;

private:
    void releaseListReader();
    // A cancelled wait for another program's hold, said once.
    void sayFolderNotRead(const QString& why);
    // The folder tree's connection (the current file).
    CQDDBConnect* TreeConnection();
    bool MoveOrCopySelected(bool move);
    // The stored addresses of the selected rows as UTF-8, in list order: views into bytes.
    QList<QByteArrayView> SelectedAddresses(QByteArray& bytes);

    QString ReadCell(CQDDBRecordset& rs, int columnId) const;
    // A list row from the texts of RowTextColumns.
    CKVListModel::Row RowFromTexts(const QVector<int>& ids, const QString* texts) const;
    // The folder's select; withValid adds url_isvalid after the shown columns.
    QString SelectSql(bool withValid) const;
    QRect PageRect(const QRect& deviceRect, const QPrinter& printer) const;
    // The printed widths of the shown columns on a page of that width.
    QVector<int> PrintColumnWidths(const QPaintDevice* device, int tableWidth) const;
    // Fonts, page rectangle, rows per page and pages of a print run; the
    // column widths are measured apart (MeasurePrintRows).
    void PreparePrinting(QPrinter& printer, PrintInfo& info);
    // Where the measure of the printed columns' texts has come to.
    struct PrintMeasure {
        int row = 0;
        QVector<int> widest;   // of every column so far; empty before the first row
    };
    // Measures rows from m.row on for at most budgetMs (< 0: all of them);
    // true once every row is measured.
    bool MeasurePrintRows(PrintMeasure& m, const QPaintDevice* device, int budgetMs) const;
    QVector<int> FitPrintColumns(const PrintMeasure& m, const QPaintDevice* device, int tableWidth) const;
    // The column widths of a run measured in steps under the progress
    // dialog; false when cancelled.
    bool MeasurePrintColumnsInSteps(const QPaintDevice* device, int tableWidth);
    // One step of that measure, its progress told of rows in all: true once
    // every row is measured and the widths are fitted.
    bool MeasurePrintStep(PrintMeasure& m, const QPaintDevice* device, int tableWidth, int rows, StepProgress& progress);

    long m_lCurFolderId = -1;
    quint64 m_nLoadSerial = 0;   // counts the loads begun
    // The loads' reader of the file beside the window, and the opening of the
    // window's connection it belongs to; one load at a time uses it.
    std::unique_ptr<CQDDBConnect> m_pListReader;
    const CQDDBConnect* m_pListReaderOf = nullptr;
    quint64 m_nListReaderOpening = 0;
    bool m_bListReaderInUse = false;
    bool m_bDropListReader = false;   // once the load holding it ends
    QString m_strColNames[kColumnCount];
    QString m_strColTitles[kColumnCount];
    QString m_strTableName;
    QString m_strCaption;
    QFont m_fontNormal, m_fontBold, m_fontItalic, m_fontUnderline;
    bool m_bFonts = false;
    int m_nRowsPerPage = 0;
    QVector<int> m_printWidths;   // of one print run
    QRect m_rcLastPage;
    int m_nLastPrintedBottom = 0;
    QMargins m_rcMargins;   // millimetres: left, top, right, bottom
    int m_nPrintFlags = 0;
    QString m_strPrintTitle = QStringLiteral("Tavlex");
    CRecentUrlList m_recentUrls;
    bool m_bToldNoClickPreview = false;   // a click found no web engine and said so
};

// The list pane of the main window; null when none exists.
CTavlexView* GetTavlexView();
