#pragma once
// The "Actions" page of the bookmark properties: what a check does when the
// page changed or could not be read (message box, sound, mail, saving the
// page), with a sound test, a mail test and pickers for the sound file and
// the download folder.

#include "uikit/CKVPropteryPage.h"

#include <functional>
#include <memory>

class CWavePlayer;
class QPushButton;

class CPgUrlPropAction : public uikit::CKVPropteryPage {
    Q_OBJECT
public:
    enum : int {
        IDD = 8188, IDC_DO_UPDATE = 1046, IDC_DO_FAILED = 1047, IDC_SHOW_MSGBOX = 1048, IDC_PLAY_WAVE = 1049,
        IDC_TEST_WAVE = 1050, IDC_WAVE_PATH = 1054, IDC_BROWSE_WAVE = 1051, IDC_SEND_MAIL = 1052,
        IDC_TEST_MAIL = 1053, IDC_MAILTO = 1028, IDC_MAIL_WHYS = 1055, IDC_MAIL_VISITED = 1056,
        IDC_DOWNLOAD = 1057, IDC_DOWNLOAD_HIDDEN = 1059, IDC_DOWNLOAD_PATH = 1058, IDC_BROWSE_DOWNLOAD = 1060,
        IDC_DOWNLOAD_VISITED = 1061
    };

    CPgUrlPropAction();
    ~CPgUrlPropAction() override;

    // The enable rules of the three switches.
    void UpdateControls();
    bool OnSetActive() override;
    void OnTestWave();
    void OnTestMail();
    void OnBrowseWave();
    void OnBrowseDownload();

    // Opens a new mail to the address in the mail program; unset: mail is not available.
    using MailTester = std::function<void(const QString& address)>;
    static void SetMailTester(MailTester tester);

    int m_bDoFailed = 0, m_bDoUpdate = 0, m_bDownloadVisited = 0, m_bDownload = 0, m_bMailWhys = 0,
        m_bMailVisited = 0, m_bShowMsgBox = 0, m_bSendMail = 0, m_bPlayWave = 0;
    QString m_strDownloadPath, m_strMailTo, m_strWavePath;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(uikit::CDataExchange* pDX) override;
    void showEvent(QShowEvent* event) override;

private:
    bool IsChecked(int id) const;
    QString FieldText(int id) const;

    std::unique_ptr<CWavePlayer> m_wavePlayer;
};
