/*
 * Shows one tip at a time in a fixed-size dialog that paints its own tip area. OnCreate builds the
 * controls and a hidden label that marks where the area lies. OnInitDialog must come after it,
 * since it derives every painting rectangle from that label's geometry; paintEvent adds nothing
 * until then. A tip reader supplies the text shown at construction and each next tip. The start-up
 * check box is bound to a flag stored inverted under Tip\StartUp and written back only on Exit.
 */
#include "shell/CTipOfDayDlg.h"

#include "platform/SettingsStore.h"
#include "shell/CTipReader.h"
#include "uikit/ControlIds.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QTextLayout>

namespace shell {

namespace {
const QColor kTipFace(207, 207, 207);
const QColor kShadow(128, 128, 128);
const QColor kHeadingColor(140, 81, 8);
const QColor kTipColor(30, 43, 187);
// Left edge of the white right part; the grey band ends one pixel before it, at x 70.
constexpr int kSplitX = 71;
// The tip area (static 5522). It starts at the top: the window's own frame
// carries the caption, so no empty band stands above it.
const QRect kAreaRect(10, 10, 380, 172);
// The picture's places, below the top of the tip area.
constexpr int kLineDy = 48, kTipDy = 60, kBulbDy = 14, kHeadingDy = 18;
// The check box and the buttons, below the tip area.
constexpr int kButtonsY = kAreaRect.bottom() + 11;

// Asks for a fixed pixel size, not points, so text matches the dialog's pixel layout; the
// sans-serif hint picks a similar face where that family is absent.
QFont SwissFont(int pixels, bool bold) {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The light bulb of the left band, 31 x 84.
void DrawBulb(QPainter& p, const QRect& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Glass centre: for the rect at x 32 with width 31, center().x() is 47, so c.x() is 47.5.
    const QPointF c(r.center().x() + 0.5, r.top() + 14);
    QRadialGradient glow(c, 14, QPointF(c.x() - 4, c.y() - 5));
    glow.setColorAt(0, QColor(255, 255, 230));
    glow.setColorAt(1, QColor(255, 214, 40));
    QPainterPath bulb;
    bulb.addEllipse(c, 13, 13);
    QPainterPath neck;
    neck.moveTo(c.x() - 9, c.y() + 9);
    neck.lineTo(c.x() - 6, c.y() + 24);
    neck.lineTo(c.x() + 6, c.y() + 24);
    neck.lineTo(c.x() + 9, c.y() + 9);
    neck.closeSubpath();
    p.setPen(QPen(QColor(90, 70, 0), 1));
    p.setBrush(glow);
    // Drawing the union outlines glass and neck as one shape, with no seam where they overlap.
    p.drawPath(bulb.united(neck));
    p.setPen(QPen(QColor(160, 110, 0), 1));
    p.drawLine(QPointF(c.x() - 3, c.y() + 22), QPointF(c.x() - 3, c.y() + 6));
    p.drawLine(QPointF(c.x() + 3, c.y() + 22), QPointF(c.x() + 3, c.y() + 6));
    p.setBrush(QColor(170, 170, 170));
    p.setPen(QPen(QColor(80, 80, 80), 1));
    for (int i = 0; i < 3; ++i) p.drawRoundedRect(QRectF(c.x() - 6.5, c.y() + 24 + i * 4, 13, 4), 1.5, 1.5);
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(QPointF(c.x(), c.y() + 37), 2.5, 1.8);
    p.restore();
}

// Word-wrapped text cut with an ellipsis at the end when it does not fit.
void DrawWrapped(QPainter& p, const QRect& r, const QString& text, const QFont& font) {
    const QFontMetrics fm(font);
    // Line breaks in the tip become spaces, so each tip flows as one paragraph.
    const QString para = QString(text).remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    // For the tip rect, 107 px high, a 17 px line spacing gives 6 lines; at least one line is kept
    // even when the rect is shorter than a line.
    const int maxLines = qMax(1, r.height() / fm.lineSpacing());
    QStringList lines;
    QTextLayout layout(para, font);
    layout.beginLayout();
    bool cut = false;
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(r.width());
        // One line past the limit is laid out only to learn that text remains.
        if (lines.size() == maxLines) {
            cut = true;
            break;
        }
        lines << para.mid(l.textStart(), l.textLength());
    }
    layout.endLayout();
    // Ellipsis marks are appended to the last kept line, and elidedText shortens it again from the
    // right if it no longer fits the width.
    if (cut) lines.last() = fm.elidedText(lines.last().trimmed() + QStringLiteral(" \u2026\u2026"), Qt::ElideRight, r.width());
    p.setFont(font);
    int y = r.top() + fm.ascent();
    for (const QString& l : lines) {
        p.drawText(r.left(), y, l);
        y += fm.lineSpacing();
    }
}
} // namespace

CTipOfDayDlg::CTipOfDayDlg(const QString& path, QWidget* parent) : CTxDialog(IDD, parent) {
    m_strHeading = QString::fromLatin1(kHeading);
    // Tip\StartUp 0 means the dialog shows at start-up.
    platform::SettingsStore& store = platform::SettingsStore::instance();
    // A missing key reads as the default 0, so a first run shows the box checked.
    m_bStartup = store.GetProfileInt(QStringLiteral("Tip"), QStringLiteral("StartUp"), 0) == 0 ? 1 : 0;
    SetTipsFilePath(path);
    // m_strPath is then overwritten with the reader's own path, and whatever tip the reader holds
    // after opening becomes the shown text.
    m_reader = std::make_unique<CTipReader>(path);
    m_strPath = m_reader->FilePath();
    m_strTip = m_reader->Tip();
}

CTipOfDayDlg::~CTipOfDayDlg() { closeTips(); }

bool CTipOfDayDlg::IsTipsFileOpen() const { return m_reader && m_reader->IsOpen(); }

void CTipOfDayDlg::SetTipFonts(const QFont& heading, const QFont& tip) {
    m_fontHeading = heading;
    m_fontTip = tip;
}

bool CTipOfDayDlg::GetNextTipString(QString& tip) {
    if (!m_reader) return false;
    // The tip is taken from the reader even when reading fails, so the shown text follows whatever
    // the reader then holds.
    const bool ok = m_reader->ReadNextTip();
    tip = m_reader->Tip();
    return ok;
}

void CTipOfDayDlg::SetTipText(const QString& tip) {
    m_strTip = tip;
    update(m_rcTip);
}

void CTipOfDayDlg::SetTipsFilePath(const QString& path) { m_strPath = path; }

int CTipOfDayDlg::OnCreate(int, int) {
    setWindowTitle(QString::fromLatin1(kCaption));
    // kButtonsY is 181 + 11 = 192, so the window is 400 x 230, with 38 px for the button row.
    setFixedSize(400, kButtonsY + 38);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kTipFace);
    pal.setColor(QPalette::Button, kTipFace);
    setPalette(pal);
    setAutoFillBackground(true);

    m_tipArea = new QLabel(this);
    uikit::SetCtrlId(m_tipArea, IDC_TIPSTRING);
    m_tipArea->setGeometry(kAreaRect);
    m_tipArea->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tipArea->hide();   // it only marks the area the dialog paints

    m_chkStartup = new QCheckBox(QStringLiteral("&Show tips at startup"), this);
    uikit::SetCtrlId(m_chkStartup, IDC_STARTUP);
    m_chkStartup->setGeometry(10, kButtonsY + 2, 150, 22);
    // At x 166, 242 and 318 with width 72, the buttons sit 4 px apart and the last ends at 389,
    // the tip area's right edge.
    auto button = [this](int id, const QString& text, QStyle::StandardPixmap icon, int x) {
        auto* b = new QPushButton(style()->standardIcon(icon), text, this);
        uikit::SetCtrlId(b, id);
        b->setIconSize(QSize(16, 16));
        b->setGeometry(x, kButtonsY, 72, 26);
        return b;
    };
    m_btnNext = button(IDC_NEXTTIP, QStringLiteral("&Next"), QStyle::SP_ArrowRight, 166);
    m_btnExit = button(IDOK_EXIT, QStringLiteral("E&xit"), QStyle::SP_DialogOkButton, 242);
    m_btnCancel = button(IDCANCEL_BTN, QStringLiteral("Cancel"), QStyle::SP_DialogCancelButton, 318);
    m_btnExit->setDefault(true);
    connect(m_btnNext, &QPushButton::clicked, this, &CTipOfDayDlg::OnNextTip);
    connect(m_btnExit, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    return 0;
}

bool CTipOfDayDlg::OnInitDialog() {
    CTxDialog::OnInitDialog();
    SetTipFonts(SwissFont(22, true), SwissFont(14, false));
    // Without an open tips file, Next stays disabled.
    m_btnNext->setEnabled(IsTipsFileOpen());
    // The hidden label must already exist from OnCreate; every painted rectangle comes from its
    // geometry, here (10,10) to (389,181).
    m_rcArea = m_tipArea->geometry();
    m_rcFrame = m_rcArea.adjusted(-1, -1, 1, 1);
    m_rcBand = QRect(QPoint(m_rcArea.left(), m_rcArea.top()), QPoint(kSplitX - 1, m_rcArea.bottom()));
    m_rcRight = QRect(QPoint(kSplitX, m_rcArea.top()), m_rcArea.bottomRight());
    // Tip text box: from x 76 and 60 below the area top, to 5 px inside its right and bottom
    // edges, so (76,70) to (384,176).
    m_rcTip = QRect(QPoint(76, m_rcArea.top() + kTipDy), QPoint(m_rcArea.right() - 5, m_rcArea.bottom() - 5));
    return true;
}

void CTipOfDayDlg::DoDataExchange(uikit::CDataExchange* pDX) { pDX->Check(IDC_STARTUP, m_bStartup); }

void CTipOfDayDlg::OnNextTip() {
    // The box stays as the user left it: the flag takes the box, not the
    // other way round.
    UpdateData(true);
    QString tip;
    GetNextTipString(tip);
    SetTipText(tip);
}

void CTipOfDayDlg::OnOK() {
    UpdateData(true);
    platform::SettingsStore::instance().WriteProfileInt(QStringLiteral("Tip"), QStringLiteral("StartUp"),
                                                        m_bStartup ? 0 : 1);
    closeTips();
    CTxDialog::OnOK();
}

void CTipOfDayDlg::OnCancel() {
    closeTips();
    CTxDialog::OnCancel();
}

void CTipOfDayDlg::closeTips() {
    if (m_reader) m_reader->Close();
}

void CTipOfDayDlg::paintEvent(QPaintEvent* e) {
    CTxDialog::paintEvent(e);
    // Before OnInitDialog the rectangles are still null, so only the base dialog paints.
    if (m_rcArea.isNull()) return;
    QPainter p(this);
    // A sunken frame around the area.
    p.setPen(kShadow);
    p.drawLine(m_rcFrame.topLeft(), m_rcFrame.topRight());
    p.drawLine(m_rcFrame.topLeft(), m_rcFrame.bottomLeft());
    p.setPen(Qt::white);
    p.drawLine(m_rcFrame.bottomLeft(), m_rcFrame.bottomRight());
    p.drawLine(m_rcFrame.topRight(), m_rcFrame.bottomRight());
    p.fillRect(m_rcBand, kShadow);
    p.fillRect(m_rcRight, Qt::white);
    // A one-pixel grey rule across the right part, 48 px below the area top (y 58).
    p.fillRect(QRect(kSplitX, m_rcArea.top() + kLineDy, m_rcArea.right() - kSplitX + 1, 1), kShadow);
    DrawBulb(p, QRect(32, m_rcArea.top() + kBulbDy, 31, 84));
    p.setPen(kHeadingColor);
    p.setFont(m_fontHeading);
    // The heading's top stands 18 px below the area top, so its baseline adds the font's ascent.
    p.drawText(77, m_rcArea.top() + kHeadingDy + QFontMetrics(m_fontHeading).ascent(), m_strHeading);
    p.setPen(kTipColor);
    DrawWrapped(p, m_rcTip, m_strTip, m_fontTip);
}

} // namespace shell
