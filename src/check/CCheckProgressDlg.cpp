/*
 * Lays the dialog out at fixed coordinates in the constructor. OnInitDialog then sets up the list
 * columns, places the graph over its placeholder label and starts the refresh timer. Each tick
 * copies the shared snapshot into the list and feeds the graph the completions since the last
 * tick. It also rereads the suspend state from the query the dialog was given.
 */
#include "check/CCheckProgressDlg.h"

#include "check/CCheckProgress.h"
#include "platform/MessageSeam.h"
#include "uikit/CFlatListCtrl.h"
#include "uikit/CScrollGraphCtrl.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/CommandDispatcher.h"
#include "uikit/ControlIds.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int kWidth = 560, kHeight = 370;
constexpr int kListTop = uikit::CSkinDialog::kTop + 6, kListHeight = 170;
constexpr int kButtonH = 26;
} // namespace

CCheckProgressDlg::CCheckProgressDlg(QWidget* parent)
    : uikit::CSkinDialog(IDD, parent), m_progress(&CCheckProgress::Instance()) {
    using uikit::SetCtrlId;
    setFixedSize(kWidth, kHeight);
    // Every control is placed from these two edges, ten pixels inside the skin's side margins.
    const int left = kLeft + 10, right = kWidth - kRight - 10;

    m_list = new CFlatListCtrl(this);
    SetCtrlId(m_list, IDC_PROGRESS_LIST);
    m_list->setGeometry(left, kListTop, right - left, kListHeight);

    // Counts and state on the left, the graph on the right.
    const int rowY = kListTop + kListHeight + 12;
    auto label = [this](const char* text, int x, int y, int w) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setGeometry(x, y, w, 18);
        return l;
    };
    label("Waiting:", left, rowY, 70);
    m_waiting = label("", left + 74, rowY, 80);
    SetCtrlId(m_waiting, IDC_WAITING);
    label("Checking:", left, rowY + 24, 70);
    m_checking = label("", left + 74, rowY + 24, 80);
    SetCtrlId(m_checking, IDC_CHECKING);
    label("Status:", left, rowY + 48, 70);
    m_status = label("", left + 74, rowY + 48, 80);
    SetCtrlId(m_status, IDC_STATUS);

    const int graphX = left + 170;
    m_graphPlace = new QLabel(this);
    SetCtrlId(m_graphPlace, IDC_GRAPH_PLACE);
    m_graphPlace->setGeometry(graphX, rowY - 2, right - graphX, 70);
    // The label only reserves the graph's rectangle; lowered, it stays behind the graph that
    // OnInitDialog creates over it.
    m_graphPlace->lower();

    const int buttonY = kHeight - kBottom - kButtonH - 10;
    m_btnSuspend = button(IDC_SUSPEND, "&Suspend", left, buttonY, 96);
    m_btnViewLog = button(IDC_VIEW_LOG, "View &Log", left + 102, buttonY, 96);
    m_btnClearQueue = button(IDC_CLEAR_QUEUE, "Clear &Queue", left + 204, buttonY, 96);
    m_btnOk = button(platform::IDOK, "&Ok", right - 2 * 88 - 6, buttonY, 88);
    // Ok is built but hidden, so the visible button that closes the dialog is Exit, through
    // OnCancel.
    m_btnOk->hide();
    m_btnExit = button(platform::IDCANCEL, "&Exit", right - 88, buttonY, 88);
    m_btnOk->setIcon(QIcon(uikit::CSkinBitmaps::Load(uikit::CSkinBitmaps::IDB_OK)));
    m_btnExit->setIcon(QIcon(uikit::CSkinBitmaps::Load(uikit::CSkinBitmaps::IDB_CANCEL)));

    connect(m_btnSuspend, &QPushButton::clicked, this, [this] {
        // The command changes the state elsewhere; the button text and status are reread at once
        // rather than at the next refresh, up to a second later.
        uikit::DispatchCommand(ID_SUSPEND_CHECK);
        UpdateSuspendState();
    });
    connect(m_btnViewLog, &QPushButton::clicked, this, [] { uikit::DispatchCommand(ID_SHOW_CHECK_LOG); });
    connect(m_btnClearQueue, &QPushButton::clicked, this, [] { uikit::DispatchCommand(ID_CLEAR_QUEUE); });
    connect(m_btnOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnExit, &QPushButton::clicked, this, [this] { OnCancel(); });

    // The timer starts only in OnInitDialog, after the graph exists, and DestroyWindow stops it.
    m_refresh = new QTimer(this);
    m_refresh->setInterval(kRefreshMs);
    connect(m_refresh, &QTimer::timeout, this, &CCheckProgressDlg::Refresh);
}

CCheckProgressDlg::~CCheckProgressDlg() = default;

QPushButton* CCheckProgressDlg::button(int id, const char* text, int x, int y, int w) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    uikit::SetCtrlId(b, id);
    b->setGeometry(x, y, w, kButtonH);
    b->setIconSize(QSize(16, 16));
    QPalette pal = b->palette();
    pal.setColor(QPalette::Button, FaceColor());
    b->setPalette(pal);
    return b;
}

int CCheckProgressDlg::OnCreate(int cx, int cy) {
    SetTitle(QStringLiteral("Check progress"));
    setWindowTitle(Title());
    return uikit::CSkinDialog::OnCreate(cx, cy);
}

bool CCheckProgressDlg::OnInitDialog() {
    uikit::CSkinDialog::OnInitDialog();
    InitProgressList();
    m_graph = new CScrollGraphCtrl(this);
    m_graph->Create(0, m_graphPlace->geometry(), this, IDC_GRAPH);
    m_graph->SetRange(0, 10);
    m_graph->show();
    UpdateSuspendState();
    Refresh();
    m_refresh->start();
    return true;
}

void CCheckProgressDlg::InitProgressList() {
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("TX Filename"), QStringLiteral("URL"), QStringLiteral("Time elapsed")});
    const int ninth = m_list->contentsRect().width() / 9;
    // A ninth of a narrow list cuts "Time elapsed": the column is as wide as
    // its header's text and margins, with room for a sort arrow, and the
    // address column gives up what it takes.
    const int timeText = m_list->header()->fontMetrics().horizontalAdvance(QStringLiteral("Time elapsed"));
    // Example: a contents width of 540 gives a ninth of 60; with a header text 80 wide, the time
    // column is max(62, 102) = 102. URL then gets 240 - 40 = 200 and the file name 240, so the
    // columns still add up to 9 × 60 + 2 = 542.
    const int timeWidth = std::max(ninth + 2, timeText + 8 + 12 + 2);
    m_list->setColumnWidth(0, 4 * ninth);
    // URL gives up what the time column gains over ninth + 2, but never drops below a ninth.
    m_list->setColumnWidth(1, std::max(ninth, 4 * ninth - (timeWidth - (ninth + 2))));
    m_list->setColumnWidth(2, timeWidth);
    m_list->SetHeaderOwnerDraw();
}

void CCheckProgressDlg::UpdateSuspendState() {
    // With no query set, the dialog shows Normal and offers Suspend.
    const bool suspended = m_isSuspended && m_isSuspended();
    m_btnSuspend->setText(suspended ? QStringLiteral("&Continue") : QStringLiteral("&Suspend"));
    m_status->setText(suspended ? QStringLiteral("Suspend") : QStringLiteral("Normal"));
}

void CCheckProgressDlg::Refresh() {
    // A null snapshot set through SetProgress leaves every control as it was.
    if (!m_progress) return;
    const CCheckProgress::Snapshot s = m_progress->Get();
    m_progress->FillListCtrl(m_list);
    // From 12 to 15 completed between ticks, the graph gets 4, one more than the completions; no
    // point is set while the previous count is 0.
    if (m_graph && m_nPrevCompleted != 0) m_graph->SetPos(s.completed - m_nPrevCompleted + 1);
    m_nPrevCompleted = s.completed;
    // Checking counts the rows just filled in, one per running check in the snapshot.
    m_checking->setText(QString::number(m_list->topLevelItemCount()));
    m_waiting->setText(QString::number(s.waiting));
    UpdateSuspendState();
}

bool CCheckProgressDlg::IsRefreshing() const { return m_refresh->isActive(); }

bool CCheckProgressDlg::DestroyWindow() {
    // The timer stops first, so no tick refreshes controls while the base class destroys the
    // window.
    m_refresh->stop();
    return uikit::CSkinDialog::DestroyWindow();
}
