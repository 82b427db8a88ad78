/*
 * Shows a scrolling bar graph whose values may come from any thread. SetPos clamps a value and
 * appends it to m_pending under m_lock, then drains the queue through DrawPending: directly on the
 * widget's thread, otherwise through a queued call. DrawPending takes the queued values and the
 * range under the lock and draws outside it; ScrollAndDraw shifts m_picture one step left per
 * value and paints the new strip, and paintEvent copies the picture onto the widget. Until
 * SetRange has created the picture, drawn values are taken from the queue but leave no trace.
 */
#include "uikit/CScrollGraphCtrl.h"

#include "uikit/ControlIds.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QPainter>
#include <QThread>

#include <algorithm>

CScrollGraphCtrl::CScrollGraphCtrl(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

bool CScrollGraphCtrl::Create(unsigned /*style*/, const QRect& rect, QWidget* parent, int id) {
    if (!parent) return false;
    setParent(parent);
    setGeometry(rect);
    uikit::SetCtrlId(this, id);
    show();
    return true;
}

void CScrollGraphCtrl::SetRange(int minimum, int maximum) {
    {
        QMutexLocker lock(&m_lock);
        m_min = minimum;
        m_max = maximum;
    }
    if (m_picture.isNull()) {
        // At least 1 by 1, so a control that is not yet laid out still gets a picture.
        const QSize size = contentsRect().size().expandedTo(QSize(1, 1));
        m_picture = QImage(size, QImage::Format_RGB32);
        QPainter p(&m_picture);
        p.fillRect(m_picture.rect(), BackColor());
        p.fillRect(m_picture.rect(), QBrush(HatchColor(), Qt::HorPattern));
    }
    update();
}

int CScrollGraphCtrl::GetPos() const {
    QMutexLocker lock(&m_lock);
    return m_last;
}

int CScrollGraphCtrl::SetPos(int v) {
    int previous;
    {
        QMutexLocker lock(&m_lock);
        // The maximum is applied first, so with an inverted range the minimum wins: minimum 10,
        // maximum 5 and v 7 give min(7, 5) = 5, then max(5, 10) = 10.
        v = std::min(v, m_max);
        v = std::max(v, m_min);
        previous = m_last;
        m_last = v;
        m_pending.append(v);
    }
    // Called from another thread, the call is queued by name, which needs DrawPending to be
    // Q_INVOKABLE. A queued call may find the values already drawn by an earlier one and return at
    // the empty check.
    if (QThread::currentThread() == thread())
        DrawPending();
    else
        QMetaObject::invokeMethod(this, "DrawPending", Qt::QueuedConnection);
    return previous;
}

void CScrollGraphCtrl::DrawPending() {
    QVector<int> values;
    int minimum, maximum;
    {
        QMutexLocker lock(&m_lock);
        // The swap empties the queue under the lock; the drawing itself runs unlocked, so SetPos
        // callers wait only for the copy.
        values.swap(m_pending);
        minimum = m_min;
        maximum = m_max;
    }
    if (values.isEmpty()) return;
    for (int v : values) ScrollAndDraw(v, minimum, maximum);
    update();
}

void CScrollGraphCtrl::ScrollAndDraw(int v, int minimum, int maximum) {
    if (m_picture.isNull()) return;
    const int w = m_picture.width();
    const int h = m_picture.height();
    // With a picture no wider than one step nothing is kept, and the whole picture becomes the new
    // strip.
    const QImage shifted = w > kScrollStep ? m_picture.copy(kScrollStep, 0, w - kScrollStep, h) : QImage();
    QPainter p(&m_picture);
    if (!shifted.isNull()) p.drawImage(0, 0, shifted);
    const QRect strip(w - kScrollStep, 0, kScrollStep, h);
    p.fillRect(strip, BackColor());
    p.fillRect(strip, QBrush(HatchColor(), Qt::HorPattern));
    // An empty or inverted range draws no bar.
    const int barH = maximum > minimum ? int(double(h) * (double(v) - minimum) / (double(maximum) - minimum)) : 0;
    if (barH > 0)
        p.fillRect(QRect(w - kScrollStep, h - barH, kBarWidth, barH), BarColor());
}

void CScrollGraphCtrl::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    if (m_picture.isNull()) return;
    QPainter p(this);
    // The picture keeps the size it was made at, so after a resize it is drawn unscaled at the top
    // left of the contents.
    p.drawImage(contentsRect().topLeft(), m_picture);
}
