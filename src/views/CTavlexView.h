#pragma once
// The bookmark list: the bookmarks of the folder chosen in the folder tree,
// with the columns of tx_url the user shows, stars for the level, "Yes" and
// "No" for the flags, a valid or crossed-out page icon, sorting by four
// columns, in-place rename and printing as a table.
#include "views/CKVDBListView.h"

#include <QFont>
#include <QMargins>
#include <QRect>
#include <QString>

class CQDDBRecordset;
class QPainter;
class QPrinter;

class CTavlexView : public CKVDBListView {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 44;
    enum : int {
        IDR_URL_LIST_MENU = 196, ID_SORT_BY_NAME = 32816, ID_SORT_BY_LEVEL = 32817, ID_SORT_BY_VALID = 32818,
        ID_SORT_BY_URL = 32819, ID_VIEW_REFRESH = 32815, ID_FILE_PRINT = 57607, ID_FILE_PRINT_DIRECT = 57608,
        ID_FILE_PRINT_PREVIEW = 57609
    };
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
    };

    explicit CTavlexView(QWidget* parent = nullptr);
    ~CTavlexView() override;

    bool RefreshList() override;
    void InitColumnNames() override;
    void InitColumns() override;
    QString FormatCellText(int columnId, const QString& value) const override;
    QString BuildSelectSql() const override;

    bool LoadFolderUrls(CQDDBConnect* connection, long folderId);
    // Stops a load that is running (it ends at its next row).
    void CancelLoad() { ++m_nLoadSerial; }
    // No folder listed: the rows go, and so does the folder they came from.
    void ClearFolder();
    bool AppendUrlRow(long urlId);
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
    // Prints every page onto the printer; false when painting could not start.
    bool PrintTo(QPrinter& printer);
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    static int PageCount(int rows, int rowsPerPage);
    int GetRowsPerPage() const { return m_nRowsPerPage; }
    // The last page printed: its drawing rectangle and the lowest line its table and footer reached.
    QRect GetLastPageRect() const { return m_rcLastPage; }
    int GetLastPrintedBottom() const { return m_nLastPrintedBottom; }

    // Bookmark commands whose bodies other parts of the list carry.
    virtual bool PreviewSelectedUrl() { return false; }
    virtual void OpenSelectedUrl();
    // Opens the address in the browser the options choose; urlId > 0 is the
    // bookmark whose last-access time it sets.
    bool OpenUrl(const QString& name, const QString& address, long urlId = -1);
    virtual void EditUrlProperties() {}

    long GetCurFolderId() const { return m_lCurFolderId; }
    QString GetTableName() const { return m_strTableName; }
    QString GetColumnName(int id) const;
    QString GetColumnTitle(int id) const;

protected:
    int OnCreate() override;
    void OnLButtonDown(const QPoint& pos) override;
    void OnLButtonDblClk(const QPoint& pos) override;

private:
    QString ReadCell(CQDDBRecordset& rs, int columnId) const;
    QRect PageRect(const QRect& deviceRect, const QPrinter& printer) const;

    long m_lCurFolderId = -1;
    quint64 m_nLoadSerial = 0;   // counts the loads begun
    QString m_strColNames[kColumnCount];
    QString m_strColTitles[kColumnCount];
    QString m_strTableName;
    QString m_strCaption;
    QFont m_fontNormal, m_fontBold, m_fontItalic, m_fontUnderline;
    bool m_bFonts = false;
    int m_nRowsPerPage = 0;
    QRect m_rcLastPage;
    int m_nLastPrintedBottom = 0;
    QMargins m_rcMargins;   // millimetres: left, top, right, bottom
    int m_nPrintFlags = 0;
    QString m_strPrintTitle = QStringLiteral("Tavlex");
};

// The list pane of the main window; null when none exists.
CTavlexView* GetTavlexView();
