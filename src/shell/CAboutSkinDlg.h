#pragma once
// An about dialog on the skinned dialog base ("About Tavlex", template 100)
// that nothing in the program creates; the about box of the program is
// CAboutDlg.

#include "uikit/CSkinDialog.h"

namespace shell {

class CAboutSkinDlg : public uikit::CSkinDialog {
    Q_OBJECT
public:
    enum : int { IDD = 100 };
    explicit CAboutSkinDlg(QWidget* parent = nullptr) : CSkinDialog(IDD, parent) {
        SetTitle(QStringLiteral("About Tavlex"));
    }
};

} // namespace shell
