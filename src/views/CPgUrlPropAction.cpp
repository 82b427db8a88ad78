/*
 * Builds the Actions page of a bookmark. It sets whether a page found updated or failing triggers
 * a message, a sound, a mail or a download, each with its own path or address field.
 * UpdateControls enables each group's controls from its switch and runs on switch clicks, on
 * activation and on each show; the mail test button also needs a non-empty address. The test
 * buttons play the sound through the page's own CWavePlayer and call a mail tester shared by every
 * instance. The browse buttons fill the path fields and remember the chosen folders in the
 * settings store.
 */
#include "views/CPgUrlPropAction.h"

#include "platform/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "util/CWavePlayer.h"
#include "util/DialogUtil.h"
#include "views/PropPageBuilder.h"

using namespace proppage;

namespace {
// There is one function-local tester for the whole program, so SetMailTester affects every page,
// existing or created later.
CPgUrlPropAction::MailTester& Tester() {
    static CPgUrlPropAction::MailTester tester;
    return tester;
}
const QString kGeneral = QStringLiteral("General");
const QString kWaveDir = QStringLiteral("URLSelWaveDir");
const QString kDownloadDir = QStringLiteral("URLDowloadFileDir");
} // namespace

void CPgUrlPropAction::SetMailTester(MailTester tester) { Tester() = std::move(tester); }

CPgUrlPropAction::CPgUrlPropAction() : CKVPropteryPage(IDD), m_wavePlayer(std::make_unique<CWavePlayer>()) {
    SetCaption(QStringLiteral("Actions"));
    setFixedSize(uikit::CDlgUnits::Size(284, 170));
    Check(this, IDC_DO_UPDATE, QStringLiteral("Do actions if web page is &updated(new stuff found)"), 7, 7, 270);
    Check(this, IDC_DO_FAILED, QStringLiteral("Do actions if verification of URL is failed"), 7, 21, 270);
    Line(this, 7, 36, 270);
    Check(this, IDC_SHOW_MSGBOX, QStringLiteral("Show &message box"), 7, 42, 150);

    Check(this, IDC_PLAY_WAVE, QStringLiteral("Play &wave"), 7, 60, 82);
    IconButton(this, IDC_TEST_WAVE, QStyle::SP_MediaPlay, 92, 58)->setToolTip(QStringLiteral("Play"));
    Edit(this, IDC_WAVE_PATH, 110, 59, 148);
    IconButton(this, IDC_BROWSE_WAVE, QStyle::SP_DirOpenIcon, 262, 58)->setToolTip(QStringLiteral("Browse"));

    Check(this, IDC_SEND_MAIL, QStringLiteral("&Send email to "), 7, 82, 82);
    IconButton(this, IDC_TEST_MAIL, QStyle::SP_FileDialogDetailedView, 92, 80)->setToolTip(QStringLiteral("Test"));
    Edit(this, IDC_MAILTO, 110, 81, 167);
    Check(this, IDC_MAIL_WHYS, QStringLiteral("Include content to email"), 20, 97, 150);
    // This check is hidden, but UpdateControls still enables it with the mail switch and
    // DoDataExchange still exchanges it.
    Check(this, IDC_MAIL_VISITED, QStringLiteral("Set the URL to visited"), 150, 97, 120)->hide();

    Check(this, IDC_DOWNLOAD, QStringLiteral("&Download to"), 7, 119, 82);
    // This is a hidden button with no text, which UpdateControls still enables with the download
    // switch.
    Button(this, IDC_DOWNLOAD_HIDDEN, QString(), 92, 117, 14)->hide();
    Edit(this, IDC_DOWNLOAD_PATH, 110, 118, 148);
    IconButton(this, IDC_BROWSE_DOWNLOAD, QStyle::SP_DirOpenIcon, 262, 117)->setToolTip(QStringLiteral("Browse"));
    Check(this, IDC_DOWNLOAD_VISITED, QStringLiteral("Set the URL to visited"), 20, 134, 150)->hide();

    for (int id : {IDC_PLAY_WAVE, IDC_SEND_MAIL, IDC_DOWNLOAD})
        connect(uikit::FindCtrlAs<QCheckBox>(this, id), &QCheckBox::clicked, this, [this] { UpdateControls(); });
    // Applies the same mail test rule as UpdateControls while the address is being typed.
    connect(uikit::FindCtrlAs<QLineEdit>(this, IDC_MAILTO), &QLineEdit::textChanged, this, [this](const QString& t) {
        EnableDlgItem(this, IDC_TEST_MAIL, IsChecked(IDC_SEND_MAIL) && !t.isEmpty());
    });
    connect(uikit::FindCtrlAs<QPushButton>(this, IDC_TEST_WAVE), &QPushButton::clicked, this, [this] { OnTestWave(); });
    connect(uikit::FindCtrlAs<QPushButton>(this, IDC_TEST_MAIL), &QPushButton::clicked, this, [this] { OnTestMail(); });
    connect(uikit::FindCtrlAs<QPushButton>(this, IDC_BROWSE_WAVE), &QPushButton::clicked, this, [this] { OnBrowseWave(); });
    connect(uikit::FindCtrlAs<QPushButton>(this, IDC_BROWSE_DOWNLOAD), &QPushButton::clicked, this,
            [this] { OnBrowseDownload(); });
}

// Stops any sound still playing before the player is destroyed with the page.
CPgUrlPropAction::~CPgUrlPropAction() { m_wavePlayer->Stop(); }

bool CPgUrlPropAction::OnInitDialog() {
    // Test stays disabled until the mail switch is on and an address has been entered.
    EnableDlgItem(this, IDC_TEST_MAIL, false);
    return CKVPropteryPage::OnInitDialog();
}

void CPgUrlPropAction::DoDataExchange(uikit::CDataExchange* pDX) {
    CKVPropteryPage::DoDataExchange(pDX);
    pDX->Check(IDC_DO_FAILED, m_bDoFailed);
    pDX->Check(IDC_DO_UPDATE, m_bDoUpdate);
    pDX->Check(IDC_DOWNLOAD_VISITED, m_bDownloadVisited);
    pDX->Check(IDC_DOWNLOAD, m_bDownload);
    pDX->Check(IDC_MAIL_WHYS, m_bMailWhys);
    pDX->Check(IDC_MAIL_VISITED, m_bMailVisited);
    pDX->Check(IDC_SHOW_MSGBOX, m_bShowMsgBox);
    pDX->Check(IDC_SEND_MAIL, m_bSendMail);
    pDX->Check(IDC_PLAY_WAVE, m_bPlayWave);
    pDX->Text(IDC_DOWNLOAD_PATH, m_strDownloadPath);
    pDX->Text(IDC_MAILTO, m_strMailTo);
    pDX->Text(IDC_WAVE_PATH, m_strWavePath);
}

bool CPgUrlPropAction::IsChecked(int id) const {
    auto* b = uikit::FindCtrlAs<QCheckBox>(this, id);
    return b && b->isChecked();
}

QString CPgUrlPropAction::FieldText(int id) const {
    auto* e = uikit::FindCtrlAs<QLineEdit>(this, id);
    return e ? e->text() : QString();
}

void CPgUrlPropAction::UpdateControls() {
    const bool wave = IsChecked(IDC_PLAY_WAVE);
    for (int id : {IDC_TEST_WAVE, IDC_WAVE_PATH, IDC_BROWSE_WAVE}) EnableDlgItem(this, id, wave);
    const bool mail = IsChecked(IDC_SEND_MAIL);
    for (int id : {IDC_MAILTO, IDC_MAIL_WHYS, IDC_MAIL_VISITED}) EnableDlgItem(this, id, mail);
    // Example: with mail on and an empty address, the address field is enabled but Test stays
    // disabled.
    EnableDlgItem(this, IDC_TEST_MAIL, mail && !FieldText(IDC_MAILTO).isEmpty());
    const bool download = IsChecked(IDC_DOWNLOAD);
    for (int id : {IDC_DOWNLOAD_HIDDEN, IDC_DOWNLOAD_PATH, IDC_BROWSE_DOWNLOAD, IDC_DOWNLOAD_VISITED})
        EnableDlgItem(this, id, download);
}

bool CPgUrlPropAction::OnSetActive() {
    UpdateControls();
    return CKVPropteryPage::OnSetActive();
}

// Applies the enable rules again whenever the page is shown, in addition to the call in
// OnSetActive.
void CPgUrlPropAction::showEvent(QShowEvent* event) {
    UpdateControls();
    CKVPropteryPage::showEvent(event);
}

void CPgUrlPropAction::OnTestWave() {
    // Stops playback, then closes and reopens the device before each test. The result of Play is
    // handed to ShowMciError.
    m_wavePlayer->Stop();
    m_wavePlayer->CloseDevice();
    m_wavePlayer->OpenDevice();
    CWavePlayer::ShowMciError(m_wavePlayer->Play(this, FieldText(IDC_WAVE_PATH)));
}

void CPgUrlPropAction::OnTestMail() {
    const QString address = FieldText(IDC_MAILTO);
    // If no tester is set, an error box is shown in place of the test.
    if (Tester()) Tester()(address);
    else
        platform::TxMessageBox(QStringLiteral("Unable to load mail system support."), QStringLiteral("Tavlex"),
                               platform::MB_OK | platform::MB_ICONERROR, this);
}

void CPgUrlPropAction::OnBrowseWave() {
    platform::SettingsStore& store = platform::SettingsStore::instance();
    platform::FileDialogRequest req;
    req.kind = platform::FileDialogRequest::Open;
    // The dialog starts in the folder remembered from the last pick, read from
    // General/URLSelWaveDir.
    req.directory = store.GetProfileString(kGeneral, kWaveDir);
    req.filter = QStringLiteral("Wave file(*.wav)");
    req.defaultSuffix = QStringLiteral("wav");
    const QStringList chosen = platform::MessageSeam().ChooseFiles(this, req);
    // An empty list means the dialog was dismissed, and nothing changes.
    if (chosen.isEmpty()) return;
    const QString path = chosen.first();
    if (auto* e = uikit::FindCtrlAs<QLineEdit>(this, IDC_WAVE_PATH)) e->setText(path);
    // The folder part, up to and including its last separator.
    const int cut = int(std::max({path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')),
                                  path.lastIndexOf(QLatin1Char(':'))}));
    // Example: "C:/snd/a.wav" gives cut 6 and stores "C:/snd/". A bare name with no separator
    // gives cut -1 and stores an empty folder.
    store.WriteProfileString(kGeneral, kWaveDir, path.left(cut + 1));
}

void CPgUrlPropAction::OnBrowseDownload() {
    platform::SettingsStore& store = platform::SettingsStore::instance();
    const QString dir =
        platform::TxGetExistingDirectory(this, QStringLiteral("Download path"), store.GetProfileString(kGeneral, kDownloadDir));
    // An empty result means the dialog was cancelled, so neither the field nor the stored folder
    // changes.
    if (dir.isEmpty()) return;
    if (auto* e = uikit::FindCtrlAs<QLineEdit>(this, IDC_DOWNLOAD_PATH)) e->setText(dir);
    // The whole chosen folder is stored, whereas the wave picker stores only the folder part of
    // the chosen file.
    store.WriteProfileString(kGeneral, kDownloadDir, dir);
}
