/*
 * Shows a preview dialog that renders one printer page at a time into a screen-sized image through
 * the caller's page painter. The constructor records the printer's device size and resolution,
 * builds a button bar above a scrolling label, and draws page 1. Page buttons go through
 * SetCurPage and zoom buttons step m_nZoom; both end in DrawPage, which repaints the image and
 * then refreshes the buttons and page text through UpdateButtons. Print... sets the request flag
 * and accepts, and Close rejects.
 */
#include "views/CListPrintPreviewDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// Zoom runs from -4 to +4 steps of 1.25 each, so the page spans about 0.41 to 2.44 times its
// screen size.
constexpr int kMaxZoomSteps = 4;
constexpr qreal kZoomFactor = 1.25;
} // namespace

CListPrintPreviewDlg::CListPrintPreviewDlg(const QPrinter& printer, int pageCount, PagePainter paintPage,
                                           QWidget* parent)
    : QDialog(parent), m_paintPage(std::move(paintPage)), m_nPages(std::max(1, pageCount)) {
    setWindowTitle(QStringLiteral("Print Preview"));
    // Sizes and resolutions are kept at 1 or more because DrawPage and the inch sizes divide by
    // them.
    m_deviceWidth = std::max(1, printer.width());
    m_deviceHeight = std::max(1, printer.height());
    m_dpiX = std::max(1, printer.logicalDpiX());
    m_dpiY = std::max(1, printer.logicalDpiY());
    // Inches from device pixels, e.g. 4960 pixels at 600 dpi give 8.27 in.
    m_pageWidthIn = qreal(m_deviceWidth) / m_dpiX;
    m_pageHeightIn = qreal(m_deviceHeight) / m_dpiY;

    auto* bar = new QHBoxLayout;
    // A null slot leaves the button unconnected so the caller can attach its own handler;
    // autoDefault off keeps focused buttons from becoming the default.
    const auto button = [&](const QString& text, void (CListPrintPreviewDlg::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        if (slot) connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    m_pPrint = button(QStringLiteral("&Print..."), nullptr);
    connect(m_pPrint, &QPushButton::clicked, this, [this] {
        m_bPrint = true;
        accept();
    });
    m_pNext = button(QStringLiteral("&Next Page"), &CListPrintPreviewDlg::OnNextPage);
    m_pPrev = button(QStringLiteral("Pre&v Page"), &CListPrintPreviewDlg::OnPrevPage);
    m_pZoomIn = button(QStringLiteral("Zoom &In"), &CListPrintPreviewDlg::OnZoomIn);
    m_pZoomOut = button(QStringLiteral("Zoom &Out"), &CListPrintPreviewDlg::OnZoomOut);
    m_pClose = button(QStringLiteral("&Close"), nullptr);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);
    m_pPageText = new QLabel(this);
    bar->addStretch(1);
    bar->addWidget(m_pPageText);

    m_pPageView = new QLabel;
    m_pPageView->setAlignment(Qt::AlignCenter);
    m_pScroll = new QScrollArea(this);
    m_pScroll->setWidget(m_pPageView);
    m_pScroll->setWidgetResizable(true);
    m_pScroll->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_pScroll, 1);
    resize(760, 900);
    DrawPage();
}

void CListPrintPreviewDlg::SetCurPage(int page) {
    page = std::clamp(page, 1, m_nPages);
    // Redraws only when the page changes or no image has been drawn yet.
    if (page == m_nCurPage && !m_page.isNull()) return;
    m_nCurPage = page;
    DrawPage();
}

void CListPrintPreviewDlg::OnZoomIn() {
    if (m_nZoom >= kMaxZoomSteps) return;
    ++m_nZoom;
    DrawPage();
}

void CListPrintPreviewDlg::OnZoomOut() {
    if (m_nZoom <= -kMaxZoomSteps) return;
    --m_nZoom;
    DrawPage();
}

void CListPrintPreviewDlg::DrawPage() {
    // The page at screen size: the image keeps the printer's resolution as its
    // own, so the fonts measure as they will print, and is drawn scaled down.
    const qreal screenDpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    const qreal zoom = std::pow(kZoomFactor, m_nZoom);
    // At 96 dpi and zoom 0 an 8.27 in page is 794 pixels wide; one zoom-in step makes it 992.
    const int w = std::max(1, int(std::lround(m_pageWidthIn * screenDpi * zoom)));
    const int h = std::max(1, int(std::lround(m_pageHeightIn * screenDpi * zoom)));
    m_page = QImage(w, h, QImage::Format_RGB32);
    // Dots per metre from dpi, e.g. 600 dpi gives 23622, matching the printer for font measuring.
    m_page.setDotsPerMeterX(int(std::lround(m_dpiX / 0.0254)));
    m_page.setDotsPerMeterY(int(std::lround(m_dpiY / 0.0254)));
    m_page.fill(Qt::white);
    {
        QPainter painter(&m_page);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Maps device units onto the smaller image, e.g. 794 / 4960 is about 0.16.
        painter.scale(qreal(w) / m_deviceWidth, qreal(h) / m_deviceHeight);
        if (m_paintPage) m_paintPage(painter, m_nCurPage);
    }
    // Counts every draw, including zoom changes on the same page.
    ++m_nDrawn;
    m_pPageView->setPixmap(QPixmap::fromImage(m_page));
    UpdateButtons();
}

void CListPrintPreviewDlg::UpdateButtons() {
    m_pNext->setEnabled(m_nCurPage < m_nPages);
    m_pPrev->setEnabled(m_nCurPage > 1);
    m_pZoomIn->setEnabled(m_nZoom < kMaxZoomSteps);
    m_pZoomOut->setEnabled(m_nZoom > -kMaxZoomSteps);
    m_pPageText->setText(QStringLiteral("Page %1 of %2").arg(m_nCurPage).arg(m_nPages));
}
