#pragma once
// The settings page of the synchronisation sheet: when to synchronise. The
// page only exchanges its values with its controls.

#include "uikit/CKVPropteryPage.h"

class CPgSynPropSetting : public uikit::CKVPropteryPage {
    Q_OBJECT
public:
    enum : int {
        IDD = 8192, IDC_ON_OPEN = 1042, IDC_ON_CLOSE = 1043, IDC_INTERVAL = 1044, IDC_AUTO = 1095,
        IDC_GROUP_AUTO = 1099, IDC_GROUP_WHEN = 1100
    };

    CPgSynPropSetting();

    int m_bAutoSyn = 0;
    int m_bSynOnClose = 0;
    int m_bSynOnOpen = 0;
    int m_nInterval = -1;

protected:
    void DoDataExchange(uikit::CDataExchange* pDX) override;
};
