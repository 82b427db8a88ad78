/*
 * Builds a fixed-size dialog with a two-column checkable list of CSV columns, Move Up and Move
 * Down buttons beside it, and Select All, OK and Cancel along the bottom. OnInitDialog makes one
 * row per column from CCsvText::Columns and keeps m_arrFields index-aligned with the rows.
 * moveSelected swaps the labels and ticks of two rows along with their m_arrFields entries, so the
 * rows and the list stay in step. UpdateButtons enables the move buttons from the selection, and
 * OnOK cuts m_arrFields down to the ticked columns before closing.
 */
#include "impexp/CCsvFieldDlg.h"

#include "impexp/CCsvText.h"
#include "platform/MessageSeam.h"
#include "uikit/CFlatListCtrl.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/ControlIds.h"
#include "views/CListGridDelegate.h"

#include <QHeaderView>
#include <QPushButton>

using uikit::CSkinBitmaps;

namespace {
constexpr int kWidth = 460, kHeight = 330;
constexpr int kButtonW = 96, kButtonH = 26;
} // namespace

CCsvFieldDlg::CCsvFieldDlg(QWidget* parent) : CSkinDialog(IDD, parent), m_wndList(new CFlatListCtrl(this)) {
    setFixedSize(kWidth, kHeight);
    SetTitle(QStringLiteral("CSV(Delimited) file format"));
    uikit::SetCtrlId(m_wndList, IDC_LIST);
    m_wndList->setRootIsDecorated(false);
    m_wndList->setAllColumnsShowFocus(true);
    m_wndList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_wndList->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* grid = new CListGridDelegate(m_wndList);
    grid->SetGridLines(true);
    m_wndList->setItemDelegate(grid);
    // The list is narrowed so the button column fits on its right: the margins, 20 pixels of gaps
    // around the list, one button width and a further 10.
    const int listW = kWidth - kLeft - kRight - 20 - kButtonW - 10;
    // The height leaves room below the list for the bottom button row and 30 pixels of gaps.
    m_wndList->setGeometry(kLeft + 10, kTop + 8, listW, kHeight - kTop - kBottom - kButtonH - 30);
    // Each button gets its control id and, only for a nonzero bitmap, a 16x16 skin icon. It also
    // gets the shared size and the dialog's face colour as a filled background.
    auto button = [this](int id, const char* text, int bitmap, int x, int y) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        uikit::SetCtrlId(b, id);
        if (bitmap) {
            b->setIcon(QIcon(CSkinBitmaps::Load(bitmap)));
            b->setIconSize(QSize(16, 16));
        }
        b->setGeometry(x, y, kButtonW, kButtonH);
        b->setAutoFillBackground(true);
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, FaceColor());
        b->setPalette(pal);
        return b;
    };
    // The move buttons sit 10 pixels right of the list, and the bottom row sits 10 pixels above
    // the bottom margin.
    const int sideX = kLeft + 10 + listW + 10;
    const int bottomY = kHeight - kBottom - kButtonH - 10;
    m_btnUp = button(IDC_MOVE_UP, "Move &Up", 0, sideX, kTop + 8);
    m_btnDown = button(IDC_MOVE_DOWN, "Move &Down", 0, sideX, kTop + 8 + kButtonH + 8);
    m_btnSelectAll = button(IDC_SELECT_ALL, "&Select All", 0, kLeft + 10, bottomY);
    // OK and Cancel are right-aligned. Cancel is one button width plus 10 in from the right
    // margin, and OK is one more width plus 10 further left.
    m_btnOk = button(platform::IDOK, "&Ok", CSkinBitmaps::IDB_OK, kWidth - kRight - 2 * kButtonW - 20, bottomY);
    m_btnCancel = button(platform::IDCANCEL, "&Cancel", CSkinBitmaps::IDB_CANCEL, kWidth - kRight - kButtonW - 10, bottomY);
    m_btnOk->setDefault(true);
    connect(m_btnOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_btnSelectAll, &QPushButton::clicked, this, [this] { OnSelectAll(); });
    connect(m_btnUp, &QPushButton::clicked, this, [this] { OnMoveUp(); });
    connect(m_btnDown, &QPushButton::clicked, this, [this] { OnMoveDown(); });
    // Every change of selection re-decides which move buttons apply.
    connect(m_wndList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
}

CCsvFieldDlg::~CCsvFieldDlg() = default;

int CCsvFieldDlg::OnCreate(int cx, int cy) {
    setWindowTitle(Title());
    return CSkinDialog::OnCreate(cx, cy);
}

bool CCsvFieldDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    // Clearing first keeps a repeated initialisation from doubling the rows.
    m_wndList->clear();
    m_wndList->setColumnCount(2);
    m_wndList->setHeaderLabels({QStringLiteral("CVS Field No"), QStringLiteral("Tavlex field name")});
    m_wndList->SetHeaderOwnerDraw();
    // The inner width, without the frame, is split a third and two thirds. For example, 300 gives
    // sections of 100 and 202, with the extra 2 pixels on the label column.
    const int w = m_wndList->width() - 2 * m_wndList->frameWidth();
    m_wndList->header()->resizeSection(0, w / 3);
    m_wndList->header()->resizeSection(1, w * 2 / 3 + 2);
    // Row i shows the number i and the label of m_arrFields[i]. Every row starts unticked, with
    // the columns in their first order.
    m_arrFields = CCsvText::Columns();
    for (int i = 0; i < m_arrFields.size(); ++i) {
        auto* item = new QTreeWidgetItem(m_wndList, {QString::number(i), CCsvText::ColumnLabel(m_arrFields[i])});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    // Nothing is selected yet, so both move buttons start disabled.
    UpdateButtons();
    return true;
}

void CCsvFieldDlg::UpdateButtons() {
    const QTreeWidgetItem* cur = m_wndList->currentItem();
    // A current item that is not selected counts as no selection (row -1). With 6 rows, row 0
    // enables only Down and row 5 only Up.
    const bool selected = cur && cur->isSelected();
    const int row = selected ? m_wndList->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(cur)) : -1;
    m_btnUp->setEnabled(row > 0);
    m_btnDown->setEnabled(row >= 0 && row < m_wndList->topLevelItemCount() - 1);
}

void CCsvFieldDlg::moveSelected(int delta) {
    QTreeWidgetItem* cur = m_wndList->currentItem();
    if (!cur) return;
    const int row = m_wndList->indexOfTopLevelItem(cur);
    const int other = row + delta;
    // The top row moving up or the bottom row moving down does nothing.
    if (row < 0 || other < 0 || other >= m_wndList->topLevelItemCount()) return;
    QTreeWidgetItem* next = m_wndList->topLevelItem(other);
    // Only the label and the tick change places; column 0 keeps its number. The m_arrFields swap
    // below keeps each column at the index of its row, which OnOK relies on.
    const QString label = cur->text(1);
    const Qt::CheckState check = cur->checkState(0);
    cur->setText(1, next->text(1));
    cur->setCheckState(0, next->checkState(0));
    next->setText(1, label);
    next->setCheckState(0, check);
    m_arrFields.swapItemsAt(row, other);
    // The selection follows the moved entry, so repeated clicks keep moving the same column.
    m_wndList->setCurrentItem(next);
    next->setSelected(true);
    UpdateButtons();
}

void CCsvFieldDlg::OnSelectAll() {
    // Every row is ticked; order and selection stay as they are.
    for (int i = 0; i < m_wndList->topLevelItemCount(); ++i) m_wndList->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void CCsvFieldDlg::OnOK() {
    QStringList chosen;
    // Ticked rows are read top to bottom, so chosen holds the columns in the order arranged in the
    // list.
    for (int i = 0; i < m_wndList->topLevelItemCount(); ++i)
        if (m_wndList->topLevelItem(i)->checkState(0) == Qt::Checked) chosen << m_arrFields.at(i);
    // With nothing ticked, a message shows and the dialog stays open, with m_arrFields still the
    // full ordered list.
    if (chosen.isEmpty()) {
        platform::TxMessageBox(QStringLiteral("At least one field will be selected!"), Title(), platform::MB_OK, this);
        return;
    }
    // Only a valid choice replaces m_arrFields, which GetFields then returns.
    m_arrFields = chosen;
    CSkinDialog::OnOK();
}
