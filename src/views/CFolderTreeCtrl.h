#pragma once
// A tree of one bookmark file's folders, loaded level by level on its own
// record set; each folder item carries its type_id, the root item 0.

#include <QTreeWidget>

#include <memory>

class CQDDBConnect;
class CQDDBRecordset;

class CFolderTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CFolderTreeCtrl(CQDDBConnect* connection, QWidget* parent = nullptr);
    ~CFolderTreeCtrl() override;

    bool LoadFolders(const QString& table, const QString& idColumn, const QString& parentColumn,
                     const QString& nameColumn, long rootParentId, QTreeWidgetItem* rootItem);
    // The next LoadFolders shows this folder without the folders inside it (-1: none left out).
    void SetLeaveOutBelow(long folderId) { m_lLeaveOutBelow = folderId; }
    QString GetItemPath() const;
    void SelectFolder(long folderId);

    static long ItemFolderId(const QTreeWidgetItem* item);
    static void SetItemFolderId(QTreeWidgetItem* item, long id);

private:
    CQDDBConnect* m_pConnection;
    std::unique_ptr<CQDDBRecordset> m_pRecordset;
    QString m_strTable, m_strIdColumn, m_strNameColumn, m_strParentColumn;
    long m_lLeaveOutBelow = -1;
};
