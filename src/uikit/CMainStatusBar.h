#pragma once
// The main window's status bar on the kit's grey face colour. Panes are kept
// by index, each with a command id, a width, a style and either its own text
// or a control attached to it (a progress bar, an animation). The pane with
// id 0 is the message pane: it stretches and shows menu prompts.

#include <QColor>
#include <QPointer>
#include <QStatusBar>
#include <QVector>

class QHBoxLayout;

// A pane's text, drawn as a plain-text label draws it. A new text is drawn
// again and no more: a label asks its layout to start over with every text,
// which lays out the bar and the window around it each time a folder lists.
class CStatusPaneText : public QWidget {
    Q_OBJECT
public:
    explicit CStatusPaneText(QWidget* parent) : QWidget(parent) {}
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // The pane's width is the bar's to give; the text asks for a line's height.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

class CMainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    enum PaneStyle {
        SBPS_NORMAL = 0x0000,
        SBPS_NOBORDERS = 0x0100,
        SBPS_POPOUT = 0x0200,
        SBPS_STRETCH = 0x0800,
    };

    static constexpr int kMessagePaneId = 0;

    explicit CMainStatusBar(QWidget* parent = nullptr);

    // The kit's face colour the bar is painted in.
    static QColor DefaultFaceColor() { return QColor(207, 207, 207); }
    void SetBkColor(const QColor& c);
    QColor BkColor() const { return m_bkColor; }

    // Replaces every pane; false (nothing changed) for a repeated id.
    bool SetIndicators(const QVector<int>& ids);
    int GetCount() const { return int(m_panes.size()); }
    // -1 when no pane has the id.
    int CommandToIndex(int id) const;
    int GetItemID(int index) const;

    // Inserts a text pane before index (at the end when index >= count);
    // false when a pane with the id exists or the width is negative.
    bool AddIndicator(int index, int id, int width = 0, int style = SBPS_NORMAL);
    // Removes the pane (and deletes its attached control); false when absent.
    bool RemoveIndicator(int id);

    bool SetPaneText(int index, const QString& text);
    QString GetPaneText(int index) const;
    bool SetPaneWidth(int index, int width);
    int GetPaneWidth(int index) const;
    bool SetPaneStyle(int index, int style);
    int GetPaneStyle(int index) const;

    // Puts control in the pane of the id (the bar takes ownership); the
    // control replaces the pane's text.
    bool AddControl(QWidget* control, int id);
    QWidget* GetPaneControl(int index) const;

    // The message pane's own text; a prompt (showMessage) replaces it while
    // it lasts.
    void SetIdleText(const QString& text);

private:
    struct Pane {
        int id = 0;
        int width = 0;
        int style = SBPS_NORMAL;
        QString text;
        CStatusPaneText* label = nullptr;
        QPointer<QWidget> control;
        QWidget* frame = nullptr;
    };
    QWidget* MakePaneFrame(Pane& pane);
    static bool Stretches(const Pane& pane);
    void ApplyPane(Pane& pane);
    // The pane's own text, or the prompt that covers the message pane.
    void ShowPaneText(Pane& pane);
    void Relayout();
    void OnMessageChanged(const QString& text);
    bool ValidIndex(int index) const { return index >= 0 && index < m_panes.size(); }

    QWidget* m_container = nullptr;
    QHBoxLayout* m_layout = nullptr;
    QVector<Pane> m_panes;
    QColor m_bkColor;
    QString m_prompt;
};
