#pragma once
// "Options": the program-wide settings of the section SystemOption on three
// pages (General, Browser, Proxy server). Reads every value when it opens
// and writes every value on OK once all checks pass; Cancel writes nothing.
// It also keeps the program's start-up entry in step with "AutoRun".

#include "uikit/CPropHostDlg.h"

namespace shell {

class CPgSysOptPropBrowse;
class CPgSysOptPropGeneral;
class CPgSysOptPropProxy;

class CSysOptPropSheet : public uikit::CPropHostDlg {
    Q_OBJECT
public:
    explicit CSysOptPropSheet(QWidget* parent = nullptr);
    ~CSysOptPropSheet() override;

    void LoadOptions();
    bool Validate();
    // False when a value could not be saved.
    bool SaveOptions();

    CPgSysOptPropGeneral* GeneralPage() const { return m_pGeneral; }
    CPgSysOptPropBrowse* BrowserPage() const { return m_pBrowse; }
    CPgSysOptPropProxy* ProxyPage() const { return m_pProxy; }

protected:
    bool OnInitDialog() override;
    bool OnSheetOK() override;
    bool OnSheetCancel() override { return CPropHostDlg::OnSheetCancel(); }
    void OnSaveAsDefault() override {}
    void OnSheetHelp() override {}

private:
    QString m_strSection;
    CPgSysOptPropGeneral* m_pGeneral = nullptr;
    CPgSysOptPropBrowse* m_pBrowse = nullptr;
    CPgSysOptPropProxy* m_pProxy = nullptr;
};

} // namespace shell
