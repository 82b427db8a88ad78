#pragma once
// The print preview of the bookmark list: one page at a time, drawn when it
// is shown, so that the first page is there at once however many the list
// fills. Print... closes the preview and asks the caller to print.

#include <QDialog>
#include <QImage>

#include <functional>

class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;

class CListPrintPreviewDlg : public QDialog {
    Q_OBJECT
public:
    // Draws page (1-based) in the printer's device units.
    using PagePainter = std::function<void(QPainter& painter, int page)>;

    CListPrintPreviewDlg(const QPrinter& printer, int pageCount, PagePainter paintPage, QWidget* parent = nullptr);

    int GetPageCount() const { return m_nPages; }
    int GetCurPage() const { return m_nCurPage; }
    void SetCurPage(int page);
    void OnNextPage() { SetCurPage(m_nCurPage + 1); }
    void OnPrevPage() { SetCurPage(m_nCurPage - 1); }
    void OnZoomIn();
    void OnZoomOut();
    // The preview ended with Print...
    bool IsPrintRequested() const { return m_bPrint; }
    // How many times a page was drawn (each page change and zoom draws one).
    int GetPagesDrawn() const { return m_nDrawn; }
    const QImage& GetPageImage() const { return m_page; }

private:
    void DrawPage();
    void UpdateButtons();

    PagePainter m_paintPage;
    int m_nPages = 1, m_nCurPage = 1, m_nDrawn = 0;
    int m_nZoom = 0;   // steps from the page's own size at screen resolution
    qreal m_pageWidthIn = 8.27, m_pageHeightIn = 11.69;
    int m_deviceWidth = 1, m_deviceHeight = 1, m_dpiX = 96, m_dpiY = 96;
    bool m_bPrint = false;
    QImage m_page;
    QLabel* m_pPageView = nullptr;
    QLabel* m_pPageText = nullptr;
    QScrollArea* m_pScroll = nullptr;
    QPushButton *m_pPrint = nullptr, *m_pNext = nullptr, *m_pPrev = nullptr, *m_pZoomIn = nullptr,
                *m_pZoomOut = nullptr, *m_pClose = nullptr;
};
