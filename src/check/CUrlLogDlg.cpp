/*
 * Shows a read-only, unwrapped log text in a fixed-size dialog and can save it as a text file with
 * CR LF line ends. The text is taken from m_strLogText once, when the dialog initialises, so it
 * must be set before the dialog is shown; Clear empties both the field and the control. The folder
 * of the last save is kept in the settings store and offered again next time. Enter and Escape
 * typed in the text are held back so that they cannot close the dialog.
 */
#include "check/CUrlLogDlg.h"

#include "check/CUiPost.h"
#include "platform/CCheckedFileWriter.h"
#include "platform/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/ControlIds.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace {
constexpr int kUrlLogWidth = 520, kUrlLogHeight = 380, kUrlLogButtonW = 88, kUrlLogButtonH = 26;
const char kGeneral[] = "General";
const char kSaveDir[] = "LOGSaveFileDir";
} // namespace

CUrlLogDlg::CUrlLogDlg(QWidget* parent) : uikit::CSkinDialog(IDD, parent) {
    setFixedSize(kUrlLogWidth, kUrlLogHeight);
    const int left = kLeft + 10, right = kUrlLogWidth - kRight - 10;
    const int buttonY = kUrlLogHeight - kBottom - kUrlLogButtonH - 10;
    m_edit = new QPlainTextEdit(this);
    uikit::SetCtrlId(m_edit, IDC_LOG_EDIT);
    m_edit->setReadOnly(true);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The text fills the width between the margins and ends 10 pixels above the button row; its
    // top sits 6 pixels below the frame's top margin.
    m_edit->setGeometry(left, kTop + 6, right - left, buttonY - 10 - (kTop + 6));
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Base, Qt::white);
    m_edit->setPalette(pal);
    // Lets eventFilter see the text's key presses before the dialog does.
    m_edit->installEventFilter(this);

    auto button = [this](int id, const char* text, int x) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        uikit::SetCtrlId(b, id);
        b->setGeometry(x, kUrlLogHeight - kBottom - kUrlLogButtonH - 10, kUrlLogButtonW, kUrlLogButtonH);
        b->setIconSize(QSize(16, 16));
        QPalette p = b->palette();
        p.setColor(QPalette::Button, FaceColor());
        b->setPalette(p);
        return b;
    };
    m_btnSaveAs = button(IDC_SAVE_AS, "&Save As", left);
    m_btnClear = button(IDC_CLEAR, "&Clear", left + kUrlLogButtonW + 6);
    // Clear and Ok are made, wired and given icons but stay hidden, so the shown dialog offers
    // only Save As and Exit.
    m_btnClear->hide();
    m_btnOk = button(platform::IDOK, "&Ok", right - 2 * kUrlLogButtonW - 6);
    m_btnOk->hide();
    m_btnExit = button(platform::IDCANCEL, "&Exit", right - kUrlLogButtonW);
    connect(m_btnSaveAs, &QPushButton::clicked, this, &CUrlLogDlg::OnSaveAs);
    connect(m_btnClear, &QPushButton::clicked, this, &CUrlLogDlg::OnClear);
    connect(m_btnOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnExit, &QPushButton::clicked, this, [this] { OnCancel(); });
}

int CUrlLogDlg::OnCreate(int cx, int cy) {
    SetTitle(QStringLiteral("Logs"));
    setWindowTitle(Title());
    return uikit::CSkinDialog::OnCreate(cx, cy);
}

bool CUrlLogDlg::OnInitDialog() {
    uikit::CSkinDialog::OnInitDialog();
    using uikit::CSkinBitmaps;
    m_btnOk->setIcon(QIcon(CSkinBitmaps::Load(CSkinBitmaps::IDB_OK)));
    m_btnExit->setIcon(QIcon(CSkinBitmaps::Load(CSkinBitmaps::IDB_CANCEL)));
    m_btnSaveAs->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_btnClear->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    // The text is read here once; a later change to m_strLogText reaches the control only through
    // OnClear.
    m_edit->setPlainText(m_strLogText);
    return true;
}

void CUrlLogDlg::OnClear() {
    m_strLogText.clear();
    m_edit->setPlainText(m_strLogText);
}

void CUrlLogDlg::OnSaveAs() {
    auto& store = platform::SettingsStore::instance();
    const QString section = QString::fromLatin1(kGeneral), entry = QString::fromLatin1(kSaveDir);
    const QString dir = store.GetProfileString(section, entry, QString());
    // Without a remembered folder only the file name is proposed.
    const QString start = dir.isEmpty() ? QStringLiteral("URLLog.txt") : dir + QStringLiteral("/URLLog.txt");
    const QString path = platform::TxGetSaveFileName(this, QString(), start, QStringLiteral("Text File(*.txt)"),
                                                     QStringLiteral("txt"));
    // An empty path means the save was cancelled: nothing is written and no folder is remembered.
    if (path.isEmpty()) return;
    QByteArray bytes = m_strLogText.toUtf8();
    // CR LF is first folded to LF so that the next step does not double the CR: "a\r\nb\n" becomes
    // "a\nb\n" and then "a\r\nb\r\n".
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    if (!platform::CCheckedFileWriter::WriteWhole(path, bytes))
        platform::TxMessageBox(QStringLiteral("Failed to save URL log!"), CUiPost::AppTitle(), platform::MB_OK, this);
    // The chosen folder is stored even when the write failed.
    store.WriteProfileString(section, entry, QFileInfo(path).absolutePath());
}

bool CUrlLogDlg::eventFilter(QObject* watched, QEvent* event) {
    // Enter and Escape in the text stay there and do not close the dialog;
    // Delete and Ctrl keys reach the text as they are.
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return uikit::CSkinDialog::eventFilter(watched, event);
}
