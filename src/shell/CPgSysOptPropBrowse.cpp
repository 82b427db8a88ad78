/*
 * Builds the Browser options page: four radio buttons pick the system default or one of three
 * named browsers, and a path field with a browse button holds a named browser's program file. A
 * default-browser query, started in OnInitDialog, supplies the system default's command. When its
 * done signal fires, and when the page is set up, shown or loaded, UpdateControls enables the path
 * only for a named browser and, for the system default, fills in the answer once it is in.
 */
#include "shell/CPgSysOptPropBrowse.h"

#include "platform/MessageSeam.h"
#include "uikit/ControlIds.h"
#include "util/CDefaultBrowserQuery.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace shell {

using uikit::SetCtrlId;

CPgSysOptPropBrowse::CPgSysOptPropBrowse() : CKVPropteryPage(IDD), m_defaultQuery(new CDefaultBrowserQuery(this)) {
    SetCaption(QStringLiteral("Browser"));
    // The desktop answers in its own time: the path shows the answer when it comes.
    connect(m_defaultQuery, &CDefaultBrowserQuery::done, this, [this] { UpdateControls(); });
    resize(420, 316);
    auto* group = new QGroupBox(QStringLiteral("&Browser"), this);
    group->setGeometry(8, 4, 404, 176);
    const char* const names[4] = {"&System &Default", "Internet &Explorer", "&Netscape Navigator", "&Opera"};
    for (int i = 0; i < 4; ++i) {
        m_radios[i] = new QRadioButton(QString::fromLatin1(names[i]), group);
        // The radio at index i gets id IDC_SYSDEFAULT + i, so index 1 is IDC_IE and index 3 is
        // IDC_OPERA.
        SetCtrlId(m_radios[i], IDC_SYSDEFAULT + i);
        m_radios[i]->setGeometry(16, 22 + 24 * i, 300, 20);
        connect(m_radios[i], &QRadioButton::clicked, this, [this, i] { OnChoose(i); });
    }
    auto* label = new QLabel(QStringLiteral("Browser path:"), group);
    label->setGeometry(16, 124, 100, 20);
    m_editPath = new QLineEdit(group);
    SetCtrlId(m_editPath, IDC_PATH);
    m_editPath->setGeometry(16, 146, 340, 22);
    label->setBuddy(m_editPath);
    m_btnBrowse = new QPushButton(group);
    SetCtrlId(m_btnBrowse, IDC_BROWSE);
    m_btnBrowse->setGeometry(362, 145, 28, 24);
    m_btnBrowse->setToolTip(QStringLiteral("Browse"));
    connect(m_btnBrowse, &QPushButton::clicked, this, &CPgSysOptPropBrowse::OnBrowse);
    // Carried from the settings back to the settings; the user cannot change them.
    auto* mini = new QCheckBox(QStringLiteral("&Minimize Tavlex on opening URL in browser"), this);
    SetCtrlId(mini, IDC_MINIWND);
    mini->setGeometry(16, 190, 390, 20);
    mini->hide();
    auto* newWnd = new QCheckBox(QStringLiteral("Open URL in &New window"), this);
    SetCtrlId(newWnd, IDC_NEWWND);
    newWnd->setGeometry(16, 212, 390, 20);
    newWnd->hide();
}

bool CPgSysOptPropBrowse::OnInitDialog() {
    // The query starts only here, not in the constructor, so until it is done the path keeps
    // whatever text it had.
    m_defaultQuery->Start();
    m_btnBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_btnBrowse->setIconSize(QSize(16, 16));
    QPalette pal = m_btnBrowse->palette();
    pal.setColor(QPalette::Button, QColor(207, 207, 207));
    m_btnBrowse->setPalette(pal);
    CKVPropteryPage::OnInitDialog();
    UpdateControls();
    return true;
}

bool CPgSysOptPropBrowse::OnSetActive() {
    UpdateControls();
    return CKVPropteryPage::OnSetActive();
}

void CPgSysOptPropBrowse::DoDataExchange(uikit::CDataExchange* pDX) {
    CKVPropteryPage::DoDataExchange(pDX);
    pDX->Check(IDC_MINIWND, m_bOpenUrlMiniWnd);
    pDX->Check(IDC_NEWWND, m_bNewWnd);
    // Leaving the page does not wait for the desktop; storing the values does (AwaitDefaultCommand).
    if (pDX->m_bSaveAndValidate && checkedChoice() == 0 && m_defaultQuery->IsDone())
        m_editPath->setText(DefaultCommand());
    pDX->Text(IDC_PATH, m_strBrowserPath);
    pDX->Radio(IDC_SYSDEFAULT, m_nBrowser);
    // Data put into the controls brings their states along.
    if (!pDX->m_bSaveAndValidate) UpdateControls();
}

QString CPgSysOptPropBrowse::DefaultCommand() { return m_defaultQuery->Command(); }

void CPgSysOptPropBrowse::AwaitDefaultCommand() {
    // This calls DefaultCommand without checking IsDone, so per its declaration it waits for the
    // answer.
    if (checkedChoice() == 0) m_editPath->setText(DefaultCommand());
}

int CPgSysOptPropBrowse::checkedChoice() const {
    // Returns the first checked radio's index, or -1 when none is checked.
    for (int i = 0; i < 4; ++i)
        if (m_radios[i]->isChecked()) return i;
    return -1;
}

void CPgSysOptPropBrowse::UpdateControls() {
    // Only a named browser (index 1 to 3) enables the path and the browse button; the system
    // default (0) and no choice (-1) disable them.
    const bool chosen = checkedChoice() > 0;
    m_editPath->setEnabled(chosen);
    m_btnBrowse->setEnabled(chosen);
    // The command is read only once the query is done, so this call never waits; the done signal
    // brings the text later.
    if (checkedChoice() == 0 && m_defaultQuery->IsDone()) m_editPath->setText(DefaultCommand());
}

void CPgSysOptPropBrowse::OnChoose(int index) {
    // A named browser needs its program file chosen.
    if (index > 0) m_editPath->clear();
    // For the system default the text is kept, and UpdateControls overwrites it when the answer is
    // known.
    UpdateControls();
}

void CPgSysOptPropBrowse::OnBrowse() {
    // Programs here have no file extension to filter by.
    const QString path = platform::TxGetOpenFileName(this, QStringLiteral("Open"), QString(),
                                                     QStringLiteral("Application File(*)"));
    // A cancelled dialog gives an empty path, which leaves the current text.
    if (!path.isEmpty()) m_editPath->setText(path);
}

} // namespace shell
