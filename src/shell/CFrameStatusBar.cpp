/*
 * Keeps the status bar's panes as an ordered list of id, widget and stretch flag. After every
 * insertion, removal or stretch change, rebuild() takes all pane widgets out of QStatusBar and
 * puts them back in list order. The constructor seeds the list with the message label under
 * kMessagePane, and RemovePane refuses to take that pane away. Pane text is kept as a widget
 * property, so a pane that is not a plain text label still returns the text last set through
 * PaneText.
 */
#include "shell/CFrameStatusBar.h"

#include <QLabel>
#include <QVariant>

namespace shell {

namespace {
// Property name under which SetPaneText stores each pane's text, so PaneText reads the same value
// back whatever kind of widget the pane is.
const char kPaneText[] = "paneText";
}

CFrameStatusBar::CFrameStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("messagePane"));
    m_message->setMinimumWidth(20);
    m_panes.append({kMessagePane, m_message, true});
    rebuild();
}

void CFrameStatusBar::rebuild() {
    // QStatusBar keeps its own order; lay the panes out again in ours.
    for (const Pane& p : m_panes) removeWidget(p.widget);
    int i = 0;
    for (const Pane& p : m_panes) {
        // Indexes run 0, 1, 2… in list order; a stretch pane gets factor 1 and takes the free
        // width, the others keep their own size.
        insertWidget(i++, p.widget, p.stretch ? 1 : 0);
        p.widget->show();
    }
}

void CFrameStatusBar::InsertPane(int index, int id, QWidget* w, int width, bool border) {
    // A null widget or an id already present is ignored, so ids stay unique and PaneIndex finds at
    // most one match.
    if (!w || PaneIndex(id) >= 0) return;
    // Out-of-range indexes are clamped: with three panes, index 9 becomes 3 (append) and -1
    // becomes 0.
    index = qBound(0, index, int(m_panes.size()));
    w->setParent(this);
    if (width > 0) w->setFixedWidth(width);
    if (auto* f = qobject_cast<QFrame*>(w)) f->setFrameStyle(border ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    m_panes.insert(index, {id, w, false});
    rebuild();
}

bool CFrameStatusBar::RemovePane(int id) {
    const int i = PaneIndex(id);
    // The message pane is refused even though it is present, so it cannot be removed.
    if (i < 0 || id == kMessagePane) return false;
    QWidget* w = m_panes.at(i).widget;
    m_panes.removeAt(i);
    removeWidget(w);
    // A removed pane's widget is deleted here, so callers must not keep its pointer after a true
    // result.
    delete w;
    return true;
}

void CFrameStatusBar::SetPaneStretch(int id, bool stretch, bool border) {
    const int i = PaneIndex(id);
    if (i < 0) return;
    m_panes[i].stretch = stretch;
    if (auto* f = qobject_cast<QFrame*>(m_panes[i].widget))
        f->setFrameStyle(border ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    rebuild();
}

QList<int> CFrameStatusBar::PaneIds() const {
    QList<int> ids;
    for (const Pane& p : m_panes) ids << p.id;
    return ids;
}

int CFrameStatusBar::PaneIndex(int id) const {
    for (int i = 0; i < m_panes.size(); ++i)
        if (m_panes.at(i).id == id) return i;
    return -1;
}

QWidget* CFrameStatusBar::PaneWidget(int id) const {
    const int i = PaneIndex(id);
    return i < 0 ? nullptr : m_panes.at(i).widget;
}

void CFrameStatusBar::SetPaneText(int index, const QString& text) {
    if (index < 0 || index >= m_panes.size()) return;
    QWidget* w = m_panes.at(index).widget;
    w->setProperty(kPaneText, text);
    if (auto* l = qobject_cast<QLabel*>(w)) {
        // A label that shows a pixmap keeps its picture; the text then lives only in the property.
        if (l->pixmap().isNull()) l->setText(text);
    }
    // repaint draws at once rather than waiting for the event loop, so text set during long work
    // on this thread is seen before control returns.
    w->repaint(); // drawn at once
}

QString CFrameStatusBar::PaneText(int index) const {
    if (index < 0 || index >= m_panes.size()) return {};
    return m_panes.at(index).widget->property(kPaneText).toString();
}

} // namespace shell
