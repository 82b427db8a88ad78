#pragma once
// A progress bar that keeps its own range and position and paints its text
// (or the percentage) over the bar in two colours: one over the filled part,
// one over the empty part.

#include <QColor>
#include <QString>
#include <QWidget>

class CTextProgressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CTextProgressCtrl(QWidget* parent = nullptr);

    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    void SetStep(int step);
    int GetStep() const { return m_step; }
    // Stores p unclamped and repaints at once when the bar's pixel width
    // changes; returns the previous position.
    int SetPos(int p);
    int GetPos() const { return m_pos; }
    int StepIt();
    int OffsetPos(int n);

    void SetShowText(bool show);
    bool GetShowText() const { return m_showText; }

    // Own text drawn over the bar; empty means the percentage.
    void SetWindowText(const QString& text);
    QString GetWindowText() const { return m_text; }
    // Copies at most bufferSize - 1 characters (room for the terminator) and
    // returns how many were copied.
    int GetWindowText(QString& out, int bufferSize) const;

    void SetBarColor(const QColor& c) { m_barColor = c; }
    QColor GetBarColor() const { return m_barColor; }
    void SetBackColor(const QColor& c) { m_backColor = c; }
    QColor GetBackColor() const { return m_backColor; }
    void SetBarTextColor(const QColor& c) { m_barTextColor = c; }
    QColor GetBarTextColor() const { return m_barTextColor; }
    void SetBackTextColor(const QColor& c) { m_backTextColor = c; }
    QColor GetBackTextColor() const { return m_backTextColor; }

    // Pixel width of the bar for a client width; 0 for an empty or inverted
    // range. May exceed the width or go negative for positions off the range.
    static int BarWidth(int clientWidth, int pos, int lower, int upper);
    // The text painted: own text when set, else "%d%%" of the truncated
    // percentage. Empty for an empty or inverted range.
    static QString DisplayText(const QString& ownText, int pos, int lower, int upper);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    int m_pos = 0;
    int m_step = 1;
    int m_upper = 100;
    int m_lower = 0;
    QString m_text;
    bool m_showText = true;
    int m_barWidth = -1;
    QColor m_barColor;
    QColor m_backColor;
    QColor m_backTextColor;
    QColor m_barTextColor;
};
