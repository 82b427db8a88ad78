#pragma once
// The "Content Info" tab of the bookmark's Add-on page: the page title and
// address last read from the web, in two read-only fields on grey.

#include <QWidget>

class CFrmViewForTabCtrl : public QWidget {
    Q_OBJECT
public:
    enum : int { IDD = 8208, IDC_TITLE = 1027, IDC_ADDRESS = 1028 };

    explicit CFrmViewForTabCtrl(QWidget* parent = nullptr);
    void SetInfo(const QString& title, const QString& address);

    QString m_strAddress;
    QString m_strTitle;
};
