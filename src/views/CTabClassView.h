#pragma once
// The folder tree pane: the folder tree with the operations on the current
// file, which it hands to CCurrentFileOps.

#include "views/CCurrentFileOps.h"
#include "views/CKVDBTreeView.h"

class CTabClassView : public CKVDBTreeView {
    Q_OBJECT
public:
    explicit CTabClassView(QWidget* parent = nullptr);
    ~CTabClassView() override;

    bool CloseCurFile() { return m_fileOps.CloseCurFile(); }
    void IncModifyTimes() { m_fileOps.IncModifyTimes(); }
    bool CheckModifyPassword() { return m_fileOps.CheckModifyPassword(); }
    bool IsCurFileReadOnly() { return m_fileOps.IsCurFileReadOnly(); }
    void SetFileReadOnly(bool readOnly) { m_fileOps.SetFileReadOnly(readOnly); }
    bool SendFile() { return m_fileOps.SendFile(); }

    CCurrentFileOps& FileOps() { return m_fileOps; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    CCurrentFileOps m_fileOps;
};

// The folder tree pane of the main window (null before it exists).
CTabClassView* GetFolderTreeView();
void SetFolderTreeView(CTabClassView* view);
// The folder tree's connection when it is open, else null.
CQDDBConnect* GetCurrentConnection();
