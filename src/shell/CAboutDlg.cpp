/*
 * Builds the about box. OnCreate places a painted picture, a version label and two links at fixed
 * positions on the blue background, and OnInitDialog, which needs those controls already made,
 * fills in their texts and colours. The maker's addresses are read from the settings, with
 * built-in defaults. Each link gets an event filter that recolours it as the mouse enters, leaves
 * or clicks it, and a left click on the dialog outside the two links closes it as OK.
 */
#include "shell/CAboutDlg.h"

#include "platform/SettingsStore.h"
#include "uikit/CMailLink.h"
#include "uikit/CTextLabel.h"
#include "uikit/ControlIds.h"

#include <QLabel>

#include <functional>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace shell {

namespace {
const QString kMaker = QStringLiteral("Maker");

// The colours of a link as the mouse meets it: its own colour, another while
// the mouse is over it, and a third once it was clicked.
const QColor kAboutLinkColour(Qt::white), kAboutVisitedColour(128, 0, 0), kAboutHoverColour(255, 0, 0);

// The filter is parented to its link, so it is destroyed with it. It paints the plain colour once
// on creation, then repaints on each mouse state change, with hover taking priority over visited
// and visited over plain.
class CAboutLinkStates : public QObject {
public:
    CAboutLinkStates(QWidget* link, std::function<void(const QColor&)> paint)
        : QObject(link), m_paint(std::move(paint)) {
        link->installEventFilter(this);
        m_paint(kAboutLinkColour);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Enter: m_hover = true; break;
        case QEvent::Leave: m_hover = false; break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) m_visited = true;
            break;
        // Other events leave the colour alone. Every path returns false, so the link itself still
        // receives each event, its clicks included.
        default: return false;
        }
        // Example: a left release while the mouse is over the link sets visited, but hover still
        // wins and the link stays in the hover colour. Only after Leave does it turn to the
        // visited colour, and it keeps that colour from then on.
        m_paint(m_hover ? kAboutHoverColour : m_visited ? kAboutVisitedColour : kAboutLinkColour);
        return false;
    }

private:
    std::function<void(const QColor&)> m_paint;
    bool m_hover = false, m_visited = false;
};

// Reads one entry of the "Maker" settings section, giving def when the entry is absent.
QString MakerValue(const char* entry, const char* def) {
    return platform::SettingsStore::instance().GetProfileString(kMaker, QString::fromLatin1(entry),
                                                                QString::fromLatin1(def));
}

// Picture 177: the program's mark and name.
QPixmap AboutPicture(const QSize& size) {
    // Painted on a pixmap of exactly the label's size, filled with the dialog's own blue so the
    // picture has no visible edge.
    QPixmap pm(size);
    pm.fill(CAboutDlg::Background());
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A bookmark ribbon over a globe.
    const QRectF globe(16, 14, 64, 64);
    QRadialGradient g(globe.center() - QPointF(12, 12), 52);
    g.setColorAt(0, QColor(170, 225, 255));
    g.setColorAt(1, QColor(0, 80, 150));
    p.setPen(QPen(QColor(235, 245, 255), 1.5));
    p.setBrush(g);
    p.drawEllipse(globe);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(235, 245, 255, 150), 1));
    p.drawEllipse(globe.adjusted(18, 0, -18, 0));
    p.drawLine(QPointF(globe.left(), globe.center().y()), QPointF(globe.right(), globe.center().y()));
    p.drawLine(QPointF(globe.center().x(), globe.top()), QPointF(globe.center().x(), globe.bottom()));
    QPainterPath ribbon;
    ribbon.moveTo(58, 8);
    ribbon.lineTo(78, 8);
    ribbon.lineTo(78, 52);
    ribbon.lineTo(68, 43);
    ribbon.lineTo(58, 52);
    ribbon.closeSubpath();
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(220, 30, 30));
    p.drawPath(ribbon);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 60, 110));
    // The name is drawn twice, first two pixels down and right in dark blue, then in white on top,
    // which gives the white text a shadow.
    p.drawText(QRect(98, 18, size.width() - 98, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tavlex"));
    p.setPen(Qt::white);
    p.drawText(QRect(96, 16, size.width() - 96, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tavlex"));
    return pm;
}
} // namespace

QString CAboutDlg::WebAddress() { return MakerValue("WebAddress", "http://www.pelorin.com"); }
QString CAboutDlg::MailAddress() { return MakerValue("MailAddress", "support@pelorin.com"); }
QString CAboutDlg::DownloadAddress() { return MakerValue("DownloadAddress", "http://www.pelorin.com/download"); }

CAboutDlg::CAboutDlg(QWidget* parent) : CTxDialog(IDD, parent) {}

int CAboutDlg::OnCreate(int, int) {
    setWindowTitle(QStringLiteral("About Tavlex"));
    setFixedSize(330, 190);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Background());
    setPalette(pal);
    setAutoFillBackground(true);

    // The picture and the version label are transparent to the mouse, so a click on them falls
    // through to the dialog's mousePressEvent and closes the box like a click on the bare
    // background.
    m_picture = new QLabel(this);
    uikit::SetCtrlId(m_picture, IDC_PICTURE);
    m_picture->setGeometry(10, 10, 310, 92);
    m_picture->setPixmap(AboutPicture(m_picture->size()));
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_version = new QLabel(this);
    uikit::SetCtrlId(m_version, IDC_VERSION);
    m_version->setGeometry(20, 108, 290, 20);
    m_version->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_webLink = new CTextLabel(this);
    uikit::SetCtrlId(m_webLink, IDC_WEBLINK);
    m_webLink->setGeometry(20, 134, 290, 20);
    m_mailLink = new CMailLink(this);
    uikit::SetCtrlId(m_mailLink, IDC_MAILLINK);
    m_mailLink->setGeometry(20, 156, 290, 20);
    return 0;
}

bool CAboutDlg::OnInitDialog() {
    CTxDialog::OnInitDialog();
    // Statics draw on the dialog's blue; the links are white, the version too.
    m_webLink->SetText(WebAddress()).SetLink(true).SetBkColor(Background()).SetFontUnderline(true);
    m_webLink->SetLinkCursor(Qt::PointingHandCursor);
    m_webLink->setToolTip(WebAddress());
    // The two link types are recoloured differently: the text label through SetTextColor, the mail
    // link through its palette's WindowText. Each filter is owned by its link through the QObject
    // parent, so it needs no delete here.
    new CAboutLinkStates(m_webLink, [link = m_webLink](const QColor& c) { link->SetTextColor(c); });
    m_mailLink->setText(MailAddress());
    new CAboutLinkStates(m_mailLink, [link = m_mailLink](const QColor& c) {
        QPalette pal = link->palette();
        pal.setColor(QPalette::WindowText, c);
        link->setPalette(pal);
    });
    QFont underline = m_mailLink->font();
    underline.setUnderline(true);
    m_mailLink->setFont(underline);
    m_version->setText(QString::fromLatin1(kVersionText));
    QPalette white = m_version->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_version->setPalette(white);
    return true;
}

void CAboutDlg::mousePressEvent(QMouseEvent* e) {
    // A left click on the dialog's own surface closes it as OK.
    QWidget* on = childAt(e->position().toPoint());
    // A left press lands here only when it reaches the dialog. Presses over either link, and every
    // other button, go to the base handler, so a link keeps its own behaviour.
    if (e->button() == Qt::LeftButton && on != m_webLink && on != m_mailLink) {
        OnOK();
        return;
    }
    CTxDialog::mousePressEvent(e);
}

} // namespace shell
