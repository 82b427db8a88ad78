#pragma once
// "View style": the colours of the folder tree and the bookmark list, the
// tree's hot tracking and expansion cascade, and the list header's bold
// font, kept in the settings section TXViewStyle and applied at once on OK.

#include "uikit/CSkinDialog.h"

#include <QColor>
#include <QString>

class CColorPickerButton;
class CKVDBTreeView;
class CKVListView;
class QPushButton;

class CViewStyleDlg : public uikit::CSkinDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 8204, IDC_TW_TRACK = 1042, IDC_TW_AUTOEXP = 1043, IDC_OW_TRACK = 1044, IDC_OW_AUTOEXP = 1045,
        IDC_UW_TRACK = 1046, IDC_UW_BOLD = 1047, IDC_BROWSE = 1061, IDC_UW_BACKBMP = 1068, IDC_OW_BACK = 1151,
        IDC_OW_TEXT = 1152, IDC_TW_BACK = 1153, IDC_TW_TEXT = 1154, IDC_UW_BACK = 1155, IDC_UW_TEXT = 1156,
        IDC_BMP_PATH = 1157
    };
    static constexpr const char* kSection = "TXViewStyle";

    explicit CViewStyleDlg(QWidget* parent = nullptr);
    ~CViewStyleDlg() override;

    void LoadSettings();
    void SaveSettings();
    // What the style sets on the tree and the list.
    struct Style {
        int clrTWText, clrTWBack, clrUWText, clrUWBack;
        bool twMouseTrack, uwBoldText;
    };
    // The five things the style sets, on the tree and the list given (either may be null).
    void ApplyTo(CKVDBTreeView* tree, CKVListView* list) const;
    static void ApplyStyle(const Style& style, CKVDBTreeView* tree, CKVListView* list);
    // The values from the settings with the defaults, applied; at start-up
    // (read without making the dialog).
    static void LoadViewStyles(CKVDBTreeView* tree, CKVListView* list);

    // A colour as its Windows value, 0x00BBGGRR, and back.
    static int ToColorRef(const QColor& color);
    static QColor FromColorRef(int value);
    // The system's window text and window colours.
    static int DefaultTextColor();
    static int DefaultBackColor();

    // In declaration order.
    QString m_strBmpPath;
    int m_bOWAtuoExpCol = 0;
    int m_bOWMouseTrack = 0;
    int m_bTWAutoExpCol = 0;
    int m_bTWMouseTrack = 0;
    int m_bUWBackBmp = 0;
    int m_bUWBoldText = 0;
    int m_bUWMouseTrack = 0;
    int m_clrTWText;
    int m_clrTWBack;
    int m_clrOWText;
    int m_clrOWBack;
    int m_clrUWText;
    int m_clrUWBack;
    QString m_strSection = QString::fromLatin1(kSection);

    CColorPickerButton* Picker(int id) const;

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    void DoDataExchange(uikit::CDataExchange* pDX) override;
    void OnShowWindow(bool show) override;
    void OnOK() override;

private:
    void UpdateBitmapControls();
    void OnBrowse();

    QPushButton* m_btnBrowse;
    QPushButton* m_btnCancel;
    QPushButton* m_btnOK;
};
