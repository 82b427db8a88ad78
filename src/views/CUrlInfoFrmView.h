#pragma once
// The "URL info" pane left of the bookmark list: a caption bar and a close
// button (command 138) that hides the pane.

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

class CUrlInfoFrmView : public QWidget {
    Q_OBJECT
public:
    static constexpr int IDC_CLOSE = 138;
    static constexpr int kCaptionHeight = 19;

    explicit CUrlInfoFrmView(QWidget* parent = nullptr);

    // What the close button does (the main frame hides the pane).
    void SetCloseHandler(std::function<void()> handler) { m_onClose = std::move(handler); }
    void OnClose();

    QLabel* Caption() const { return m_caption; }
    QToolButton* CloseButton() const { return m_close; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QLabel* m_caption;
    QToolButton* m_close;
    std::function<void()> m_onClose;
};
