#pragma once
// "URL status": the valid, duplicate and updated flags of bookmarks, set by hand.

#include "uikit/CSkinDialog.h"

class QCheckBox;

class CUrlStatusDlg : public uikit::CSkinDialog {
    Q_OBJECT
public:
    enum : int { IDD = 8203, IDC_VALID = 1042, IDC_DUPLICATE = 1043, IDC_UPDATE = 1044 };

    explicit CUrlStatusDlg(QWidget* parent = nullptr);

    bool m_bValid = false;
    bool m_bDuplicated = false;
    bool m_bUpdated = false;

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    void DoDataExchange(uikit::CDataExchange* pDX) override;

private:
    QCheckBox* m_valid = nullptr;
    QCheckBox* m_duplicate = nullptr;
    QCheckBox* m_update = nullptr;
};
