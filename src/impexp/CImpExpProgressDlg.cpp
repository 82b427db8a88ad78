#include "impexp/CImpExpProgressDlg.h"

#include "impexp/CImpExpTask.h"
#include "platform/MessageSeam.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/CTextProgressCtrl.h"
#include "uikit/ControlIds.h"
#include "util/CDirWalker.h"
#include "util/DialogUtil.h"
#include "platform/CWorkRunner.h"
#include "views/CTabClassView.h"

#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>

#include <algorithm>

using uikit::CSkinBitmaps;
using uikit::SetCtrlId;

namespace {
constexpr int kProgressWidth = 440, kProgressHeight = 200;
constexpr int kCaptionX = 22, kValueX = 96, kRowY = 58, kRowStep = 24, kRowH = 18;
constexpr int kProgressButtonW = 84, kProgressButtonH = 26;
} // namespace

CImpExpProgressDlg::CImpExpProgressDlg(QWidget* parent) : CSkinDialog(IDD, parent) {
    setFixedSize(kProgressWidth, kProgressHeight);
    setWindowTitle(QStringLiteral("Please wait..."));
    SetTitle(QStringLiteral("Please wait..."));
    const int valueW = kProgressWidth - kRight - 12 - kValueX;
    auto row = [this, valueW](int index, int captionId, int valueId) {
        const int y = kRowY + index * kRowStep;
        auto* caption = new QLabel(this);
        SetCtrlId(caption, captionId);
        caption->setGeometry(kCaptionX, y, kValueX - kCaptionX - 4, kRowH);
        auto* value = new QLabel(this);
        SetCtrlId(value, valueId);
        value->setGeometry(kValueX, y, valueW, kRowH);
        value->setTextFormat(Qt::PlainText);
        return value;
    };
    m_pathValue = row(0, IDC_PATH_CAPTION, IDC_PATH);
    m_folderValue = row(1, IDC_FOLDER_CAPTION, IDC_FOLDER);
    m_itemValue = row(2, IDC_ITEM_CAPTION, IDC_ITEM);

    m_progress = new CTextProgressCtrl(this);
    SetCtrlId(m_progress, IDC_PROGRESS);
    m_progress->setGeometry(kCaptionX, kRowY + 3 * kRowStep + 2, kProgressWidth - kRight - 12 - kCaptionX, 20);

    auto button = [this](int id, const char* text, int bitmap) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        SetCtrlId(b, id);
        b->setIcon(QIcon(CSkinBitmaps::Load(bitmap)));
        b->setIconSize(QSize(16, 16));
        b->setAutoFillBackground(true);
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, FaceColor());
        b->setPalette(pal);
        return b;
    };
    const int buttonY = kProgressHeight - kBottom - kProgressButtonH - 8;
    m_btnOk = button(platform::IDOK, "&Ok", CSkinBitmaps::IDB_OK);
    m_btnOk->setGeometry(kProgressWidth - kRight - 2 * kProgressButtonW - 20, buttonY, kProgressButtonW, kProgressButtonH);
    m_btnOk->hide();   // never shown
    m_btnCancel = button(platform::IDCANCEL, "&Cancel", CSkinBitmaps::IDB_CANCEL);
    m_btnCancel->setGeometry((kProgressWidth - kProgressButtonW) / 2, buttonY, kProgressButtonW, kProgressButtonH);
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CImpExpProgressDlg::~CImpExpProgressDlg() {
    if (m_nTimerId > 0) killTimer(m_nTimerId);
}

void CImpExpProgressDlg::SetCountFirst(bool countFirst, const QString& pattern) {
    m_bCountFirst = countFirst;
    m_strCountPattern = pattern;
}

int CImpExpProgressDlg::OnCreate(int cx, int cy) { return CSkinDialog::OnCreate(cx, cy); }

bool CImpExpProgressDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    m_progress->SetBackColor(FaceColor());
    m_progress->SetRange(0, 100);
    m_progress->SetShowText(true);
    m_progress->SetPos(0);
    m_progress->SetStep(1);
    m_nTimerId = startTimer(m_nStartDelayMs);
    return true;
}

void CImpExpProgressDlg::DoDataExchange(uikit::CDataExchange* pDX) {
    CSkinDialog::DoDataExchange(pDX);
    pDX->Text(IDC_PATH_CAPTION, m_strPathCaption);
    pDX->Text(IDC_FOLDER_CAPTION, m_strFolderCaption);
    pDX->Text(IDC_ITEM_CAPTION, m_strItemCaption);
}

void CImpExpProgressDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_nTimerId) {
        CSkinDialog::timerEvent(event);
        return;
    }
    killTimer(m_nTimerId);
    m_nTimerId = -1;
    if (m_bCountFirst) CountFilesAndRun();
    else RunTask();
}

void CImpExpProgressDlg::RunTask() {
    if ((!m_pTask && !m_work) || m_bRunning) return;
    m_bRunning = true;
    m_bRan = true;
    {
        // Its events come in while it works on the tree's connection.
        const CConnectionTaskScope owned(m_pTask ? m_pTask->GetTree() : GetFolderTreeView());
        if (m_pTask) m_pTask->Run();
        else m_work();
    }
    m_bRunning = false;
    OnCancel();   // the task's end closes the dialog as Cancel does
}

void CImpExpProgressDlg::CountFilesAndRun() {
    if (!m_pTask) return;
    // The count walks every folder below the path: beside the window, which
    // answers meanwhile; Cancel stops the walk and the task never runs.
    CDirWalker walker(m_pTask->GetPath(), m_strCountPattern);
    walker.SetRecursive(true);
    m_bCounting = true;
    try {
        RunBeside([&walker] { walker.Walk(); },
                  [this, &walker] {
                      PumpMessage(this);
                      if (m_bCancelled) walker.Cancel();
                  });
    } catch (...) {
        walker.Cancel();
    }
    m_bCounting = false;
    if (m_bCancelled || walker.IsCancelled()) return;
    SetTotal((unsigned long)walker.GetFileCount());
    RunTask();
}

void CImpExpProgressDlg::OnCancel() {
    // Escape and the close box act as Cancel, and only while Cancel may be pressed.
    if (m_bRunning && !m_btnCancel->isEnabled()) return;
    if (m_nTimerId > 0) {
        killTimer(m_nTimerId);   // cancelled before the start: the task never runs
        m_nTimerId = -1;
    }
    m_bCancelled = true;
    if (m_pTask) m_pTask->SetAbort(true);
    // While the task runs the modal loop ends once the task has returned.
    EndDialog(platform::IDCANCEL);
}

int CImpExpProgressDlg::ProgressPos(unsigned long done, unsigned long total) {
    if (total == 0) return 0;
    return int((unsigned long long)done * 100 / total);
}

void CImpExpProgressDlg::SetProgress(unsigned long done) { m_progress->SetPos(ProgressPos(done, m_nTotal)); }

void CImpExpProgressDlg::EnableCancel(bool enable) { m_btnCancel->setEnabled(enable); }

void CImpExpProgressDlg::SetCaptions(const QString& pathCaption, const QString& folderCaption,
                                     const QString& itemCaption) {
    if (!pathCaption.isNull()) m_strPathCaption = pathCaption;
    if (!folderCaption.isNull()) {
        m_strFolderCaption = folderCaption;
        m_strItemCaption = itemCaption;
    }
    if (IsCreated()) UpdateData(false);
}

QString CImpExpProgressDlg::CutText(const QString& text, int keep) {
    if (keep < 1 || text.size() <= 2 * keep + 1) return text;
    // Never half a character at either cut.
    int head = keep, tail = keep;
    if (text.at(head - 1).isHighSurrogate()) --head;
    if (text.at(text.size() - tail).isLowSurrogate()) --tail;
    return text.left(head) + QChar(0x2026) + text.right(tail);
}

void CImpExpProgressDlg::setValue(QLabel* label, const QString& text) {
    // No glyph is narrower than a pixel: what lies beyond the label's width
    // in characters from either end is never shown, so it is cut before the
    // text is measured (a bookmark name may be megabytes long).
    const QString cut = CutText(text, std::max(label->width(), 16));
    // Long paths are shortened in the middle so both ends stay readable.
    const QString shown = label->fontMetrics().elidedText(cut, Qt::ElideMiddle, label->width());
    if (label->text() != shown) label->setText(shown);
    label->setToolTip(shown == text ? QString() : CutText(text, kMaxTipChars / 2));
}

void CImpExpProgressDlg::SetProgressText(const QString& path, const QString& folder, const QString& item) {
    ++m_nTextUpdates;
    setValue(m_pathValue, path);
    setValue(m_folderValue, folder);
    setValue(m_itemValue, item);
}
