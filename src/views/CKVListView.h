#pragma once
// The program's list view: one set of rows shown as large icons, small
// icons, a list or a report with columns; list tips with a cell's whole
// text, sorting by the shown text, dragging rows, a context menu, selection
// helpers and a set of column definitions the user may customise.
#include "uikit/CListTipWnd.h"
#include "uikit/CommandIds.h"
#include "views/CColumnDefSet.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>

class CKVListModel;
class CListGridDelegate;
class CSortHeaderCtrl;
class QAbstractItemView;
class QListView;
class QMenu;
class QMimeData;
class QStackedLayout;
class QTreeView;

class CKVListView : public QWidget {
    Q_OBJECT
public:
    // List styles.
    enum : unsigned {
        LVS_ICON = 0x0000, LVS_REPORT = 0x0001, LVS_SMALLICON = 0x0002, LVS_LIST = 0x0003,
        LVS_TYPEMASK = 0x0003, LVS_SHOWSELALWAYS = 0x0008, LVS_EDITLABELS = 0x0200
    };
    // Extended list styles.
    enum : unsigned { LVS_EX_GRIDLINES = 0x0001, LVS_EX_FULLROWSELECT = 0x0020, LVS_EX_FLATSB = 0x0100 };
    enum : int { kTipsOn = 0x01 };
    static constexpr int kHeaderOwnerDraw = 0x8000;

    explicit CKVListView(QWidget* parent = nullptr);
    ~CKVListView() override;

    // Creates the window: PreCreateWindow, then OnCreate. False when creation failed.
    bool Create();
    bool IsCreated() const { return m_created; }

    // View modes: 0 large icons, 1 small icons, 2 list, 3 details.
    void SetViewMode(int mode);
    void CycleViewMode();
    int GetViewMode() const { return m_nViewMode; }
    bool IsReportMode() const { return m_nViewMode == 3; }
    bool IsIconMode() const { return m_nViewMode == 0; }
    bool IsSmallIconMode() const { return m_nViewMode == 1; }
    bool IsListMode() const { return m_nViewMode == 2; }
    void SetListStyle(unsigned type);
    // Lays the icons out on their grid again.
    void ArrangeIcons();
    unsigned GetListStyle() const { return m_style & LVS_TYPEMASK; }
    unsigned GetStyle() const { return m_style; }
    void ModifyStyle(unsigned remove, unsigned add);
    void SetExtendedStyle(unsigned exStyle);
    unsigned GetExtendedStyle() const { return m_exStyle; }

    // Selection.
    void SelectAll();
    void InvertSelection();
    bool HasSelection() const;
    int GetSelectedIndex() const;
    qint64 GetSelectedItemData() const;
    QVector<int> GetSelectedRows() const;
    void SetItemSelected(int row, bool selected);
    void EditSelectedLabel();
    bool IsEditingLabel() const;

    // Rows.
    int GetItemCount() const;
    int InsertItem(int row, const QString& label, int image = -1, qint64 data = 0);
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    bool SetItemData(int row, qint64 data);
    qint64 GetItemData(int row) const;
    bool SetItemImage(int row, int image);
    int GetItemImage(int row) const;
    bool DeleteItem(int row);
    void DeleteAllItems();

    // Columns.
    int GetHeaderItemCount() const;
    int InsertColumn(int pos, const QString& text, int format, int width, int id);
    bool DeleteColumn(int pos);
    int GetColumnId(int pos) const;
    int GetColumnWidth(int pos) const;
    bool SetColumnWidth(int pos, int width);
    int GetColumnFormat(int pos) const;
    QString GetColumnText(int pos) const;
    void RedrawColumns();

    CColumnDefSet* CreateColumnDefSet();
    CColumnDefSet* GetColumnDefSet() const { return m_pColumnSet.get(); }
    void ApplyColumns();

    // Sorting; the header reports clicks and sort requests here.
    virtual void SortList(int column, bool ascending);
    int GetSortColumn() const { return m_nSortColumn; }
    bool IsSortAscending() const { return m_bSortAscending; }
    CSortHeaderCtrl* GetHeader() const { return m_pHeader; }

    // Context menu: a menu id that the program's menu provider turns into a menu.
    void SetContextMenu(int menuId) { m_nContextMenu = menuId; }
    int GetContextMenu() const { return m_nContextMenu; }
    void ShowContextMenu(const QPoint& globalPos);
    using MenuProvider = std::function<QMenu*(int menuId, QWidget* parent)>;
    static void SetMenuProvider(MenuProvider provider);

    void SetListColors(const QColor& text, const QColor& back);
    void SetHeaderBold(bool bold);

    void ModifyTipFlags(int remove, int add) { m_nTipFlags = (m_nTipFlags & ~remove) | add; }
    int GetTipFlags() const { return m_nTipFlags; }
    bool CreateListTip();
    CListTipWnd* GetListTip() const { return m_pListTip.get(); }

    void MakeHeaderOwnerDraw();

    // -1 removes the picture.
    bool SetBackgroundBitmap(int resourceId);
    bool SetBackgroundBitmapFile(const QString& path);
    bool HasBackgroundBitmap() const { return !m_bitmap.isNull(); }

    // Pictures of the image indexes: large for the icon mode, small for the others.
    void SetImageLists(const QVector<QIcon>& images);

    // The column dialog.
    virtual void CustomizeColumns();
    // Data for dragging the selected rows; null: rows cannot be dragged out.
    virtual QMimeData* CreateDragSource() { return nullptr; }
    virtual void OnListHook(int) {}
    // The end of an in-place edit of a row's label; false keeps the old label.
    virtual bool OnEndLabelEdit(int row, const QString& text) { return true; }

    CKVListModel* Model() const { return m_pModel; }
    QTreeView* ReportView() const { return m_pReport; }
    QListView* IconView() const { return m_pIcons; }
    // The view of the current mode.
    QAbstractItemView* ActiveView() const;

protected:
    virtual bool PreCreateWindow();
    virtual int OnCreate();
    // Before the list's own handling of a left press and a double click.
    virtual void OnLButtonDown(const QPoint& pos) {}
    virtual void OnLButtonDblClk(const QPoint& pos) {}
    void OnMouseMoveTip(const QPoint& pos);
    void HideTip();
    bool eventFilter(QObject* watched, QEvent* event) override;

    int m_nViewMode = 3;
    int m_nTipFlags = 0;
    int m_nContextMenu = 0;

private:
    void OnHeaderSectionClicked(int column);
    void OnHeaderItemClicked(int column, bool ascending);
    void ApplyEditTriggers();

    bool m_created = false;
    unsigned m_style = LVS_REPORT;
    unsigned m_exStyle = 0;
    CKVListModel* m_pModel = nullptr;
    QStackedLayout* m_pStack = nullptr;
    QTreeView* m_pReport = nullptr;
    CListGridDelegate* m_pGrid = nullptr;
    QListView* m_pIcons = nullptr;
    CSortHeaderCtrl* m_pHeader = nullptr;
    std::unique_ptr<CListTipWnd> m_pListTip;
    std::unique_ptr<CColumnDefSet> m_pColumnSet;
    int m_nSortColumn = -1;
    bool m_bSortAscending = true;
    QPixmap m_bitmap;
    QVector<QIcon> m_images;
};
