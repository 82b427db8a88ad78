/*
 * Builds the Add-on page. Its tab control for page content, keywords and description is created
 * only in OnInitDialog and sized from the frame placed in the constructor. SetPageInfo stores the
 * four texts and calls Fill, which writes them into the tabs once those exist. Fill also runs on
 * activation and on show, so texts set before init appear later.
 */
#include "views/CPgUrlPropAddon.h"

#include "uikit/CInfoEdit.h"
#include "uikit/CInfoTabCtrl.h"
#include "views/CFrmViewForTabCtrl.h"
#include "views/PropPageBuilder.h"

#include <QGroupBox>
#include <QListWidget>

using namespace proppage;

CPgUrlPropAddon::CPgUrlPropAddon() : CKVPropteryPage(IDD) {
    SetCaption(QStringLiteral("Add-on"));
    setFixedSize(uikit::CDlgUnits::Size(284, 170));
    Place(new QGroupBox(QStringLiteral("Import information from web page"), this), 0, 7, 5, 270, 158);
    auto* frame = Place(new QFrame(this), IDC_FRAME, 14, 18, 256, 140);
    frame->setFrameShape(QFrame::NoFrame);
    // Not used: kept hidden as the page has it.
    auto* hiddenGroup = Place(new QGroupBox(this), 0, 14, 18, 60, 30);
    hiddenGroup->hide();
    Place(new QListWidget(this), 1021, 16, 22, 50, 20)->hide();
}

CPgUrlPropAddon::~CPgUrlPropAddon() = default;

bool CPgUrlPropAddon::OnInitDialog() {
    QWidget* frame = uikit::FindCtrl(this, IDC_FRAME);
    m_wndTabs = new CInfoTabCtrl(this);
    uikit::SetCtrlId(m_wndTabs, IDC_TABS);
    // The tabs cover the frame grown by 2 pixels on each side. A frame at (20,20) sized 256 by 140
    // gives tabs at (18,18) sized 260 by 144.
    m_wndTabs->setGeometry(frame->geometry().adjusted(-2, -2, 2, 2));
    m_wndKeywords = new CInfoEdit(m_wndTabs);
    m_wndDescription = new CInfoEdit(m_wndTabs);
    for (CInfoEdit* e : {m_wndKeywords, m_wndDescription}) {
        // Both edits get the same id, are made read-only and take the page's font.
        uikit::SetCtrlId(e, IDC_INFO_EDIT);
        e->setReadOnly(true);
        e->setFont(font());
    }
    m_wndContent = new CFrmViewForTabCtrl(m_wndTabs);
    uikit::SetCtrlId(m_wndContent, IDC_CONTENT);
    m_wndTabs->addTab(m_wndContent, QStringLiteral("Content Info"));
    m_wndTabs->addTab(m_wndKeywords, QStringLiteral("Keywords"));
    m_wndTabs->addTab(m_wndDescription, QStringLiteral("Description"));
    m_wndTabs->setCurrentIndex(0);
    m_wndTabs->show();
    return CKVPropteryPage::OnInitDialog();
}

void CPgUrlPropAddon::SetPageInfo(const QString& title, const QString& address, const QString& keywords,
                                  const QString& description) {
    m_strTitle = title;
    m_strAddress = address;
    m_strKeywords = keywords;
    m_strDescription = description;
    Fill();
}

void CPgUrlPropAddon::Fill() {
    // Until OnInitDialog builds the tabs, the values exist only in the stored strings. The next
    // Fill call writes them into the tabs.
    if (!m_wndTabs) return;
    m_wndKeywords->setPlainText(m_strKeywords);
    m_wndDescription->setPlainText(m_strDescription);
    m_wndContent->SetInfo(m_strTitle, m_strAddress);
}

bool CPgUrlPropAddon::OnSetActive() {
    Fill();
    return CKVPropteryPage::OnSetActive();
}

void CPgUrlPropAddon::showEvent(QShowEvent* event) {
    Fill();
    CKVPropteryPage::showEvent(event);
}
