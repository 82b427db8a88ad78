/*
 * Shows a page title and address in two read-only fields on a grey, filled background. SetInfo
 * keeps both strings in the public members and writes them into the fields, which it finds again
 * by their control ids rather than holding pointers to them.
 */
#include "views/CFrmViewForTabCtrl.h"

#include "uikit/CSkinDialog.h"
#include "views/PropPageBuilder.h"

using namespace proppage;

CFrmViewForTabCtrl::CFrmViewForTabCtrl(QWidget* parent) : QWidget(parent) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(207, 207, 207));
    uikit::CSkinDialog::SetFieldColors(pal);
    setPalette(pal);
    setAutoFillBackground(true);
    auto* title = Edit(this, IDC_TITLE, 36, 6, 210);
    title->setReadOnly(true);
    Label(this, QStringLiteral("Title:"), 6, 8, 28, 8, title);
    auto* address = Edit(this, IDC_ADDRESS, 36, 23, 210);
    address->setReadOnly(true);
    Label(this, QStringLiteral("URL:"), 6, 25, 28, 8, address);
}

void CFrmViewForTabCtrl::SetInfo(const QString& title, const QString& address) {
    m_strTitle = title;
    m_strAddress = address;
    uikit::FindCtrlAs<QLineEdit>(this, IDC_TITLE)->setText(title);
    uikit::FindCtrlAs<QLineEdit>(this, IDC_ADDRESS)->setText(address);
}
