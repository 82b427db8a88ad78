#pragma once
// A scroll bar that keeps its last drawing and shows it again while nothing
// that changes its look has changed (a list's bars are repainted after every
// load though they look the same). Under the mouse or while pressed it draws
// as a plain bar every time.
#include <QPixmap>
#include <QScrollBar>
#include <QStyleOptionSlider>

class QAbstractScrollArea;

namespace uikit {

class CCachedScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit CCachedScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Puts kept-drawing bars on a scroll area in place of its own; done before
    // anything connects to the area's bars.
    static void InstallOn(QAbstractScrollArea* area, Qt::Orientations which = Qt::Horizontal | Qt::Vertical);

    // Whether the last paint showed the kept drawing.
    bool LastPaintReused() const { return m_reused; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool sameLook(const QStyleOptionSlider& opt) const;

    QPixmap m_kept;
    QStyleOptionSlider m_keptOption;
    const QStyle* m_keptStyle = nullptr;
    QFont m_keptFont;
    bool m_pressed = false;
    bool m_reused = false;
};

} // namespace uikit
