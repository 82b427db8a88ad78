/*
 * Runs a URL search inside a modal wait dialog that shows a one-pass magnifier animation, a
 * plain-text line naming the item, and Cancel beside a hidden OK. OnInitDialog starts the
 * animation and a 300 ms timer. That timer's first tick calls the engine inline and then closes
 * the dialog through OnCancel. Cancel and the end of the search both go through OnCancel, which
 * stops the animation, raises the engine's stop flag and kills a timer that has not fired yet.
 */
#include "views/CSearchingDlg.h"

#include "platform/MessageSeam.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/ControlIds.h"
#include "views/CUrlSearch.h"
#include "util/TextUtil.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimerEvent>

using uikit::CSkinBitmaps;
using uikit::SetCtrlId;

namespace {

constexpr int kSearchingWidth = 340, kSearchingHeight = 150;

// A magnifying glass moving once across a page of lines, first frame to last.
class SearchAnimation : public QWidget {
public:
    // Frames run from 0 to kFrames - 1, and timerEvent stops at the last one, so a pass is 23
    // ticks of 60 ms, about 1.4 s.
    static constexpr int kFrames = 24;
    explicit SearchAnimation(QWidget* parent) : QWidget(parent) { setFixedSize(64, 48); }
    void Play() {
        m_frame = 0;
        if (!m_timer) m_timer = startTimer(60);
        update();
    }
    void Stop() {
        if (m_timer) killTimer(m_timer);
        m_timer = 0;
    }
    bool IsPlaying() const { return m_timer != 0; }

protected:
    void timerEvent(QTimerEvent*) override {
        if (++m_frame >= kFrames - 1) Stop();
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF page(14, 2, 36, 44);
        p.setPen(QColor(96, 96, 96));
        p.setBrush(Qt::white);
        p.drawRect(page);
        p.setPen(QColor(150, 150, 170));
        for (int y = 10; y < 42; y += 6) p.drawLine(QPointF(19, y), QPointF(45, y));
        const double t = double(m_frame) / (kFrames - 1);
        // The glass crosses the page from left to right, dipping and then rising again: frame 0
        // gives (10, 14), frame 12 gives t about 0.52 and (30.9, 31.2), and frame 23 gives (50,
        // 14).
        const QPointF c(10 + 40 * t, 14 + 18 * (t < 0.5 ? t : 1 - t) * 2);
        p.setPen(QPen(QColor(60, 60, 60), 3));
        p.drawLine(c + QPointF(6, 6), c + QPointF(12, 12));
        p.setPen(QPen(QColor(40, 40, 120), 2));
        p.setBrush(QColor(200, 220, 255, 160));
        p.drawEllipse(c, 8, 8);
    }

private:
    int m_frame = 0;
    int m_timer = 0;
};

} // namespace

CSearchingDlg::CSearchingDlg(QWidget* parent) : CSkinDialog(IDD, parent) {
    setFixedSize(kSearchingWidth, kSearchingHeight);
    m_wndAnimate = new SearchAnimation(this);
    SetCtrlId(m_wndAnimate, IDC_ANIMATE);
    m_wndAnimate->move(kLeft + 14, kTop + 6);
    m_wndItemText = new QLabel(this);
    m_wndItemText->setTextFormat(Qt::PlainText);   // names and addresses, never markup
    SetCtrlId(m_wndItemText, IDC_ITEM_TEXT);
    m_wndItemText->setGeometry(kLeft + 90, kTop + 6, kSearchingWidth - kLeft - kRight - 100, 44);
    m_wndItemText->setWordWrap(true);
    m_wndItemText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Buttons sit 36 px above the bottom margin, and with auto-default off a focused button does
    // not become the dialog's default.
    auto button = [this](int id, const char* text, int x) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        SetCtrlId(b, id);
        b->setGeometry(x, kSearchingHeight - kBottom - 36, 84, 26);
        b->setAutoDefault(false);
        return b;
    };
    m_btnCancel = button(platform::IDCANCEL, "&Cancel", kSearchingWidth - kRight - 84 - 10);
    // OK sits one button width plus 10 px to the left of Cancel and stays hidden, and nothing is
    // connected to its click.
    m_btnOK = button(platform::IDOK, "OK", kSearchingWidth - kRight - 2 * 84 - 20);
    m_btnOK->hide();
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CSearchingDlg::~CSearchingDlg() = default;

void CSearchingDlg::SetItemText(const QString& text) { m_wndItemText->setText(ShownText(text)); }

QString CSearchingDlg::GetItemText() const { return m_wndItemText->text(); }

int CSearchingDlg::OnCreate(int cx, int cy) {
    SetTitle(QStringLiteral("Searching..."));
    setWindowTitle(Title());
    return CSkinDialog::OnCreate(cx, cy);
}

bool CSearchingDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    const struct {
        QPushButton* button;
        int bitmap;
    } icons[] = {{m_btnOK, CSkinBitmaps::IDB_OK}, {m_btnCancel, CSkinBitmaps::IDB_CANCEL}};
    for (const auto& i : icons) {
        i.button->setIcon(QIcon(CSkinBitmaps::Load(i.bitmap)));
        i.button->setIconSize(QSize(16, 16));
        QPalette pal = i.button->palette();
        pal.setColor(QPalette::Button, FaceColor());
        i.button->setPalette(pal);
    }
    static_cast<SearchAnimation*>(m_wndAnimate)->Play();
    m_nTimer = startTimer(300);
    return true;
}

void CSearchingDlg::timerEvent(QTimerEvent* e) {
    // Timers other than the search's go to the base dialog; the animation's own timer arrives at
    // the animation widget, not here.
    if (e->timerId() != m_nTimer) {
        CSkinDialog::timerEvent(e);
        return;
    }
    // The timer is killed and zeroed before Run, so the search runs once and an OnCancel during it
    // kills no stale id.
    killTimer(m_nTimer);
    m_nTimer = 0;
    if (m_pEngine) {
        m_bSearching = true;
        // Run is called inline on this thread, and m_bSearching is true only while it lasts; the
        // dialog closes through OnCancel as soon as Run returns, and also closes at once when no
        // engine was set.
        m_pEngine->Run();
        m_bSearching = false;
    }
    OnCancel();
}

void CSearchingDlg::OnCancel() {
    static_cast<SearchAnimation*>(m_wndAnimate)->Stop();
    if (m_pEngine) m_pEngine->SetStop(true);
    // A Cancel before the first tick kills the timer, so the search never starts.
    if (m_nTimer) {
        killTimer(m_nTimer);
        m_nTimer = 0;
    }
    CSkinDialog::OnCancel();
}
