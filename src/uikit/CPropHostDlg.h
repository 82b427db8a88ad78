#pragma once
// The property dialogs' host: a skinned dialog embedding a property sheet,
// with its own buttons "&Save as Default", "&Ok", "&Cancel" and "&Help"
// under it. A property dialog adds its pages in OnInitDialog, fills them
// from its record and copies them back into the record in OnSheetOK; its
// caller reads the record only after the dialog ended with IDOK.

#include "uikit/CSkinDialog.h"

#include <QList>

class QPushButton;

namespace uikit {

class CKVPropShtCtrl;
class CKVPropteryPage;

class CPropHostDlg : public CSkinDialog {
    Q_OBJECT
public:
    enum : int { IDD = 8180, IDC_SAVEDEFAULT = 1021, IDC_HELPBTN = 9 };

    explicit CPropHostDlg(QWidget* parent = nullptr);
    ~CPropHostDlg() override;

    // The host owns the page from here on.
    bool AddPage(CKVPropteryPage* page);
    void ActivateAllPages();
    CKVPropteryPage* GetPage(int index) const;
    bool UpdateAllPages(bool save);
    void ShowSaveDefaultButton(bool show);
    void ShowHelpButton(bool show);

    bool DestroyWindow() override;

    CKVPropShtCtrl* Sheet() const { return m_pSheet; }
    QPushButton* SaveDefaultButton() const { return m_btnSaveDefault; }
    QPushButton* OkButton() const { return m_btnOK; }
    QPushButton* CancelButton() const { return m_btnCancel; }
    QPushButton* HelpButton() const { return m_btnHelp; }
    bool IsOkCancelShifted() const { return m_bShifted; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnShowWindow(bool show) override;
    void OnActivate(int state) override;
    void OnOK() override;
    void OnCancel() override;

    virtual void OnSaveAsDefault() {}
    virtual bool OnSheetOK() { return true; }
    virtual bool OnSheetCancel() { return true; }
    virtual void OnSheetHelp() {}

private:
    QPushButton* MakeButton(int id, const QString& text, int width);

    QPushButton* m_btnSaveDefault;
    QPushButton* m_btnCancel;
    QPushButton* m_btnOK;
    QPushButton* m_btnHelp;
    QList<CKVPropteryPage*> m_pages;
    CKVPropShtCtrl* m_pSheet;
    bool m_bShowSaveDefault = true;
    bool m_bShowHelp = false;
    bool m_bShifted = false;
};

} // namespace uikit
