/*
 * A QLabel that keeps its colours, font and frame in members and reapplies them through the
 * palette, font and frame style; each setter returns the label for chaining. Flashing uses one 500
 * ms timer, whose steps either blank and restore the text or alternate the painted background.
 * FlashText and FlashBackground call StopFlash before starting, so a saved text is restored first.
 * In link mode a left click opens the trimmed text when it is a web or mail address, through a
 * replaceable opener shared by all labels.
 */
#include "uikit/CTextLabel.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace {
// A function-local static, so the opener exists on first use and is shared by every label; while
// it is empty, QDesktopServices opens addresses.
std::function<bool(const QUrl&)>& UrlOpener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}
} // namespace

// The flash colour starts equal to the background colour, so a background flash shows no change
// until SetBkColor sets a different background.
CTextLabel::CTextLabel(QWidget* parent) : QLabel(parent) {
    const QPalette pal = palette();
    m_textColor = pal.color(QPalette::WindowText);
    m_bkColor = pal.color(QPalette::Button);
    m_flashColor = pal.color(QPalette::Button);
    m_fontDesc = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Plain-text format keeps the label from interpreting markup in its text.
    setTextFormat(Qt::PlainText);
    RebuildFont();
    m_flashTimer.setInterval(500);
    connect(&m_flashTimer, &QTimer::timeout, this, &CTextLabel::OnFlashTimer);
}

void CTextLabel::SetUrlOpener(std::function<bool(const QUrl&)> opener) { UrlOpener() = std::move(opener); }

void CTextLabel::Repaint() { repaint(); }

// Both the font description and the text colour are applied here, so every font or colour setter
// goes through this one place.
void CTextLabel::RebuildFont() {
    setFont(m_fontDesc);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, m_textColor);
    setPalette(pal);
}

CTextLabel& CTextLabel::SetText(const QString& text) {
    setText(text);
    Repaint();
    return *this;
}

CTextLabel& CTextLabel::SetTextColor(const QColor& c) {
    m_textColor = c;
    RebuildFont();
    Repaint();
    return *this;
}

CTextLabel& CTextLabel::SetFontBold(bool bold) {
    m_fontDesc.setWeight(bold ? QFont::Bold : QFont::Normal);
    RebuildFont();
    Repaint();
    return *this;
}

CTextLabel& CTextLabel::SetFontItalic(bool italic) {
    m_fontDesc.setItalic(italic);
    RebuildFont();
    Repaint();
    return *this;
}

CTextLabel& CTextLabel::SetFontUnderline(bool underline) {
    m_fontDesc.setUnderline(underline);
    RebuildFont();
    Repaint();
    return *this;
}

CTextLabel& CTextLabel::SetFontSize(int pixels) {
    // A zero or negative size leaves the pixel size unchanged but still reapplies the font.
    if (pixels > 0) m_fontDesc.setPixelSize(pixels);
    RebuildFont();
    Repaint();
    return *this;
}

CTextLabel& CTextLabel::SetFontName(const QString& face) {
    m_fontDesc.setFamily(face.left(31));
    RebuildFont();
    Repaint();
    return *this;
}

CTextLabel& CTextLabel::SetBkColor(const QColor& c) {
    m_bkColor = c;
    return *this;
}

// The border takes precedence: a bordered label is a box, sunken or plain. Without a border,
// sunken gives a styled sunken panel, and neither gives no frame.
void CTextLabel::UpdateFrame() {
    if (m_border)
        setFrameStyle(QFrame::Box | (m_sunken ? QFrame::Sunken : QFrame::Plain));
    else if (m_sunken)
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    else
        setFrameStyle(QFrame::NoFrame);
}

CTextLabel& CTextLabel::SetSunken(bool sunken) {
    m_sunken = sunken;
    UpdateFrame();
    Repaint();
    return *this;
}

CTextLabel& CTextLabel::SetBorder(bool border) {
    m_border = border;
    UpdateFrame();
    Repaint();
    return *this;
}

// Link mode and taking clicks are switched together.
CTextLabel& CTextLabel::SetLink(bool link) {
    m_link = link;
    m_notify = link;
    return *this;
}

CTextLabel& CTextLabel::SetLinkCursor(const QCursor& cursor) {
    m_cursor = cursor;
    setCursor(cursor);
    return *this;
}

// Restoring the saved text first matters when a text flash stops during its blank phase; otherwise
// the label would stay empty.
void CTextLabel::StopFlash() {
    if (m_flashKind == FlashTextKind) setText(m_savedText);
    m_flashTimer.stop();
    m_flashKind = FlashNone;
}

void CTextLabel::StartFlash(int kind) {
    // The text is saved only for a text flash. The phase starts false, so a text flash blanks the
    // text on the first tick, while a background flash paints the flash colour until the first
    // tick.
    if (kind == FlashTextKind) m_savedText = text();
    m_flashPhase = false;
    m_flashKind = kind;
    m_flashTimer.start();
}

CTextLabel& CTextLabel::FlashText(bool on) {
    StopFlash();
    if (on) StartFlash(FlashTextKind);
    Repaint();
    return *this;
}

CTextLabel& CTextLabel::FlashBackground(bool on) {
    StopFlash();
    if (on) StartFlash(FlashBackgroundKind);
    Repaint();
    return *this;
}

// The phase flips on every tick. For text, a tick that leaves the on phase restores the saved text
// and the next one blanks it. For the background only a repaint is needed, because CurrentBkColor
// reads the phase.
void CTextLabel::OnFlashTimer() {
    const bool wasOn = m_flashPhase;
    m_flashPhase = !m_flashPhase;
    if (m_flashKind == FlashTextKind)
        setText(wasOn ? m_savedText : QString());
    else if (m_flashKind == FlashBackgroundKind)
        repaint();
}

QColor CTextLabel::CurrentBkColor() const {
    if (m_flashKind == FlashBackgroundKind && !m_flashPhase) return m_flashColor;
    return m_bkColor;
}

// The painter is scoped so that it ends before QLabel paints the text and frame over the fill,
// since a widget takes one active painter at a time.
void CTextLabel::paintEvent(QPaintEvent* e) {
    {
        QPainter p(this);
        p.fillRect(rect(), CurrentBkColor());
    }
    QLabel::paintEvent(e);
}

bool CTextLabel::IsOpenableLink(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == "http" || scheme == "https") return !url.host().isEmpty();
    if (scheme == "mailto") return !url.path().isEmpty();
    return false;
}

// The base handler runs in every case, after any opening.
void CTextLabel::mousePressEvent(QMouseEvent* e) {
    if (m_notify && e->button() == Qt::LeftButton) {
        const QString address = text().trimmed();
        if (IsOpenableLink(address)) {
            const QUrl url(address, QUrl::StrictMode);
            if (UrlOpener())
                UrlOpener()(url);
            else
                QDesktopServices::openUrl(url);
        }
    }
    QLabel::mousePressEvent(e);
}
