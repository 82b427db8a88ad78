#pragma once
// The "Add-on" page of the bookmark properties: what the last check read
// from the web page (title, address, keywords, description), read only.

#include "uikit/CKVPropteryPage.h"

class CFrmViewForTabCtrl;
class CInfoEdit;
class CInfoTabCtrl;

class CPgUrlPropAddon : public uikit::CKVPropteryPage {
    Q_OBJECT
public:
    enum : int { IDD = 8185, IDC_FRAME = 1172, IDC_TABS = 1173, IDC_INFO_EDIT = 1174, IDC_CONTENT = 1176 };

    CPgUrlPropAddon();
    ~CPgUrlPropAddon() override;

    void SetPageInfo(const QString& title, const QString& address, const QString& keywords, const QString& description);
    bool OnSetActive() override;

    CInfoTabCtrl* Tabs() const { return m_wndTabs; }

    QString m_strTitle, m_strAddress, m_strKeywords, m_strDescription;

protected:
    bool OnInitDialog() override;
    void showEvent(QShowEvent* event) override;

private:
    void Fill();

    CInfoTabCtrl* m_wndTabs = nullptr;
    CInfoEdit* m_wndKeywords = nullptr;
    CInfoEdit* m_wndDescription = nullptr;
    CFrmViewForTabCtrl* m_wndContent = nullptr;
};
