/*
 * Draws the status bar's panes itself. A container stretched across the bar holds one frame per
 * pane in a horizontal layout, and each frame carries a CStatusPaneText and, optionally, a
 * control. m_panes keeps the pane records in the same order as the layout, and every change to a
 * pane ends in ApplyPane, which sets the frame style, the width and the shown text. Prompts from
 * showMessage arrive through messageChanged, are kept in m_prompt and cover the message pane's
 * text until they are cleared. SetIndicators rebuilds all the panes, while AddIndicator,
 * RemoveIndicator and SetPaneStyle touch only one pane's layout item.
 */
#include "uikit/CMainStatusBar.h"

#include "util/TextUtil.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>

void CStatusPaneText::setText(const QString& text) {
    // An unchanged text returns early, so repeated status updates cost no repaint.
    if (text == m_text) return;
    m_text = text;
    update();
}

// A width of 0 leaves the pane's width to the frame limits set in ApplyPane, and the height is one
// line of the font.
QSize CStatusPaneText::sizeHint() const { return QSize(0, fontMetrics().height()); }

void CStatusPaneText::paintEvent(QPaintEvent*) {
    if (m_text.isEmpty()) return;
    QPainter painter(this);
    // The direction comes from the text, not the widget: a right-to-left text turns AlignLeft into
    // right alignment and is forced right-to-left.
    const bool rtl = m_text.isRightToLeft();
    const Qt::Alignment align =
        QStyle::visualAlignment(rtl ? Qt::RightToLeft : Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter);
    const int flags = int(align) | (rtl ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), m_text, foregroundRole());
}

CMainStatusBar::CMainStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    m_container = new QWidget(this);
    m_container->setAutoFillBackground(true); // covers the bar's own message drawing
    m_layout = new QHBoxLayout(m_container);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    // Stretch 1 lets the container take the whole bar beside any other permanent widgets.
    addPermanentWidget(m_container, 1);
    connect(this, &QStatusBar::messageChanged, this, &CMainStatusBar::OnMessageChanged);
    SetBkColor(DefaultFaceColor());
    // The bar starts with a single pane, the message pane.
    SetIndicators({0});
}

void CMainStatusBar::SetBkColor(const QColor& c) {
    m_bkColor = c;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, c);
    setPalette(pal);
    // Without auto-fill, the palette's Window colour would not be painted behind the bar.
    setAutoFillBackground(true);
    // The container fills its own background, so it needs the same colour to match.
    m_container->setPalette(pal);
}

QWidget* CMainStatusBar::MakePaneFrame(Pane& pane) {
    auto* frame = new QFrame(m_container);
    auto* lay = new QHBoxLayout(frame);
    lay->setContentsMargins(2, 0, 2, 0);
    pane.label = new CStatusPaneText(frame);
    lay->addWidget(pane.label);
    pane.frame = frame;
    return frame;
}

// The message pane stretches whatever its style bits say.
bool CMainStatusBar::Stretches(const Pane& pane) { return pane.id == kMessagePaneId || (pane.style & SBPS_STRETCH); }

void CMainStatusBar::ApplyPane(Pane& pane) {
    auto* frame = static_cast<QFrame*>(pane.frame);
    // NOBORDERS wins over POPOUT, and a pane with neither bit is drawn sunken.
    const int frameStyle = (pane.style & SBPS_NOBORDERS) ? int(QFrame::NoFrame)
                           : (pane.style & SBPS_POPOUT)  ? QFrame::Panel | QFrame::Raised
                                                         : QFrame::Panel | QFrame::Sunken;
    // Setting a frame style, even the same one, lays the bar out again.
    if (frame->frameStyle() != frameStyle) frame->setFrameStyle(frameStyle);
    // For a stretching pane, the width is only a minimum, and any earlier maximum is lifted.
    if (Stretches(pane)) {
        frame->setMinimumWidth(pane.width);
        frame->setMaximumWidth(QWIDGETSIZE_MAX);
    } else if (pane.width > 0) {
        // A fixed pane is its width plus the frame on both sides plus the frame layout's two
        // 2-pixel margins: width 60 with a 1-pixel frame gives 60 + 2 + 4 = 66. Width 0 keeps
        // whatever limits the frame already had.
        frame->setFixedWidth(pane.width + 2 * frame->frameWidth() + 4);
    }
    ShowPaneText(pane);
    // A pane with a control hides its label, so the control fills the frame alone.
    pane.label->setVisible(!pane.control);
}

void CMainStatusBar::ShowPaneText(Pane& pane) {
    // Once the prompt is empty, the message pane shows its own text again.
    const bool prompted = pane.id == kMessagePaneId && !m_prompt.isEmpty();
    const QString shown = ShownText(prompted ? m_prompt : pane.text);
    if (pane.label->text() != shown) pane.label->setText(shown);
}

void CMainStatusBar::Relayout() {
    while (QLayoutItem* item = m_layout->takeAt(0)) delete item;   // the item only, not its widget
    for (Pane& pane : m_panes) {
        // Frames go back in m_panes order, so a pane's layout position equals its index.
        m_layout->addWidget(pane.frame, Stretches(pane) ? 1 : 0);
        ApplyPane(pane);
    }
}

bool CMainStatusBar::SetIndicators(const QVector<int>& ids) {
    // Duplicates are checked before anything is deleted, so a rejected list leaves the old panes
    // untouched.
    for (int i = 0; i < ids.size(); ++i)
        for (int j = i + 1; j < ids.size(); ++j)
            if (ids[i] == ids[j]) return false;
    // Deleting a frame also deletes its label and any control, since both are its children.
    for (Pane& p : m_panes) delete p.frame;
    m_panes.clear();
    for (int id : ids) {
        Pane p;
        p.id = id;
        MakePaneFrame(p);
        m_panes.append(p);
    }
    Relayout();
    return true;
}

int CMainStatusBar::CommandToIndex(int id) const {
    for (int i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == id) return i;
    return -1;
}

int CMainStatusBar::GetItemID(int index) const { return ValidIndex(index) ? m_panes[index].id : -1; }

bool CMainStatusBar::AddIndicator(int index, int id, int width, int style) {
    // Ids stay unique across panes, which CommandToIndex relies on to find the one pane of an id.
    if (CommandToIndex(id) >= 0 || width < 0) return false;
    Pane p;
    p.id = id;
    p.width = width;
    p.style = style;
    MakePaneFrame(p);
    // The index is clamped: -3 becomes 0, and 10 with 4 panes becomes 4, which appends.
    if (index < 0) index = 0;
    if (index > m_panes.size()) index = int(m_panes.size());
    m_panes.insert(index, p);
    // Only the new pane joins the layout: the others keep their places and looks.
    m_layout->insertWidget(index, p.frame, Stretches(p) ? 1 : 0);
    ApplyPane(m_panes[index]);
    return true;
}

bool CMainStatusBar::RemoveIndicator(int id) {
    const int index = CommandToIndex(id);
    if (index < 0) return false;
    QWidget* frame = m_panes[index].frame;
    m_panes.removeAt(index);
    m_layout->removeWidget(frame);
    delete frame; // and the control attached to it
    return true;
}

bool CMainStatusBar::SetPaneText(int index, const QString& text) {
    if (!ValidIndex(index)) return false;
    Pane& p = m_panes[index];
    p.text = text;
    ShowPaneText(p); // the message pane's text shows when a prompt goes
    return true;
}

QString CMainStatusBar::GetPaneText(int index) const { return ValidIndex(index) ? m_panes[index].text : QString(); }

bool CMainStatusBar::SetPaneWidth(int index, int width) {
    if (!ValidIndex(index) || width < 0) return false;
    m_panes[index].width = width;
    ApplyPane(m_panes[index]);
    return true;
}

int CMainStatusBar::GetPaneWidth(int index) const { return ValidIndex(index) ? m_panes[index].width : -1; }

bool CMainStatusBar::SetPaneStyle(int index, int style) {
    if (!ValidIndex(index)) return false;
    Pane& p = m_panes[index];
    // An unchanged style needs no layout or frame change.
    if (p.style == style) return true;
    const bool stretched = Stretches(p);
    p.style = style;
    // Only this frame's stretch factor changes, and only when the stretch state flips.
    if (Stretches(p) != stretched) m_layout->setStretchFactor(p.frame, Stretches(p) ? 1 : 0);
    ApplyPane(p);
    return true;
}

int CMainStatusBar::GetPaneStyle(int index) const { return ValidIndex(index) ? m_panes[index].style : 0; }

bool CMainStatusBar::AddControl(QWidget* control, int id) {
    const int index = CommandToIndex(id);
    if (index < 0 || !control) return false;
    Pane& p = m_panes[index];
    // An earlier control is deleted first. If it was already gone, the QPointer is null and the
    // delete does nothing.
    delete p.control;
    // Parented to the frame, the control is deleted along with it by RemoveIndicator or
    // SetIndicators.
    control->setParent(p.frame);
    p.frame->layout()->addWidget(control);
    control->show();
    p.control = control;
    p.label->setVisible(false);
    return true;
}

QWidget* CMainStatusBar::GetPaneControl(int index) const { return ValidIndex(index) ? m_panes[index].control.data() : nullptr; }

// Without a message pane, CommandToIndex gives -1 and SetPaneText returns false, so nothing
// changes.
void CMainStatusBar::SetIdleText(const QString& text) { SetPaneText(CommandToIndex(kMessagePaneId), text); }

void CMainStatusBar::OnMessageChanged(const QString& text) {
    // The prompt is kept even without a message pane, and ShowPaneText shows it once such a pane
    // is laid out.
    m_prompt = text;
    const int index = CommandToIndex(kMessagePaneId);
    if (index >= 0) ShowPaneText(m_panes[index]);
}
