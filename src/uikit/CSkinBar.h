#pragma once
// One of the four skin bars docked along the edges of the frameless main
// window. The top bar carries the caption band (title, logo and the minimise,
// maximise/restore and close images); the others are thin borders that resize
// the window when dragged.

#include <QColor>
#include <QMap>
#include <QPixmap>
#include <QRect>
#include <QWidget>

class QLabel;

namespace uikit {

class CSkinBar : public QWidget {
    Q_OBJECT
public:
    // Bar templates.
    enum Template { TopBar = 131, LeftBar = 132, RightBar = 133, BottomBar = 134 };
    // Pieces of the templates (control ids; the bottom border has none of its own).
    enum Piece {
        IdTopLeft = 1000, IdTopRight = 1001, IdCaption = 1002, IdLeftBorder = 1003,
        IdBottomLeft = 1005, IdRightBorder = 1006, IdBottomRight = 1007, IdRestore = 1008,
        IdMinimise = 1009, IdMaximise = 1010, IdClose = 1011, IdCaptionInactive = 1013,
        IdTopRightInactive = 1014, IdTopLeftInactive = 1223, IdBottomBorder = -1
    };
    // What a point of the bar stands for.
    enum Hit { HitNone, HitCaption, HitClose, HitMaxRestore, HitMinimise, HitResize };

    // frame: the main window whose caption, buttons and edges this bar stands for.
    CSkinBar(int templateId, QWidget* frame, QWidget* parent = nullptr);
    ~CSkinBar() override;

    int TemplateId() const { return m_template; }
    // The size across the docking side, in pixels (top 48, left 10, right 14, bottom 12).
    int Thickness() const;

    // Shows the blue (active) or the grey (inactive) caption band and corners.
    void ShowActiveLook(bool active);
    bool IsActiveLook() const { return m_active; }

    // A piece by its control id; nullptr when the template lacks it.
    QLabel* PieceWidget(int id) const;
    // Places the pieces for the bar's current size (run on every resize).
    void LayoutPieces();

    // Areas in the bar's own coordinates, valid after the first layout.
    QRect CaptionArea() const { return m_captionArea; }
    QRect CloseArea() const { return m_closeArea; }
    QRect MaximiseArea() const { return m_maxArea; }
    QRect MinimiseArea() const { return m_minArea; }
    Hit HitTest(const QPoint& barPos) const;
    // The window edges a press at barPos resizes (none outside the resize zones).
    Qt::Edges ResizeEdges(const QPoint& barPos) const;

    // A skin bitmap of the frame and its size.
    static QSize PieceSize(int bitmapId);
    static QPixmap PiecePixmap(int bitmapId);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    struct PieceDef { int id; int bitmap; QPoint pos; bool visible; };
    void addPiece(const PieceDef& def);
    bool handlePress(const QPoint& barPos, Qt::MouseButton button);
    void updateCursor(const QPoint& barPos);
    bool frameMaximised() const;

    int m_template;
    QWidget* m_frame;
    QMap<int, QLabel*> m_pieces;
    bool m_active = true;
    Hit m_pressed = HitNone;
    QRect m_captionArea, m_closeArea, m_maxArea, m_minArea;
};

} // namespace uikit
