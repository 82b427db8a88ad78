/*
 * Shows the links of an HTML page in a two-column checkable list and writes the ticked ones as
 * bookmarks of the task's target folder. LoadLinks starts the loader once, and a timer then calls
 * takeLinks, which moves at most kRowsPerTake links per tick into the list. When the loader is
 * done and a take comes back short, takeLinks marks the load ended, enables OK and Select All,
 * sets any error and emits LinksLoaded, which ends a waiting LoadLinks. OK feeds the checked rows
 * to a CImportRowWriter, and Cancel stops the loader and timer and marks the task aborted.
 */
#include "impexp/CImportHtmlDlg.h"

#include "impexp/CHtmlLinkParser.h"
#include "impexp/CImportRowWriter.h"
#include "impexp/HtmlText.h"
#include "platform/MessageSeam.h"
#include "uikit/CFlatListCtrl.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/ControlIds.h"
#include "util/TextUtil.h"
#include "platform/TimeBudgets.h"

#include <QEventLoop>
#include <QHeaderView>
#include <QPushButton>

using uikit::CSkinBitmaps;

namespace {
constexpr int kImportHtmlWidth = 560, kImportHtmlHeight = 380;
constexpr int kImportHtmlButtonW = 96, kImportHtmlButtonH = 26;
// The most rows added to the list at a time: a turn of the list stays short.
constexpr qsizetype kRowsPerTake = 2000;
} // namespace

CImportHtmlDlg::CImportHtmlDlg(QWidget* parent) : CSkinDialog(IDD, parent), m_wndList(new CFlatListCtrl(this)) {
    setFixedSize(kImportHtmlWidth, kImportHtmlHeight);
    SetTitle(QStringLiteral("Import URLs from HTML file"));
    uikit::SetCtrlId(m_wndList, IDC_LIST);
    m_wndList->setRootIsDecorated(false);
    m_wndList->setAllColumnsShowFocus(true);
    m_wndList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The list fills the client area above the button row: its height leaves the button height
    // plus 30 pixels below it.
    m_wndList->setGeometry(kLeft + 10, kTop + 8, kImportHtmlWidth - kLeft - kRight - 20, kImportHtmlHeight - kTop - kBottom - kImportHtmlButtonH - 30);
    m_wndList->setColumnCount(2);
    m_wndList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("URL")});
    auto button = [this](int id, const char* text, int bitmap, int x) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        uikit::SetCtrlId(b, id);
        if (bitmap) {
            b->setIcon(QIcon(CSkinBitmaps::Load(bitmap)));
            b->setIconSize(QSize(16, 16));
        }
        b->setGeometry(x, kImportHtmlHeight - kBottom - kImportHtmlButtonH - 10, kImportHtmlButtonW, kImportHtmlButtonH);
        b->setAutoFillBackground(true);
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, FaceColor());
        b->setPalette(pal);
        return b;
    };
    m_btnSelectAll = button(IDC_SELECT_ALL, "&Select All", 0, kLeft + 10);
    // OK sits two button widths plus 20 from the right margin and Cancel one width plus 10, so
    // there is a 10-pixel gap between them and 10 pixels after Cancel.
    m_btnOk = button(platform::IDOK, "&Ok", CSkinBitmaps::IDB_OK, kImportHtmlWidth - kRight - 2 * kImportHtmlButtonW - 20);
    m_btnCancel = button(platform::IDCANCEL, "&Cancel", CSkinBitmaps::IDB_CANCEL, kImportHtmlWidth - kRight - kImportHtmlButtonW - 10);
    m_btnOk->setDefault(true);
    connect(m_btnOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_btnSelectAll, &QPushButton::clicked, this, [this] { OnSelectAll(); });
    // The timer only polls the loader, which works on its own thread; each tick hands over what
    // was found since the last one.
    m_takeTimer.setInterval(TimeBudget::kEventsEveryMs);
    connect(&m_takeTimer, &QTimer::timeout, this, [this] { takeLinks(); });
}

CImportHtmlDlg::~CImportHtmlDlg() = default;

int CImportHtmlDlg::OnCreate(int cx, int cy) {
    setWindowTitle(Title());
    return CSkinDialog::OnCreate(cx, cy);
}

bool CImportHtmlDlg::LoadLinks(int waitMs) {
    // Only the first call clears the list and starts the reading; later calls only wait on the
    // same load.
    if (!m_loader.Started()) {
        m_wndList->clear();
        m_btnOk->setEnabled(false);
        m_btnSelectAll->setEnabled(false);
        m_loader.Start(GetPath());
        m_takeTimer.start();
    }
    // With waitMs 0 nothing waits, and a negative waitMs arms no timeout, so only LinksLoaded ends
    // the local loop.
    if (!m_bLoadEnded && waitMs != 0) {
        QEventLoop wait;
        connect(this, &CImportHtmlDlg::LinksLoaded, &wait, &QEventLoop::quit);
        if (waitMs > 0) QTimer::singleShot(waitMs, &wait, &QEventLoop::quit);
        wait.exec();
    }
    // True while the reading goes on; once it has ended, true only if at least one row arrived.
    return !m_bLoadEnded || m_wndList->topLevelItemCount() > 0;
}

void CImportHtmlDlg::takeLinks() {
    const bool done = m_loader.Done();   // asked first: every link found before it ended is taken below
    const QList<CHtmlLinkParser::Link> links = m_loader.Take(kRowsPerTake);
    if (!links.isEmpty()) {
        QList<QTreeWidgetItem*> items;
        items.reserve(links.size());
        for (const CHtmlLinkParser::Link& link : links) {
            auto* item = new QTreeWidgetItem({link.name, link.address});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
            item->setToolTip(1, ShownText(link.address));
            items.append(item);
        }
        m_wndList->addTopLevelItems(items);
    }
    // A full take may leave links behind even when the loader is done. For example, with 4000
    // links found, ticks take 2000, then 2000, and the load ends only on the third tick, which
    // takes 0.
    if (!done || links.size() == kRowsPerTake) return;
    m_takeTimer.stop();
    m_bLoadEnded = true;
    m_bCutEnd = m_loader.CutEnd();
    m_btnOk->setEnabled(true);
    m_btnSelectAll->setEnabled(true);
    if (!m_loader.Error().isEmpty()) {
        SetError(m_loader.Error());
    } else if (m_wndList->topLevelItemCount() == 0 && !IsAborted()) {
        SetError(NothingFoundText(GetPath(), QStringLiteral("links")) +
                 (m_bCutEnd ? QStringLiteral("\n") + CutCharacterText() : QString()));
    }
    emit LinksLoaded();
    // Shown while the reading went on, and nothing to choose from.
    if (m_wndList->topLevelItemCount() == 0 && isVisible()) EndDialog(platform::IDCANCEL);
}

bool CImportHtmlDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    m_wndList->SetExtendedStyle(CFlatListCtrl::LVS_EX_CHECKBOXES | CFlatListCtrl::LVS_EX_GRIDLINES |
                                CFlatListCtrl::LVS_EX_FULLROWSELECT | CFlatListCtrl::LVS_EX_FLATSB);
    m_wndList->SetHeaderOwnerDraw();
    // The inner width is split one third to two thirds; for w = 500 that gives 166 and 335.
    const int w = m_wndList->width() - 2 * m_wndList->frameWidth();
    m_wndList->header()->resizeSection(0, w / 3);
    m_wndList->header()->resizeSection(1, w * 2 / 3 + 2);
    // If no caller started the load, it starts here without waiting, and the rows arrive while the
    // dialog is shown.
    if (!m_loader.Started()) LoadLinks(0);
    return true;
}

void CImportHtmlDlg::OnSelectAll() {
    // The model tells the view once for the whole column: told for each row,
    // the view takes seconds over a page of many thousand links.
    const int count = m_wndList->topLevelItemCount();
    // An empty list returns early, so dataChanged is never sent with a row index of -1.
    if (count == 0) return;
    QAbstractItemModel* model = m_wndList->model();
    // The earlier block state is restored rather than cleared, so an outer blocker stays in force.
    const bool wasBlocked = model->blockSignals(true);
    for (int i = 0; i < count; ++i) m_wndList->topLevelItem(i)->setCheckState(0, Qt::Checked);
    model->blockSignals(wasBlocked);
    emit model->dataChanged(model->index(0, 0), model->index(count - 1, 0), {Qt::CheckStateRole});
}

void CImportHtmlDlg::OnCancel() {
    m_loader.Cancel();
    m_takeTimer.stop();
    SetAbort(true);
    // While the links are written, the writing stops, and OK ends the dialog.
    if (!m_bWriting) CSkinDialog::OnCancel();
}

void CImportHtmlDlg::OnOK() {
    // Enter while the list is still coming, or OK again while the links are
    // written (the writing lets events in).
    if (IsLoading() || m_bWriting) return;
    // The writer lets events in, so this flag keeps a second OK from starting another write and
    // tells OnCancel not to close the dialog.
    m_bWriting = true;
    m_btnOk->setEnabled(false);
    m_btnSelectAll->setEnabled(false);
    CImportRowWriter sink(*this);
    // The loop stops when KeepGoing turns false; rows written before that point stay written.
    for (int i = 0; i < m_wndList->topLevelItemCount() && sink.KeepGoing(); ++i) {
        const QTreeWidgetItem* item = m_wndList->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) sink.AddBookmark(item->text(0), item->text(1), QString());
    }
    // Finish commits the last open batch; a failed commit counts as a failure even when every
    // insert succeeded.
    const bool committed = sink.Finish();
    m_nAdded = sink.BookmarksAdded();
    // Write failures take precedence; only a clean write reports the cut character, as a parse
    // error of the file.
    if (sink.Failures() > 0 || !committed) {
        SetError(sink.FailureSummary(QStringLiteral("links")));
    } else if (m_bCutEnd) {
        sink.Error(CutCharacterText());
        SetError(sink.ParseErrorSummary(GetPath()));
    }
    m_bWriting = false;
    CSkinDialog::OnOK();   // with what was written before a Cancel
}
