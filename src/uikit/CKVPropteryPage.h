#pragma once
// A page of the property dialogs: grey, with white edit fields, exchanging
// its data with UpdateData like a dialog. Its window counts as created from
// its first activation in the sheet on (OnInitDialog runs then).

#include "uikit/CDataExchange.h"

#include <QWidget>

namespace uikit {

class CKVPropteryPage : public QWidget {
    Q_OBJECT
public:
    explicit CKVPropteryPage(int templateId, QWidget* parent = nullptr);
    CKVPropteryPage();
    ~CKVPropteryPage() override;

    int TemplateId() const { return m_nTemplateId; }
    // The tab text.
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    virtual bool UpdateData(bool saveAndValidate = true);
    bool IsCreated() const { return m_bCreated; }
    // Creates the page's window once; false is never returned by the base.
    bool EnsureCreated();

    virtual bool OnSetActive() { return true; }
    // Brings the page's data in before another page or Apply; false keeps
    // the page active.
    virtual bool OnKillActive() { return UpdateData(true); }
    virtual bool OnApply() {
        OnOK();
        return true;
    }
    virtual void OnOK() {}
    virtual void OnCancel() {}

protected:
    virtual bool OnInitDialog() {
        UpdateData(false);
        return true;
    }
    virtual void DoDataExchange(CDataExchange* pDX) {}

private:
    void InitLook();
    int m_nTemplateId = 0;
    bool m_bCreated = false;
};

} // namespace uikit
