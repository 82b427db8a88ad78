#pragma once
// A caption band: a bitmap static that draws its title by timer, drags its
// target window and turns clicks on its button areas into system commands.
// The target is the application's main window (target mode 2) or the
// static's parent. A target can take the system commands itself by having an
// invokable OnSysCommand(int).

#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QRect>

namespace uikit {

enum : int { SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030, SC_CLOSE = 0xF060, SC_RESTORE = 0xF120 };

class CCaptionStatic : public QLabel {
    Q_OBJECT
public:
    explicit CCaptionStatic(QWidget* parent = nullptr);
    ~CCaptionStatic() override;

    // A framework rectangle (right and bottom exclusive) as a QRect.
    static QRect FromLTRB(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

    // Areas in client coordinates; an empty one is none.
    QRect m_rcClose;
    QRect m_rcMaximize;
    QRect m_rcMinimize;
    QRect m_rcCaption;
    QString m_strText;
    int m_nTargetMode = 2;
    bool m_bDragging = false;
    QPoint m_ptDragOffset;

    int TimerId() const { return m_nTimerId; }
    int TimerInterval() const { return m_nInterval; }
    // The text drawn by the last tick; empty before the first.
    QString DrawnText() const { return m_strDrawn; }

    QWidget* Target() const;
    void DrawCaptionText(const QString& text);
    bool DestroyWindow();

    // Carries out a system command on a window: SC_CLOSE, SC_MAXIMIZE,
    // SC_MINIMIZE, SC_RESTORE.
    static void SendSysCommand(QWidget* target, int command);
    // The caption text font: bold "MS Sans Serif", 18 pixels, or a bold sans
    // font where that is missing.
    static QFont CaptionFont();

protected:
    void timerEvent(QTimerEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void StartTextTimer();
    void PlaceTextLayer();
    friend class CCaptionTextLayer;
    static bool HasThickFrame(QWidget* w);

    int m_nTimerId = -1;
    int m_nInterval = 50;
    bool m_bSystemMoveTried = false;
    QString m_strDrawn;
    bool m_bTextDrawn = false;
    // The title is drawn over the pieces that lie on the band (the corners),
    // as a sibling kept on top of them.
    // Both are children of one parent, which may delete the layer first.
    QPointer<QWidget> m_pTextLayer;
};

} // namespace uikit
