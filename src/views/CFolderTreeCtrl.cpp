#include "views/CFolderTreeCtrl.h"

#include "db/CBookmarkFile.h"
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "platform/CWorkRunner.h"
#include "platform/MessageSeam.h"
#include "uikit/CShownTextDelegate.h"
#include "views/CKVDBTreeView.h"
#include "views/FolderLevelLoader.h"
#include "views/ReadBesideWindow.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QStyle>

#include <utility>
#include <vector>

#include <sqlite3.h>

namespace {
// What the closed chooser's items take of a turn of events as they are freed.
constexpr int kChooserFreeStepMs = 10;

QIcon FolderIcon() {
    QStyle* s = QApplication::style();
    QIcon icon;
    icon.addPixmap(s->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16, 16), QIcon::Normal);
    icon.addPixmap(s->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16, 16), QIcon::Selected);
    return icon;
}

// A folder of the chooser. Its label, icon and id live in the item itself
// rather than in the item's table of roles: a file of many folders makes each
// of them in a fraction of the time.
class ChooserFolderItem : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 2;
    ChooserFolderItem(const QString& name, long id, const QIcon& icon)
        : QTreeWidgetItem(kType), m_name(name), m_icon(icon), m_id(id) {}
    long FolderId() const { return m_id; }
    QVariant data(int column, int role) const override {
        if (column == 0) {
            if (role == Qt::DisplayRole || role == Qt::EditRole) return m_name;
            if (role == Qt::DecorationRole) return m_icon;
            if (role == Qt::UserRole) return qlonglong(m_id);
        }
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant& value) override {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) m_name = value.toString();
        else if (column == 0 && role == Qt::DecorationRole) m_icon = value.value<QIcon>();
        else if (column == 0 && role == Qt::UserRole) m_id = long(value.toLongLong());
        else return QTreeWidgetItem::setData(column, role, value);
        emitDataChanged();
    }

private:
    QString m_name;
    QIcon m_icon;
    long m_id;
};
} // namespace

CFolderTreeCtrl::CFolderTreeCtrl(CQDDBConnect* connection, QWidget* parent)
    : QTreeWidget(parent), m_pConnection(connection), m_pRecordset(std::make_unique<CQDDBRecordset>(connection)) {
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new uikit::CShownTextDelegate(this));
}

CFolderTreeCtrl::~CFolderTreeCtrl() {
    // A chooser of many folders closes at once; its items are freed after it.
    const QSignalBlocker quiet(this);
    std::vector<QTreeWidgetItem*> items;
    while (topLevelItemCount() > 0) items.push_back(takeTopLevelItem(topLevelItemCount() - 1));
    CKVDBTreeView::FreeItemTreesInSteps(std::move(items), kChooserFreeStepMs);
}

long CFolderTreeCtrl::ItemFolderId(const QTreeWidgetItem* item) {
    if (item && item->type() == ChooserFolderItem::kType) return static_cast<const ChooserFolderItem*>(item)->FolderId();
    return item ? long(item->data(0, Qt::UserRole).toLongLong()) : -1;
}

void CFolderTreeCtrl::SetItemFolderId(QTreeWidgetItem* item, long id) { item->setData(0, Qt::UserRole, qlonglong(id)); }

bool CFolderTreeCtrl::LoadFolders(const QString& table, const QString& idColumn, const QString& parentColumn,
                                  const QString& nameColumn, long rootParentId, QTreeWidgetItem* rootItem) {
    m_strTable = table;
    m_strIdColumn = idColumn;
    m_strParentColumn = parentColumn;
    m_strNameColumn = nameColumn;
    const QIcon icon = FolderIcon();
    // A file of many folders: read beside the window, which draws while the
    // items are made. Inside a write of the connection only it sees its rows.
    sqlite3* db = m_pConnection ? m_pConnection->GetConnection() : nullptr;
    const QString beside = db && sqlite3_get_autocommit(db) ? m_pConnection->GetFilePath() : QString();
    // Another program's hold of the file, there at the read or taken during it,
    // is waited for with the window answering; a cancelled wait reads nothing.
    QString cancelled;
    LoadFolderLevels(
        *m_pRecordset, {{rootParentId, rootItem}},
        FolderLevelsStatement(table, idColumn, nameColumn, parentColumn, QStringLiteral("edit_flag")), idColumn,
        nameColumn, parentColumn,
        [&](const QString& name, long id, QTreeWidgetItem* parentItem) -> QTreeWidgetItem* {
            // A folder inside the one left out is not made, nor anything below it.
            if (m_lLeaveOutBelow >= 0 && parentItem && parentItem != rootItem &&
                ItemFolderId(parentItem) == m_lLeaveOutBelow)
                return nullptr;
            return new ChooserFolderItem(name, id, icon);
        },
        [this](QTreeWidgetItem* parentItem, const QList<QTreeWidgetItem*>& items) {
            if (parentItem)
                parentItem->addChildren(items);
            else
                addTopLevelItems(items);
        },
        beside, LetWindowDraw, &cancelled);
    if (!cancelled.isEmpty()) {
        platform::TxMessageBox(cancelled + QStringLiteral("\n\nThe folders of the file were not read."),
                               QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING, this);
        return false;
    }
    return true;
}

QString CFolderTreeCtrl::GetItemPath() const {
    QString path;
    for (const QTreeWidgetItem* it = currentItem(); it; it = it->parent()) path.prepend(it->text(0) + QLatin1Char('\\'));
    return path;
}

void CFolderTreeCtrl::SelectFolder(long folderId) {
    QTreeWidgetItem* root = topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
    if (!root) return;
    QTreeWidgetItem* found = nullptr;
    if (root->childCount() > 0) {
        for (QTreeWidgetItemIterator it(root->child(0)); *it && !found; ++it) {
            if (ItemFolderId(*it) == folderId) found = *it;
        }
    }
    if (!found) found = root;
    setCurrentItem(found);
    scrollToItem(found);
}
