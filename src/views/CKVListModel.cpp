/*
 * A table model holds the list's rows, each with cells, an image index and item data, together
 * with its column descriptions, and tells the views of each change through QAbstractTableModel's
 * begin/end calls and dataChanged. A label edited in place is stored only if the owning view
 * accepts it, and a drag takes its data from that view. A row may hold fewer cells than there are
 * columns, and a missing cell reads as empty text. m_nShapeChanges is raised by row insertions and
 * removals, by column insertions and by sorts, so a long sort can tell whether its order still
 * fits the rows.
 */
#include "views/CKVListModel.h"

#include "platform/CWorkRunner.h"
#include "views/CKVListView.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMimeData>
#include <algorithm>

CKVListModel::CKVListModel(CKVListView* owner) : QAbstractTableModel(owner), m_owner(owner) {}

int CKVListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int CKVListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CKVListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const Row& r = m_rows[index.row()];
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        if (col >= r.cells.size()) return QString();
        // The shown text goes through ShownText, while EditRole below returns the whole stored
        // text.
        return ShownText(r.cells[col]);
    }
    case Qt::EditRole:
        return col < r.cells.size() ? r.cells[col] : QString();
    case Qt::DecorationRole:
        // Only the label column carries a picture. An index outside the icon list, including -1,
        // shows none.
        if (col == 0 && r.image >= 0 && r.image < m_icons.size()) return m_icons[r.image];
        return {};
    case Qt::TextAlignmentRole: {
        if (col >= m_columns.size()) return {};
        // The low two bits of the format choose the alignment: 1 is right, 2 is centred, and 0 or
        // 3 is left. For example, format 6 (binary 110) gives 2, centred.
        const int fmt = m_columns[col].format & 3;
        const Qt::Alignment h = fmt == 1 ? Qt::AlignRight : fmt == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        return QVariant::fromValue(int(h | Qt::AlignVCenter));
    }
    case ItemDataRole:
        return r.data;
    case ImageRole:
        return r.image;
    default:
        return {};
    }
}

bool CKVListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the label column is edited in place, and only through EditRole, which matches flags().
    if (!index.isValid() || index.column() != 0 || role != Qt::EditRole || index.row() >= m_rows.size())
        return false;
    // The end of an in-place edit: the owner decides whether the new label stands.
    const QString text = value.toString();
    // A long cell may hold only what the list shows of the value: an editor
    // left as it opened must not write that back in place of the whole.
    const QStringList& cells = m_rows[index.row()].cells;
    if (!cells.isEmpty() && cells.first().size() > kMaxShownChars && text == cells.first()) return false;
    // Without an owner the new label is stored without asking.
    if (m_owner && !m_owner->OnEndLabelEdit(index.row(), text)) return false;
    return SetCellText(index.row(), 0, text);
}

QVariant CKVListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) return {};
    const Column& c = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
        return c.text;
    case Qt::TextAlignmentRole: {
        const int fmt = c.format & 3;
        return int((fmt == 1 ? Qt::AlignRight : fmt == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case ColumnIdRole:
        return c.id;
    case FormatRole:
        return c.format;
    default:
        return {};
    }
}

Qt::ItemFlags CKVListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Every cell can be dragged, but only column 0 can be edited.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (index.column() == 0) f |= Qt::ItemIsEditable;
    return f;
}

QStringList CKVListModel::mimeTypes() const {
    return {QStringLiteral("application/x-tavlex-list-rows")};
}

QMimeData* CKVListModel::mimeData(const QModelIndexList&) const {
    // No data, no drag: only a derived list that supplies data can be dragged from.
    return m_owner ? m_owner->CreateDragSource() : nullptr;
}

int CKVListModel::InsertRow(int row, const QString& label, int image, qint64 data) {
    // An out-of-range row is clamped to the nearest end: -5 becomes 0, and 7 in a 5-row model
    // becomes 5, which appends. The caller gets back the row where it landed.
    row = std::clamp(row, 0, int(m_rows.size()));
    Row r;
    r.cells.append(label);
    r.image = image;
    r.data = data;
    // A sort running beside the window sees this and drops its order.
    ++m_nShapeChanges;
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, r);
    endInsertRows();
    return row;
}

int CKVListModel::InsertRows(int row, QVector<Row> rows) {
    row = std::clamp(row, 0, int(m_rows.size()));
    // An empty batch notifies no view, yet it still returns the clamped row.
    if (rows.isEmpty()) return row;
    ++m_nShapeChanges;
    beginInsertRows(QModelIndex(), row, row + int(rows.size()) - 1);
    if (row == m_rows.size()) {
        m_rows.append(std::move(rows));
    } else {
        // The rows below move down in one go, without copying them.
        m_rows.insert(row, rows.size(), Row());
        // The default rows inserted just above are overwritten by moving each new row into its
        // place.
        std::move(rows.begin(), rows.end(), m_rows.begin() + row);
    }
    endInsertRows();
    return row;
}

bool CKVListModel::SetCellText(int row, int column, const QString& text) {
    if (row < 0 || row >= m_rows.size() || column < 0) return false;
    // A column past the row's cells is allowed, because the list grows with empty cells. For
    // example, setting column 3 of a row with one cell adds cells 1 to 3.
    QStringList& cells = m_rows[row].cells;
    while (cells.size() <= column) cells.append(QString());
    cells[column] = text;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QString CKVListModel::CellText(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].cells.size()) return {};
    return m_rows[row].cells[column];
}

bool CKVListModel::SetRowData(int row, qint64 data) {
    if (row < 0 || row >= m_rows.size()) return false;
    // No view is notified, since item data is not displayed.
    m_rows[row].data = data;
    return true;
}

qint64 CKVListModel::RowData(int row) const {
    // An out-of-range row reads as 0, the same as a row whose data was never set.
    return row >= 0 && row < m_rows.size() ? m_rows[row].data : 0;
}

bool CKVListModel::SetRowImage(int row, int image) {
    if (row < 0 || row >= m_rows.size()) return false;
    m_rows[row].image = image;
    const QModelIndex i = index(row, 0);
    emit dataChanged(i, i, {Qt::DecorationRole});
    return true;
}

// Returns -1 when out of range, the same value a row with no image holds.
int CKVListModel::RowImage(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row].image : -1; }

void CKVListModel::DeleteAllRows() {
    // An empty model skips the reset and leaves the shape counter unchanged.
    if (m_rows.isEmpty()) return;
    ++m_nShapeChanges;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

bool CKVListModel::DeleteRow(int row) {
    if (row < 0 || row >= m_rows.size()) return false;
    ++m_nShapeChanges;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    return true;
}

int CKVListModel::InsertColumn(int pos, const Column& column) {
    // Only rows that have a cell at pos get a blank cell inserted there, so their later cells stay
    // under their columns. For example, [A,B] with a column inserted at 1 becomes [A,"",B], while
    // an insert at 2 leaves it as it is.
    pos = std::clamp(pos, 0, int(m_columns.size()));
    ++m_nShapeChanges;
    beginInsertColumns(QModelIndex(), pos, pos);
    m_columns.insert(pos, column);
    for (Row& r : m_rows)
        if (pos < r.cells.size()) r.cells.insert(pos, QString());
    endInsertColumns();
    return pos;
}

bool CKVListModel::DeleteColumn(int pos) {
    if (pos < 0 || pos >= m_columns.size()) return false;
    beginRemoveColumns(QModelIndex(), pos, pos);
    m_columns.removeAt(pos);
    // The same rule as InsertColumn: only rows long enough to have a cell at pos lose one.
    for (Row& r : m_rows)
        if (pos < r.cells.size()) r.cells.removeAt(pos);
    endRemoveColumns();
    return true;
}

void CKVListModel::SortRows(int column, bool ascending) {
    // The texts compared share their characters with the rows: taking them
    // copies nothing, and a row changed meanwhile keeps them as they were.
    QVector<QString> keys(m_rows.size());
    for (int i = 0; i < keys.size(); ++i) keys[i] = CellText(i, column);
    // Only these indexes are sorted, and the rows stay put, so the views keep showing the old
    // order until layoutChanged.
    QVector<int> order(m_rows.size());
    for (int i = 0; i < order.size(); ++i) order[i] = i;
    auto sortOrder = [&order, &keys, ascending] {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            // Ties keep their old order because stable_sort is used. For example, keys "b","A","a"
            // sorted ascending give "A","a","b".
            const int c = keys[a].compare(keys[b], Qt::CaseInsensitive);
            return ascending ? c < 0 : c > 0;
        });
    };
    if (order.size() >= kSortBesideRows) {
        // A long sort runs beside the window, which goes on drawing; rows
        // put in or taken out meanwhile make the order found stale.
        const quint64 shape = m_nShapeChanges;
        RunBeside(sortOrder, LetWindowDraw);
        // The indexes in order would now name the wrong rows, so the rows are left as they were.
        if (shape != m_nShapeChanges) return;
    } else {
        sortOrder();
    }
    ++m_nShapeChanges;   // a sort run meanwhile has moved the rows too
    emit layoutAboutToBeChanged();
    // The persistent indexes, such as the selection and the current item, are taken before the
    // rows move and are remapped through newPos, so they follow their rows.
    const QModelIndexList before = persistentIndexList();
    QVector<Row> rows;
    rows.reserve(m_rows.size());
    QVector<int> newPos(m_rows.size());
    for (int i = 0; i < order.size(); ++i) {
        rows.append(std::move(m_rows[order[i]]));
        // newPos maps each old row to its new place. With order {2,0,1}, old row 2 goes to 0, row
        // 0 goes to 1 and row 1 goes to 2.
        newPos[order[i]] = i;
    }
    m_rows = std::move(rows);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) after.append(index(newPos[i.row()], i.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void CKVListModel::SetImages(const QVector<QIcon>& icons) {
    m_icons = icons;
    // Only column 0 shows pictures, so only that column is marked as changed.
    if (!m_rows.isEmpty()) emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0), {Qt::DecorationRole});
}
