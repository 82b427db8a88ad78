#pragma once
// The program's dialog: borderless, framed by fifteen skin pieces (caption
// band with logo, borders, corners, caption-button images), grey with white
// edit fields, dragged by its caption, with an active and an inactive
// caption look, an opening effect on every show or hide and a closing zoom.

#include "uikit/CTxDialog.h"

class QLabel;

namespace uikit {

class CCaptionStatic;

class CSkinDialog : public CTxDialog {
    Q_OBJECT
public:
    // Control ids of the skin pieces.
    enum : int {
        IDC_TOPLEFT = 1000, IDC_TOPLEFT_INACTIVE = 1223, IDC_CAPTION = 1002, IDC_CAPTION_INACTIVE = 1013,
        IDC_TOPRIGHT = 1001, IDC_TOPRIGHT_INACTIVE = 1014, IDC_CLOSEBTN = 1011, IDC_MAXBTN = 1010,
        IDC_MINBTN = 1009, IDC_LEFTBORDER = 1003, IDC_BOTTOMLEFT = 1005, IDC_BOTTOMBORDER = 134,
        IDC_RIGHTBORDER = 1006, IDC_BOTTOMRIGHT = 1007
    };
    // The skin's margins; controls stay inside them.
    static constexpr int kTop = 49, kLeft = 10, kRight = 13, kBottom = 12;

    explicit CSkinDialog(int templateId = 0, QWidget* parent = nullptr);
    ~CSkinDialog() override;

    // The caption's text, and the window's title for the task bar and the window switcher.
    void SetTitle(const QString& title);
    QString Title() const { return m_strTitle; }

    int CreateSkinPieces(int cx, int cy);
    int LayoutSkin(int cx, int cy);
    void ShowActiveLook(bool active);

    bool DestroyWindow() override;

    CCaptionStatic* ActiveCaption() const { return m_wndCaption; }
    CCaptionStatic* InactiveCaption() const { return m_wndCaptionInactive; }
    QLabel* CloseImage() const { return m_wndClose; }
    QLabel* MaximizeImage() const { return m_wndMaximize; }
    QLabel* RestoreImage() const { return m_wndRestore; }
    QLabel* MinimizeImage() const { return m_wndMinimize; }

    // The dialogs' grey, RGB(207,207,207).
    static QColor FaceColor() { return QColor(207, 207, 207); }
    // Edit fields white while they take input; disabled ones on the face
    // grey with grey text, so that they look as dead as they are.
    static void SetFieldColors(QPalette& pal);

protected:
    int OnCreate(int cx, int cy) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnShowWindow(bool show) override;
    void OnActivate(int state) override;

private:
    QLabel* CreatePiece(int id, int bitmap, QLabel* piece = nullptr);
    void ShowButtonImages();

    // In declaration order of the skin.
    QLabel* m_wndTopLeft = nullptr;
    QLabel* m_wndTopLeftInactive = nullptr;
    CCaptionStatic* m_wndCaption = nullptr;
    CCaptionStatic* m_wndCaptionInactive = nullptr;
    QLabel* m_wndTopRight = nullptr;
    QLabel* m_wndTopRightInactive = nullptr;
    QLabel* m_wndClose = nullptr;
    QLabel* m_wndMaximize = nullptr;
    QLabel* m_wndRestore = nullptr;
    QLabel* m_wndMinimize = nullptr;
    QLabel* m_wndLeft = nullptr;
    QLabel* m_wndBottomLeft = nullptr;
    QLabel* m_wndBottom = nullptr;
    QLabel* m_wndRight = nullptr;
    QLabel* m_wndBottomRight = nullptr;
    QString m_strTitle;
    QList<QLabel*> m_pieces;  // in creation order
};

} // namespace uikit
