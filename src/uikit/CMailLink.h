#pragma once
// A hyperlink-looking label; a click sends the "Send &Email to Us" command
// to the main window.

#include <QLabel>

class CMailLink : public QLabel {
    Q_OBJECT
public:

    explicit CMailLink(QWidget* parent = nullptr);
    explicit CMailLink(const QString& text, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool m_pressed = false;
};
