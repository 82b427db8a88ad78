#pragma once
// A message-preview sample pane that nothing in the program creates: a
// header with two captions and their texts, the body text under it; a
// double click in the header hides or shows it.

#include <QWidget>

namespace shell {

class CPreviewPane : public QWidget {
    Q_OBJECT
public:
    explicit CPreviewPane(QWidget* parent = nullptr);
    bool IsHeaderShown() const { return m_header; }
    static constexpr int kHeaderHeight = 34;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool m_header = true;
};

} // namespace shell
