/*
 * Lists the window titles and http addresses found in the address-bar child windows of a few
 * browser frame window classes. Each appears as an unticked, checkable row. On OK, every ticked
 * row is added through CClipboardMonitor::AddUrl as a bookmark of the folder given by SetFolderId.
 * The dialog has a fixed size, and the list and buttons are placed inside the skin dialog's border
 * margins. OnInitDialog sizes the two columns and then fills the list; Select All ticks every row.
 */
#include "views/CImportFromBrowserDlg.h"

#include "platform/CWindowFinder.h"
#include "platform/MessageSeam.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/ControlIds.h"
#include "views/CClipboardMonitor.h"
#include "uikit/DialogButtons.h"

#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

using uikit::CSkinBitmaps;

namespace {
constexpr int kWidth = 520, kHeight = 340;
constexpr int kButtonW = 96, kButtonH = 26;
} // namespace

CImportFromBrowserDlg::CImportFromBrowserDlg(QWidget* parent)
    : CSkinDialog(IDD, parent), m_wndList(new QTreeWidget(this)) {
    setFixedSize(kWidth, kHeight);
    uikit::SetCtrlId(m_wndList, IDC_LIST);
    m_wndList->setRootIsDecorated(false);
    m_wndList->setAllColumnsShowFocus(true);
    m_wndList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The list fills the client area inside the skin borders, leaving room for the button row
    // below it.
    m_wndList->setGeometry(kLeft + 10, kTop + 8, kWidth - kLeft - kRight - 20,
                           kHeight - kTop - kBottom - kButtonH - 30);
    const int buttonY = kHeight - kBottom - kButtonH - 10;
    m_btnSelectAll = uikit::MakeDialogButton(this, IDC_SELECT_ALL, QStringLiteral("&Select All"), 0,
                                             QRect(kLeft + 10, buttonY, kButtonW, kButtonH), true);
    const uikit::OkCancelButtons buttons = uikit::AddOkCancelButtons(this, kWidth - kRight, buttonY, kButtonW, kButtonH, true);
    m_btnOk = buttons.ok;
    m_btnCancel = buttons.cancel;
    connect(m_btnSelectAll, &QPushButton::clicked, this, [this] { OnSelectAll(); });
}

CImportFromBrowserDlg::~CImportFromBrowserDlg() = default;

int CImportFromBrowserDlg::OnCreate(int cx, int cy) {
    SetTitle(QStringLiteral("Import URL from browser"));
    setWindowTitle(Title());
    return CSkinDialog::OnCreate(cx, cy);
}

bool CImportFromBrowserDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    m_wndList->setColumnCount(2);
    m_wndList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("URL")});
    // The list is not shown yet: its own width, less the frame, stands for the client width.
    const int w = m_wndList->width() - 2 * m_wndList->frameWidth();
    // Name gets a third of the width and URL two thirds plus 2 pixels: for w = 480 that gives 160
    // and 322.
    m_wndList->header()->resizeSection(0, w / 3);
    m_wndList->header()->resizeSection(1, w * 2 / 3 + 2);
    FillFromBrowsers();
    return true;
}

QList<CImportFromBrowserDlg::BrowserAddress> CImportFromBrowserDlg::FindBrowserAddresses() {
    // Pairs of a frame window class and the class of its address-bar child; every frame of each
    // class is searched.
    static const struct {
        const char* frame;
        const char* addressBar;
    } kinds[] = {{"IEFrame", "Edit"}, {"Afx:400000:b:10011:6:20899", "Edit"}, {"OpWindow", "FRAMES2"}};
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]"));
    QList<BrowserAddress> found;
    for (const auto& kind : kinds) {
        QList<HWND> frames;
        CWindowFinder().Enum(&frames, QString::fromLatin1(kind.frame), QString(), 0);
        for (HWND frame : frames) {
            const QString title = CWindowFinder::GetWindowText(frame, 255);
            QList<HWND> bars;
            CWindowFinder().Enum(&bars, QString::fromLatin1(kind.addressBar), QString(), frame);
            for (HWND bar : bars) {
                QString address = CWindowFinder::GetWindowText(bar, 1024);
                const int end = address.indexOf(lineEnd);
                if (end >= 0) address.truncate(end);
                if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) found.append({title, address});
            }
        }
    }
    return found;
}

int CImportFromBrowserDlg::FillFromBrowsers() {
    const QList<BrowserAddress> found = FindBrowserAddresses();
    for (const BrowserAddress& b : found) {
        auto* item = new QTreeWidgetItem(m_wndList, {b.title, b.address});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    return int(found.size());
}

void CImportFromBrowserDlg::OnSelectAll() {
    for (int i = 0; i < m_wndList->topLevelItemCount(); ++i) m_wndList->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void CImportFromBrowserDlg::OnOK() {
    for (int i = 0; i < m_wndList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_wndList->topLevelItem(i);
        // Column 0 gives the name and column 1 the address; m_lFolderId stays -1 unless
        // SetFolderId was called.
        if (item->checkState(0) == Qt::Checked) CClipboardMonitor::AddUrl(item->text(0), item->text(1), m_lFolderId);
    }
    // The base OnOK runs only after every ticked row has been added.
    CSkinDialog::OnOK();
}
