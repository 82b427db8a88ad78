#pragma once
// "IE popup menu": lists the web browser's context-menu entries (the
// sub-keys of its MenuExt key) and deletes the one the user picks.

#include "platform/CRegistryHelper.h"
#include "uikit/CSkinDialog.h"

#include <QStringList>

class QListWidget;
class QPushButton;

class CIEPopupMenuDlg : public uikit::CSkinDialog {
    Q_OBJECT
public:
    enum : int { IDD = 8190, IDC_DELETE = 1086, IDC_REFRESH = 1087, IDC_ENTRIES = 1089 };
    static constexpr const char* kMenuExtKey = "Software\\Microsoft\\Internet Explorer\\MenuExt\\";

    explicit CIEPopupMenuDlg(QWidget* parent = nullptr);
    ~CIEPopupMenuDlg() override;

    void OnRefresh();
    void OnDelete();
    QStringList Names() const { return m_names; }
    QListWidget* EntryList() const { return m_wndList; }

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;

private:
    QPushButton* m_btnRefresh;
    QPushButton* m_btnDelete;
    QListWidget* m_wndList;
    QPushButton* m_btnExit;
    QPushButton* m_btnOk;
    platform::CRegistryHelper m_registry;
    QStringList m_names;   // the list box's entries, in its order
};
