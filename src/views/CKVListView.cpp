#include "views/CKVListView.h"

#include "uikit/CCachedScrollBar.h"
#include "uikit/CListColorHelper.h"
#include "uikit/CSortHeaderCtrl.h"
#include "uikit/CommandDispatcher.h"
#include "views/CCustomizeColumnsDlg.h"
#include "views/CKVListModel.h"
#include "views/CListGridDelegate.h"

#include <QApplication>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <algorithm>
#include <set>

namespace {
CKVListView::MenuProvider& menuProvider() {
    static CKVListView::MenuProvider provider;
    return provider;
}

// Keeps every item of the icon modes inside its grid cell, so that a long
// label is elided instead of running under the next item.
class GridCellDelegate : public QStyledItemDelegate {
public:
    explicit GridCellDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        const QSize grid = m_view->gridSize();
        if (!grid.isValid()) return s;
        constexpr int kGap = 4;
        // Every cell as wide as the grid allows (the items have one size).
        return QSize(std::max(1, grid.width() - kGap), std::min(s.height(), std::max(1, grid.height() - kGap / 2)));
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Small icons: the picture left of the label, as in the list mode.
        if (m_view->viewMode() == QListView::IconMode && m_view->iconSize().height() <= 16) {
            option->decorationPosition = QStyleOptionViewItem::Left;
            option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        }
    }

private:
    QListView* m_view;
};

// The view of the icon and list modes. In the two icon modes a row dragged
// within the view is placed so that the point where it was grabbed lies at
// the drop point; nothing else is dropped on it, and dropped data is never read.
class KVIconModeListView : public QListView {
public:
    using QListView::QListView;

protected:
    bool rowsMove() const { return viewMode() == QListView::IconMode && movement() != QListView::Static; }
    QPoint contentsPos(const QPoint& viewportPos) const {
        return viewportPos + QPoint(horizontalOffset(), verticalOffset());
    }
    void mousePressEvent(QMouseEvent* e) override {
        m_grabbed = QPersistentModelIndex(indexAt(e->position().toPoint()));
        m_grabPos = contentsPos(e->position().toPoint());
        QListView::mousePressEvent(e);
    }
    // The plain drag of the item views: the icon mode's own would draw the
    // dragged items over the view and move them by rules of its own.
    void startDrag(Qt::DropActions actions) override { QAbstractItemView::startDrag(actions); }
    bool ownDrag(const QDropEvent* e) const { return rowsMove() && e->source() == this && m_grabbed.isValid(); }
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (!ownDrag(e)) return e->ignore();
        e->setDropAction(Qt::MoveAction);
        e->accept();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (!ownDrag(e)) return e->ignore();
        e->setDropAction(Qt::MoveAction);
        e->accept();
    }
    void dropEvent(QDropEvent* e) override {
        if (!ownDrag(e)) return e->ignore();
        const QPoint to = contentsPos(e->position().toPoint());
        const QPoint dest = rectForIndex(m_grabbed).topLeft() + (to - m_grabPos);
        setPositionForIndex(QPoint(std::max(0, dest.x()), std::max(0, dest.y())), m_grabbed);
        e->setDropAction(Qt::MoveAction);
        e->accept();
        viewport()->update();
    }

private:
    QPersistentModelIndex m_grabbed;
    QPoint m_grabPos;
};
} // namespace

CKVListView::CKVListView(QWidget* parent) : QWidget(parent) {
    m_pModel = new CKVListModel(this);

    m_pReport = new QTreeView(this);
    // Its bars are always shown and repainted after every load: they keep their drawing.
    uikit::CCachedScrollBar::InstallOn(m_pReport);
    m_pHeader = new CSortHeaderCtrl(m_pReport);
    m_pReport->setHeader(m_pHeader);
    m_pReport->setModel(m_pModel);
    m_pReport->setRootIsDecorated(false);
    m_pReport->setItemsExpandable(false);
    m_pReport->setUniformRowHeights(true);
    m_pReport->setAllColumnsShowFocus(true);
    m_pReport->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pReport->setIconSize(QSize(16, 16));
    m_pReport->setTextElideMode(Qt::ElideRight);
    m_pGrid = new CListGridDelegate(m_pReport);
    m_pReport->setItemDelegate(m_pGrid);
    m_pHeader->setStretchLastSection(false);
    // Columns are ordered in the column dialog only: the set, the printout and
    // the stored order all follow the header's own item order.
    m_pHeader->setSectionsMovable(false);
    // The tree view takes clicks away from a header it is given; a click on a column sorts here.
    m_pHeader->setSectionsClickable(true);

    m_pIcons = new KVIconModeListView(this);
    m_pIcons->setModel(m_pModel);
    m_pIcons->setSelectionModel(m_pReport->selectionModel());
    m_pIcons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pIcons->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pIcons->setMovement(QListView::Static);
    m_pIcons->setResizeMode(QListView::Adjust);
    m_pIcons->setUniformItemSizes(true);
    m_pIcons->setTextElideMode(Qt::ElideRight);
    m_pIcons->setItemDelegate(new GridCellDelegate(m_pIcons));

    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(m_pReport), static_cast<QAbstractItemView*>(m_pIcons)}) {
        v->setDragEnabled(true);
        v->setDragDropMode(QAbstractItemView::DragOnly);
        v->setDefaultDropAction(Qt::MoveAction);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setContextMenuPolicy(Qt::NoContextMenu);
        v->viewport()->installEventFilter(this);
        v->viewport()->setMouseTracking(true);
        v->installEventFilter(this);
        connect(v->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { HideTip(); });
        connect(v->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { HideTip(); });
    }

    m_pStack = new QStackedLayout(this);
    m_pStack->setContentsMargins(0, 0, 0, 0);
    m_pStack->addWidget(m_pIcons);
    m_pStack->addWidget(m_pReport);
    m_pStack->setCurrentWidget(m_pReport);

    // The list, not the header, decides the direction of a click.
    QObject::disconnect(m_pHeader, &QHeaderView::sectionClicked, m_pHeader, nullptr);
    connect(m_pHeader, &QHeaderView::sectionClicked, this, &CKVListView::OnHeaderSectionClicked);
    connect(m_pHeader, &CSortHeaderCtrl::ItemClicked, this, &CKVListView::OnHeaderItemClicked);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

CKVListView::~CKVListView() = default;

bool CKVListView::Create() {
    if (m_created) return true;
    if (!PreCreateWindow()) return false;
    if (OnCreate() < 0) return false;
    m_created = true;
    return true;
}

bool CKVListView::PreCreateWindow() {
    m_style |= LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS;
    m_nTipFlags |= kTipsOn;
    return true;
}

int CKVListView::OnCreate() {
    m_pReport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pReport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pHeader->setSortIndicatorShown(true);
    SetHeaderBold(false);
    if (!m_pListTip) CreateListTip();
    ApplyEditTriggers();
    SetViewMode(m_nViewMode);
    return 0;
}

bool CKVListView::CreateListTip() {
    auto tip = std::make_unique<CListTipWnd>();
    if (!tip->Create(m_pReport->viewport())) {
        m_nTipFlags &= ~kTipsOn;
        return false;
    }
    tip->SetHideDelay(1000);
    tip->hide();
    // The tip holds the mouse while it shows: a right click on it is the list's.
    tip->installEventFilter(this);
    m_pListTip = std::move(tip);
    return true;
}

// ---- view modes

void CKVListView::SetListStyle(unsigned type) {
    type &= LVS_TYPEMASK;
    m_style = (m_style & ~LVS_TYPEMASK) | type;
    if (type == LVS_REPORT) {
        m_pStack->setCurrentWidget(m_pReport);
        return;
    }
    HideTip();
    m_pIcons->setWrapping(true);
    switch (type) {
    case LVS_ICON:
        m_pIcons->setViewMode(QListView::IconMode);
        m_pIcons->setFlow(QListView::LeftToRight);
        m_pIcons->setIconSize(QSize(32, 32));
        m_pIcons->setGridSize(QSize(96, 64));
        m_pIcons->setWordWrap(true);
        break;
    case LVS_SMALLICON:
        m_pIcons->setViewMode(QListView::IconMode);
        m_pIcons->setFlow(QListView::LeftToRight);
        m_pIcons->setIconSize(QSize(16, 16));
        m_pIcons->setGridSize(QSize(160, 20));
        m_pIcons->setWordWrap(false);
        break;
    default:
        m_pIcons->setViewMode(QListView::ListMode);
        m_pIcons->setFlow(QListView::TopToBottom);
        m_pIcons->setIconSize(QSize(16, 16));
        m_pIcons->setGridSize(QSize(160, 20));
        m_pIcons->setWordWrap(false);
        break;
    }
    // Rows of the icon modes stay where they are dropped, also when the view
    // is resized (Arrange Icons lines them up again); the list mode flows.
    const bool iconModes = type == LVS_ICON || type == LVS_SMALLICON;
    m_pIcons->setMovement(iconModes ? QListView::Free : QListView::Static);
    m_pIcons->setResizeMode(iconModes ? QListView::Fixed : QListView::Adjust);
    // The movement switches dragging with it: rows are dragged out of every mode.
    m_pIcons->setDragEnabled(true);
    m_pStack->setCurrentWidget(m_pIcons);
}

void CKVListView::SetViewMode(int mode) {
    static const unsigned styles[4] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    if (mode < 0 || mode > 3) return;
    if (GetListStyle() != styles[mode]) SetListStyle(styles[mode]);
    m_nViewMode = mode;
}

void CKVListView::CycleViewMode() {
    switch (m_nViewMode) {
    case 0: SetViewMode(1); break;
    case 1: SetViewMode(2); break;
    case 2: SetViewMode(3); break;
    case 3: SetViewMode(0); break;
    default: SetViewMode(3); break;
    }
}

void CKVListView::ArrangeIcons() {
    m_pIcons->doItemsLayout();
    m_pIcons->viewport()->update();
}

void CKVListView::ModifyStyle(unsigned remove, unsigned add) {
    const unsigned type = GetListStyle();
    m_style = (m_style & ~remove) | add;
    if (GetListStyle() != type) SetListStyle(GetListStyle());
    ApplyEditTriggers();
}

void CKVListView::ApplyEditTriggers() {
    const auto triggers = (m_style & LVS_EDITLABELS) ? QAbstractItemView::SelectedClicked : QAbstractItemView::NoEditTriggers;
    m_pReport->setEditTriggers(triggers);
    m_pIcons->setEditTriggers(triggers);
}

void CKVListView::SetExtendedStyle(unsigned exStyle) {
    m_exStyle = exStyle;
    m_pReport->setAllColumnsShowFocus(true);
    m_pReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Drawn by the delegate: an item style sheet would take over the selection colours.
    m_pGrid->SetGridLines(exStyle & LVS_EX_GRIDLINES);
    m_pReport->viewport()->update();
}

QAbstractItemView* CKVListView::ActiveView() const {
    return m_pStack->currentWidget() == m_pReport ? static_cast<QAbstractItemView*>(m_pReport) : m_pIcons;
}

// ---- selection

QVector<int> CKVListView::GetSelectedRows() const {
    // By ranges, not by cells: a selection of every row of a large folder stays cheap.
    QVector<int> rows;
    for (const QItemSelectionRange& range : m_pReport->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row) rows.append(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());   // ranges may overlap
    return rows;
}

void CKVListView::SelectAll() {
    const int n = GetItemCount();
    if (n == 0 || m_pModel->columnCount() == 0) return;
    QItemSelection all(m_pModel->index(0, 0), m_pModel->index(n - 1, m_pModel->columnCount() - 1));
    m_pReport->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CKVListView::InvertSelection() {
    const int n = GetItemCount();
    const int columns = m_pModel->columnCount();
    if (n == 0 || columns == 0) return;
    // The rows not selected, as whole pieces, replace the selection: a
    // toggled selection would cost every later question about it (whether
    // anything is selected, asked at every update of the commands) the square
    // of its pieces, and so would replacing one selection of many pieces by
    // another in one step.
    QItemSelection inverted;
    int from = 0;
    const auto take = [&](int to) {
        if (to >= from) inverted.append(QItemSelectionRange(m_pModel->index(from, 0), m_pModel->index(to, columns - 1)));
    };
    for (int row : GetSelectedRows()) {
        take(row - 1);
        from = row + 1;
    }
    take(n - 1);
    QItemSelectionModel* selection = m_pReport->selectionModel();
    selection->clearSelection();
    selection->select(inverted, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

bool CKVListView::HasSelection() const { return m_pReport->selectionModel()->hasSelection(); }

int CKVListView::GetSelectedIndex() const {
    const QVector<int> rows = GetSelectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

qint64 CKVListView::GetSelectedItemData() const {
    const int row = GetSelectedIndex();
    return row < 0 ? 0 : GetItemData(row);
}

void CKVListView::SetItemSelected(int row, bool selected) {
    if (row < 0 || row >= GetItemCount() || m_pModel->columnCount() == 0) return;
    m_pReport->selectionModel()->select(m_pModel->index(row, 0), (selected ? QItemSelectionModel::Select
                                                                            : QItemSelectionModel::Deselect) |
                                                                      QItemSelectionModel::Rows);
    if (selected) m_pReport->selectionModel()->setCurrentIndex(m_pModel->index(row, 0), QItemSelectionModel::NoUpdate);
}

void CKVListView::EditSelectedLabel() {
    const int row = GetSelectedIndex();
    if (row < 0) return;
    QAbstractItemView* v = ActiveView();
    const QModelIndex i = m_pModel->index(row, 0);
    v->scrollTo(i);
    v->setFocus();
    v->edit(i);
}

bool CKVListView::IsEditingLabel() const {
    // The in-place editor is a line edit on the view's viewport while it lasts.
    for (QWidget* vp : {m_pReport->viewport(), m_pIcons->viewport()})
        for (QLineEdit* e : vp->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            if (!e->isHidden()) return true;
    return false;
}

// ---- rows

int CKVListView::GetItemCount() const { return m_pModel->rowCount(); }

int CKVListView::InsertItem(int row, const QString& label, int image, qint64 data) {
    return m_pModel->InsertRow(row, label, image, data);
}

bool CKVListView::SetItemText(int row, int column, const QString& text) { return m_pModel->SetCellText(row, column, text); }
QString CKVListView::GetItemText(int row, int column) const { return m_pModel->CellText(row, column); }
bool CKVListView::SetItemData(int row, qint64 data) { return m_pModel->SetRowData(row, data); }
qint64 CKVListView::GetItemData(int row) const { return m_pModel->RowData(row); }
bool CKVListView::SetItemImage(int row, int image) { return m_pModel->SetRowImage(row, image); }
int CKVListView::GetItemImage(int row) const { return m_pModel->RowImage(row); }
bool CKVListView::DeleteItem(int row) { return m_pModel->DeleteRow(row); }

void CKVListView::DeleteAllItems() {
    HideTip();
    m_pModel->DeleteAllRows();
    // Rows that come in next are in the order they are read: no column is
    // sorted any more. The direction stays for the next sort command.
    m_nSortColumn = -1;
    m_pHeader->ClearSortMark();
}

// ---- columns

int CKVListView::GetHeaderItemCount() const { return m_pModel->columnCount(); }

int CKVListView::InsertColumn(int pos, const QString& text, int format, int width, int id) {
    CKVListModel::Column c;
    c.text = text;
    c.format = format;
    c.width = width;
    c.id = id;
    const int at = m_pModel->InsertColumn(pos, c);
    m_pHeader->resizeSection(at, width);
    return at;
}

bool CKVListView::DeleteColumn(int pos) { return m_pModel->DeleteColumn(pos); }

int CKVListView::GetColumnId(int pos) const {
    return pos >= 0 && pos < GetHeaderItemCount() ? m_pModel->ColumnAt(pos).id : -1;
}

int CKVListView::GetColumnWidth(int pos) const {
    if (pos < 0 || pos >= GetHeaderItemCount()) return 0;
    return m_pHeader->sectionSize(pos);
}

bool CKVListView::SetColumnWidth(int pos, int width) {
    if (pos < 0 || pos >= GetHeaderItemCount()) return false;
    m_pModel->ColumnAt(pos).width = width;
    m_pHeader->resizeSection(pos, width);
    return true;
}

int CKVListView::GetColumnFormat(int pos) const {
    return pos >= 0 && pos < GetHeaderItemCount() ? m_pModel->ColumnAt(pos).format : 0;
}

QString CKVListView::GetColumnText(int pos) const {
    return pos >= 0 && pos < GetHeaderItemCount() ? m_pModel->ColumnAt(pos).text : QString();
}

void CKVListView::RedrawColumns() {
    for (int i = 0; i < GetHeaderItemCount(); ++i) m_pHeader->resizeSection(i, m_pModel->ColumnAt(i).width);
    m_pHeader->viewport()->update();
    m_pReport->viewport()->update();
}

CColumnDefSet* CKVListView::CreateColumnDefSet() {
    m_pColumnSet = std::make_unique<CColumnDefSet>();
    return m_pColumnSet.get();
}

void CKVListView::ApplyColumns() {
    if (m_pColumnSet) m_pColumnSet->Apply(*this);
}

void CKVListView::MakeHeaderOwnerDraw() {
    for (int i = 0; i < GetHeaderItemCount(); ++i) m_pModel->ColumnAt(i).format |= kHeaderOwnerDraw;
    m_pHeader->SetOwnerDraw(true);
}

void CKVListView::SetHeaderBold(bool bold) {
    QFont f = m_pHeader->font();
    f.setBold(bold);
    m_pHeader->setFont(f);
}

void CKVListView::SetListColors(const QColor& text, const QColor& back) {
    CListColorHelper::SetListColors(m_pReport, text, back);
    CListColorHelper::SetListColors(m_pIcons, text, back);
}

// ---- sorting

void CKVListView::OnHeaderSectionClicked(int column) {
    const bool ascending = column == m_nSortColumn ? !m_bSortAscending : true;
    m_pHeader->SortByColumn(column, ascending);
}

void CKVListView::OnHeaderItemClicked(int column, bool ascending) {
    if (column < 0 || column >= GetHeaderItemCount()) return;
    m_nSortColumn = column;
    m_bSortAscending = ascending;
    SortList(column, ascending);
}

void CKVListView::SortList(int column, bool ascending) { m_pModel->SortRows(column, ascending); }

// ---- context menu

void CKVListView::SetMenuProvider(MenuProvider provider) { menuProvider() = std::move(provider); }

void CKVListView::ShowContextMenu(const QPoint& globalPos) {
    if (m_nContextMenu == 0 || !menuProvider()) return;
    QMenu* menu = menuProvider()(m_nContextMenu, this);
    if (!menu) return;
    menu->exec(globalPos);
    delete menu;
}

// ---- images and background

void CKVListView::SetImageLists(const QVector<QIcon>& images) {
    m_images = images;
    m_pModel->SetImages(images);
}

bool CKVListView::SetBackgroundBitmap(int resourceId) {
    if (resourceId == -1) {
        m_bitmap = QPixmap();
        for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(m_pReport), static_cast<QAbstractItemView*>(m_pIcons)}) {
            QPalette p = v->viewport()->palette();
            p.setBrush(QPalette::Base, CListColorHelper::BackColor(v));
            v->viewport()->setPalette(p);
            v->viewport()->update();
        }
        return true;
    }
    return SetBackgroundBitmapFile(QStringLiteral(":/res/bitmap_%1.png").arg(resourceId));
}

bool CKVListView::SetBackgroundBitmapFile(const QString& path) {
    QPixmap pm(path);
    if (pm.isNull()) return false;
    m_bitmap = pm;
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(m_pReport), static_cast<QAbstractItemView*>(m_pIcons)}) {
        QPalette p = v->viewport()->palette();
        p.setBrush(QPalette::Base, QBrush(m_bitmap));
        v->viewport()->setPalette(p);
        v->viewport()->update();
    }
    return true;
}

// ---- the column dialog

void CKVListView::CustomizeColumns() {
    if (!m_pColumnSet) return;
    m_pColumnSet->ReadFromHeader(*this);
    CCustomizeColumnsDlg dlg(nullptr);
    dlg.SetColumnDefSet(m_pColumnSet.get());
    if (dlg.DoModal() == 1) m_pColumnSet->Apply(*this);
}

// ---- list tips and mouse

void CKVListView::HideTip() {
    if (m_pListTip && m_pListTip->isVisible()) m_pListTip->HideTip();
}

void CKVListView::OnMouseMoveTip(const QPoint& pos) {
    if (!m_pListTip || !(m_nTipFlags & kTipsOn) || !m_pReport->hasFocus() || IsEditingLabel()) return;
    if (!IsReportMode()) return;
    const QModelIndex hit = m_pReport->indexAt(pos);
    const int row = hit.isValid() ? hit.row() : -1;
    if (row == GetSelectedIndex()) return;
    if (!hit.isValid()) return;
    const QRect client = m_pReport->viewport()->rect();
    if (pos.x() > client.right()) return;
    QRect cell = m_pReport->visualRect(hit).intersected(client);
    if (hit.column() == 0 && GetItemImage(row) >= 0) cell.setLeft(cell.left() + m_pReport->iconSize().width() + 4);
    cell.setTop(cell.top() - 1);
    m_pListTip->ShowTip(cell, GetItemText(row, hit.column()), 5);
}

bool CKVListView::eventFilter(QObject* watched, QEvent* event) {
    if (m_pListTip && watched == m_pListTip.get()) {
        if (event->type() != QEvent::ContextMenu) return false;
        // The tip passes the press on to the list; the menu follows once the list has taken it.
        const QPoint global = static_cast<QContextMenuEvent*>(event)->globalPos();
        HideTip();
        QMetaObject::invokeMethod(this, [this, global] { ShowContextMenu(global); }, Qt::QueuedConnection);
        return true;
    }
    const bool onViewport = watched == m_pReport->viewport() || watched == m_pIcons->viewport();
    // While a label is edited every key belongs to the edit field, not to the
    // main window's shortcuts (Delete, Enter, Ctrl+A and the like).
    if (event->type() == QEvent::ShortcutOverride && qobject_cast<QLineEdit*>(watched)) {
        HideTip();
        event->accept();
        return true;
    }
    if (event->type() == QEvent::ChildAdded && onViewport) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child && child->isWidgetType()) child->installEventFilter(this);
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        if (watched == m_pReport->viewport()) OnMouseMoveTip(static_cast<QMouseEvent*>(event)->pos());
        break;
    case QEvent::MouseButtonPress:
        if (onViewport && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            HideTip();
            OnLButtonDown(static_cast<QMouseEvent*>(event)->pos());
        }
        break;
    case QEvent::MouseButtonDblClick:
        // Acted on once the view is done with the double click and its
        // release: a dialog opened in the middle of them leaves the view
        // taking the second click for a slow click on a selected row.
        if (onViewport && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const QPoint pos = static_cast<QMouseEvent*>(event)->pos();
            QMetaObject::invokeMethod(this, [this, pos] { OnLButtonDblClk(pos); }, Qt::QueuedConnection);
        }
        break;
    case QEvent::KeyPress:
        HideTip();
        break;
    case QEvent::ContextMenu:
        // A click arrives on the viewport, the menu key on the view that has the focus.
        if (onViewport || watched == m_pReport || watched == m_pIcons) {
            ShowContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
