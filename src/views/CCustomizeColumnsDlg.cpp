/*
 * Builds a fixed-size dialog with two multi-select lists, the columns not shown and the columns
 * shown, plus buttons that move items between them and reorder the shown list. OnInitDialog fills
 * both lists from the column set and stores each column's id in the item's Qt::UserRole, so items
 * can move freely without losing which column they stand for. Every selection change goes through
 * UpdateButtons, which enables each button by what is selected. Any move enables OK, and OnOK
 * writes the shown ids, in list order, back into the column set and saves them.
 */
#include "views/CCustomizeColumnsDlg.h"

#include "platform/MessageSeam.h"
#include "uikit/ControlIds.h"
#include "views/CColumnDefSet.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

namespace {
// Rows come back in ascending order, so callers can walk them from the end: taking row 3 before
// row 1 keeps row 1 valid, while taking row 1 first would shift the item at row 3 up to row 2.
QList<int> selectedRows(const QListWidget* list) {
    QList<int> rows;
    for (const QListWidgetItem* item : list->selectedItems()) rows.append(list->row(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}
} // namespace

CCustomizeColumnsDlg::CCustomizeColumnsDlg(QWidget* parent) : uikit::CSkinDialog(IDD, parent) {
    using uikit::SetCtrlId;
    // Every control is placed at fixed coordinates measured from top, so changing one size means
    // moving its neighbours by hand.
    setFixedSize(440, 330);
    const int top = kTop + 8;

    auto* freeLabel = new QLabel(QStringLiteral("&Free"), this);
    freeLabel->setGeometry(20, top, 150, 18);
    m_pFree = new QListWidget(this);
    m_pFree->setGeometry(20, top + 20, 150, 190);
    m_pFree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pFree->setSortingEnabled(false);
    freeLabel->setBuddy(m_pFree);
    SetCtrlId(m_pFree, IDC_FREE_LIST);

    m_pAdd = new QPushButton(QStringLiteral("&Add->"), this);
    m_pAdd->setGeometry(178, top + 60, 80, 26);
    SetCtrlId(m_pAdd, IDC_ADD);
    m_pRemove = new QPushButton(QStringLiteral("<- &Remove"), this);
    m_pRemove->setGeometry(178, top + 96, 80, 26);
    SetCtrlId(m_pRemove, IDC_REMOVE);

    auto* showLabel = new QLabel(QStringLiteral("&Show columns"), this);
    showLabel->setGeometry(266, top, 150, 18);
    m_pShow = new QListWidget(this);
    m_pShow->setGeometry(266, top + 20, 150, 190);
    m_pShow->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pShow->setSortingEnabled(false);
    showLabel->setBuddy(m_pShow);
    SetCtrlId(m_pShow, IDC_SHOW_LIST);

    m_pUp = new QPushButton(QStringLiteral("Move &Up"), this);
    m_pUp->setGeometry(266, top + 216, 72, 26);
    SetCtrlId(m_pUp, IDC_MOVE_UP);
    m_pDown = new QPushButton(QStringLiteral("Move &Down"), this);
    m_pDown->setGeometry(342, top + 216, 74, 26);
    SetCtrlId(m_pDown, IDC_MOVE_DOWN);

    m_pOk = new QPushButton(QStringLiteral("&Ok"), this);
    m_pOk->setGeometry(20, top + 216, 80, 26);
    m_pOk->setDefault(true);
    SetCtrlId(m_pOk, platform::IDOK);
    m_pCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_pCancel->setGeometry(104, top + 216, 80, 26);
    SetCtrlId(m_pCancel, platform::IDCANCEL);

    // Cancel is the only button enabled at first; UpdateButtons later enables the move buttons by
    // selection, and OK waits for the first change.
    for (QPushButton* b : {m_pAdd, m_pRemove, m_pUp, m_pDown, m_pOk}) b->setEnabled(false);

    connect(m_pAdd, &QPushButton::clicked, this, &CCustomizeColumnsDlg::OnAdd);
    connect(m_pRemove, &QPushButton::clicked, this, &CCustomizeColumnsDlg::OnRemove);
    connect(m_pUp, &QPushButton::clicked, this, &CCustomizeColumnsDlg::OnMoveUp);
    connect(m_pDown, &QPushButton::clicked, this, &CCustomizeColumnsDlg::OnMoveDown);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_pFree, &QListWidget::itemSelectionChanged, this, &CCustomizeColumnsDlg::UpdateButtons);
    connect(m_pShow, &QListWidget::itemSelectionChanged, this, &CCustomizeColumnsDlg::UpdateButtons);
    // Also wired to the current row, so Up and Down are re-checked when moving changes which row
    // is current.
    connect(m_pShow, &QListWidget::currentRowChanged, this, &CCustomizeColumnsDlg::UpdateButtons);
    // A double-click moves every selected row, not only the clicked one, because OnAdd and
    // OnRemove both work on the selection.
    connect(m_pFree, &QListWidget::itemDoubleClicked, this, [this] { OnAdd(); });
    connect(m_pShow, &QListWidget::itemDoubleClicked, this, [this] { OnRemove(); });
}

int CCustomizeColumnsDlg::OnCreate(int cx, int cy) {
    SetTitle(QStringLiteral("Customize columns"));
    return uikit::CSkinDialog::OnCreate(cx, cy);
}

bool CCustomizeColumnsDlg::OnInitDialog() {
    const bool ok = uikit::CSkinDialog::OnInitDialog();
    m_pOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_pCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    for (QPushButton* b : {m_pAdd, m_pRemove, m_pUp, m_pDown, m_pOk, m_pCancel}) {
        QPalette p = b->palette();
        p.setColor(QPalette::Button, FaceColor());
        b->setPalette(p);
    }
    // The lists are cleared first, so running the init again does not add duplicate items.
    m_pFree->clear();
    m_pShow->clear();
    if (m_pColumnSet) {
        for (int i = 0; i < m_pColumnSet->GetDefCount(); ++i) {
            const CColumnDef& def = m_pColumnSet->GetDef(i);
            // A column already visible, or one with no text, is left out of the free list; columns
            // with no text appear in neither list.
            if (m_pColumnSet->IsVisible(def.m_id) || def.m_text.isEmpty()) continue;
            auto* item = new QListWidgetItem(def.m_text, m_pFree);
            item->setData(Qt::UserRole, def.m_id);
        }
        // The shown list follows the set's visible order, and OnOK writes that order back. A
        // visible id with no definition or no text is skipped here, so it is not among the ids OK
        // passes to SetVisible.
        for (int id : m_pColumnSet->VisibleIds()) {
            const CColumnDef* def = m_pColumnSet->FindDef(id);
            if (!def || def->m_text.isEmpty()) continue;
            auto* item = new QListWidgetItem(def->m_text, m_pShow);
            item->setData(Qt::UserRole, id);
        }
    }
    UpdateButtons();
    // UpdateButtons never touches OK, so OK stays disabled until some move enables it.
    m_pOk->setEnabled(false);
    return ok;
}

void CCustomizeColumnsDlg::UpdateButtons() {
    const QList<int> free = selectedRows(m_pFree);
    const QList<int> shown = selectedRows(m_pShow);
    m_pAdd->setEnabled(!free.isEmpty());
    m_pRemove->setEnabled(!shown.isEmpty());
    // Up and Down need exactly one shown row selected. Example: with 4 shown rows and row 3
    // selected, Up is enabled and Down is disabled.
    const bool one = shown.size() == 1;
    m_pUp->setEnabled(one && shown.first() > 0);
    m_pDown->setEnabled(one && shown.first() < m_pShow->count() - 1);
}

void CCustomizeColumnsDlg::OnAdd() {
    const QList<int> rows = selectedRows(m_pFree);
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) m_pShow->addItem(m_pFree->takeItem(*it));
    m_pOk->setEnabled(true);
    UpdateButtons();
}

void CCustomizeColumnsDlg::OnRemove() {
    const QList<int> rows = selectedRows(m_pShow);
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const int id = m_pShow->item(*it)->data(Qt::UserRole).toInt();
        // A default column cannot be removed: the dialog beeps and the row stays, while the other
        // selected rows still move and OK is enabled anyway.
        if (m_pColumnSet && m_pColumnSet->IsDefault(id)) {
            QApplication::beep();
            continue;
        }
        m_pFree->addItem(m_pShow->takeItem(*it));
    }
    m_pOk->setEnabled(true);
    UpdateButtons();
}

void CCustomizeColumnsDlg::OnMoveUp() {
    const QList<int> rows = selectedRows(m_pShow);
    if (rows.size() != 1) return;
    m_pOk->setEnabled(true);
    // The current row is preferred; the single selected row is the fallback when no row is
    // current.
    const int row = m_pShow->currentRow() >= 0 ? m_pShow->currentRow() : rows.first();
    if (row <= 0) return;
    QListWidgetItem* item = m_pShow->takeItem(row);
    m_pShow->insertItem(row - 1, item);
    // takeItem drops the selection, so the moved item is selected again; repeated clicks then keep
    // moving the same column.
    m_pShow->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    UpdateButtons();
}

void CCustomizeColumnsDlg::OnMoveDown() {
    const QList<int> rows = selectedRows(m_pShow);
    if (rows.size() != 1) return;
    m_pOk->setEnabled(true);
    const int row = m_pShow->currentRow() >= 0 ? m_pShow->currentRow() : rows.first();
    if (row < 0 || row >= m_pShow->count() - 1) return;
    QListWidgetItem* item = m_pShow->takeItem(row);
    m_pShow->insertItem(row + 1, item);
    m_pShow->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    UpdateButtons();
}

void CCustomizeColumnsDlg::OnOK() {
    // An empty shown list is refused with a message, and the dialog stays open.
    if (m_pShow->count() == 0) {
        platform::TxMessageBox(QStringLiteral("At least one of columns will be visible!"), QString(), platform::MB_OK,
                               this);
        return;
    }
    if (m_pColumnSet) {
        QVector<int> ids;
        for (int i = 0; i < m_pShow->count(); ++i) ids.append(m_pShow->item(i)->data(Qt::UserRole).toInt());
        m_pColumnSet->SetVisible(ids);
        m_pColumnSet->Save(QString::fromLatin1(kSection));
    }
    uikit::CSkinDialog::OnOK();
}
