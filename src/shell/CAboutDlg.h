#pragma once
// The about box: the program's picture on its blue, the version, a link to
// the maker's web page and one to its support mail. It doubles as the splash
// window at start-up; a click on its surface closes it.

#include "uikit/CTxDialog.h"

class CMailLink;
class CTextLabel;
class QLabel;

namespace shell {

class CAboutDlg : public uikit::CTxDialog {
    Q_OBJECT
public:
    enum : int { IDD = 176, IDC_PICTURE = 177, IDC_WEBLINK = 1033, IDC_MAILLINK = 1034, IDC_VERSION = 1085 };
    static constexpr const char* kVersionText = "Tavlex 1.1  Build 030328001";

    explicit CAboutDlg(QWidget* parent = nullptr);

    static QColor Background() { return QColor(0, 117, 198); }
    // The maker's addresses (settings section "Maker").
    static QString WebAddress();
    static QString MailAddress();
    static QString DownloadAddress();

    CTextLabel* WebLink() const { return m_webLink; }
    CMailLink* MailLink() const { return m_mailLink; }

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QLabel* m_picture = nullptr;
    CTextLabel* m_webLink = nullptr;
    CMailLink* m_mailLink = nullptr;
    QLabel* m_version = nullptr;
};

} // namespace shell
