#pragma once
// The rows and columns behind every view mode of a CKVListView: each row has
// a label, sub-item texts, an image index and a word of item data; each
// column a title, a format, a width and the id it shows.
#include "util/TextUtil.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>
#include <QVector>

class CKVListView;

class CKVListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { ItemDataRole = Qt::UserRole + 1, ImageRole, ColumnIdRole, FormatRole };
    // A cell shows at most this many characters (wider than any screen); a
    // longer text is cut and ends in an ellipsis. The text itself is kept.
    static constexpr int kMaxShownChars = ::kMaxShownChars;

    struct Column {
        QString text;
        int format = 0;
        int width = 0;
        int id = 0;
    };
    struct Row {
        QStringList cells;   // cell 0 is the label
        qint64 data = 0;
        int image = -1;
    };

    explicit CKVListModel(CKVListView* owner);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

    int InsertRow(int row, const QString& label, int image, qint64 data);
    // Many rows at once, the first at row: one insertion for the views.
    int InsertRows(int row, QVector<Row> rows);
    bool SetCellText(int row, int column, const QString& text);
    // Changes the label without asking the owner.
    bool SetLabel(int row, const QString& text) { return SetCellText(row, 0, text); }
    QString CellText(int row, int column) const;
    bool SetRowData(int row, qint64 data);
    qint64 RowData(int row) const;
    bool SetRowImage(int row, int image);
    int RowImage(int row) const;
    void DeleteAllRows();
    bool DeleteRow(int row);

    int InsertColumn(int pos, const Column& column);
    bool DeleteColumn(int pos);
    const Column& ColumnAt(int pos) const { return m_columns[pos]; }
    Column& ColumnAt(int pos) { return m_columns[pos]; }

    // Rows in order of the column's text, case-insensitive; equal texts keep
    // their order. Many rows are sorted beside the window's thread, which
    // turns its events (without user input) meanwhile; rows put in, taken
    // out or sorted again before it ends leave them as they are.
    void SortRows(int column, bool ascending);
    static constexpr int kSortBesideRows = 20000;

    // The pictures of the image indexes.
    void SetImages(const QVector<QIcon>& icons);

private:
    CKVListView* m_owner;
    QVector<Column> m_columns;
    QVector<Row> m_rows;
    QVector<QIcon> m_icons;
    quint64 m_nShapeChanges = 0;   // rows or columns put in, taken out or moved
};
