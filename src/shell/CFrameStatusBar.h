#pragma once
// The main window's status bar as an ordered row of panes, each known by its
// command id, that can be inserted and removed at any index. Pane 0 is the
// message pane, which shows menu prompts and status texts.

#include <QList>
#include <QStatusBar>

class QLabel;

namespace shell {

class CFrameStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kMessagePane = 0;

    explicit CFrameStatusBar(QWidget* parent = nullptr);

    // Inserts w as the pane id at index (clamped); width 0 keeps the widget's own.
    void InsertPane(int index, int id, QWidget* w, int width, bool border);
    // Removes and deletes a pane; false when it is not there (the message pane stays).
    bool RemovePane(int id);
    void SetPaneStretch(int id, bool stretch, bool border);

    QList<int> PaneIds() const;
    int PaneCount() const { return int(m_panes.size()); }
    int PaneIndex(int id) const;
    QWidget* PaneWidget(int id) const;

    // Pane text by index; a control pane keeps the text without showing it.
    void SetPaneText(int index, const QString& text);
    QString PaneText(int index) const;

    QLabel* MessagePane() const { return m_message; }

private:
    struct Pane { int id; QWidget* widget; bool stretch; };
    void rebuild();

    QList<Pane> m_panes;
    QLabel* m_message;
};

} // namespace shell
