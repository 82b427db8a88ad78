#pragma once
// A list view over rows of a bookmark file: borrows the folder tree's
// connection, reads each load through a record set and renames a row in
// place by writing its name alone. Derived lists fill the hooks.
#include "views/CKVListView.h"

class CQDDBConnect;

class CKVDBListView : public CKVListView {
    Q_OBJECT
public:
    explicit CKVDBListView(QWidget* parent = nullptr);
    ~CKVDBListView() override;

    virtual bool RefreshList() { return true; }
    virtual void InitColumnNames() {}
    virtual void InitColumns() {}
    virtual QString FormatCellText(int columnId, const QString& value) const { return value; }
    virtual QString BuildSelectSql() const { return QString(); }

    CQDDBConnect* GetConnection() const { return m_pConnection; }
    void SetConnection(CQDDBConnect* connection) { m_pConnection = connection; }

    bool OnEndLabelEdit(int row, const QString& text) override { return OnEndlabeledit(row, text); }
    // Writes the new name of the row's bookmark; false keeps the old label.
    virtual bool OnEndlabeledit(int row, const QString& text);
    // Writes url_name (and the edit mark) of one bookmark, no other column.
    static bool RenameRow(CQDDBConnect* conn, long urlId, const QString& name);

protected:
    int OnCreate() override;
    // The list's connection, or the folder tree's when it has none yet.
    CQDDBConnect* ConnectionForUse();

    CQDDBConnect* m_pConnection = nullptr;
};
