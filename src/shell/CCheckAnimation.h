#pragma once
// The small check-activity animation of the status bar: a turning ring that
// plays while checks run and stands still while they are suspended.

#include <QWidget>

class QTimer;

namespace shell {

class CCheckAnimation : public QWidget {
    Q_OBJECT
public:
    explicit CCheckAnimation(QWidget* parent = nullptr);
    void Play(bool play);
    bool IsPlaying() const;
    int Frame() const { return m_frame; }
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QTimer* m_timer;
    int m_frame = 0;
};

} // namespace shell
