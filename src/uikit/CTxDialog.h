#pragma once
// The dialog plumbing every dialog of the program stands on: a QDialog with
// the life of a framework dialog. DoModal creates the window (OnCreate),
// initialises it (OnInitDialog), runs it and destroys it (DestroyWindow);
// UpdateData runs DoDataExchange; the style bits of the template are kept.

#include "uikit/CDataExchange.h"

#include <QDialog>

namespace uikit {

// Window style bits the dialogs test.
enum : unsigned {
    WS_MAXIMIZEBOX = 0x00010000, WS_MINIMIZEBOX = 0x00020000, WS_THICKFRAME = 0x00040000,
    WS_SYSMENU = 0x00080000, WS_CAPTION = 0x00C00000
};
// Activation states.
enum : int { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };

class CTxDialog : public QDialog {
    Q_OBJECT
public:
    explicit CTxDialog(int templateId = 0, QWidget* parent = nullptr);
    ~CTxDialog() override;

    int TemplateId() const { return m_nTemplateId; }

    // Creates, initialises and runs the dialog; IDOK, IDCANCEL or another
    // EndDialog value; -1 when the window could not be created or was
    // destroyed while initialising.
    virtual int DoModal();
    // Creates and initialises the window without running it (modeless use
    // and tests); false when creation failed.
    bool Create();
    bool IsCreated() const { return m_bCreated; }
    bool IsDestroyed() const { return m_bDestroyed; }

    virtual bool UpdateData(bool saveAndValidate = true);
    void EndDialog(int result);

    unsigned GetStyle() const { return m_style; }
    void ModifyStyle(unsigned remove, unsigned add) { m_style = (m_style & ~remove) | add; }

    virtual bool DestroyWindow();

    // Enter and Esc: OnOK and OnCancel. Ending or destroying hides the
    // window without telling OnShowWindow.
    void done(int r) override;
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    // Window creation, before initialisation; -1 fails it.
    virtual int OnCreate(int cx, int cy) { return 0; }
    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX) {}
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnShowWindow(bool show) {}
    virtual void OnActivate(int state) {}

    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    int m_nTemplateId;
    unsigned m_style = 0;
    bool m_bCreated = false;
    bool m_bDestroyed = false;
    bool m_bInModal = false;
    bool m_bEnding = false;
};

} // namespace uikit
