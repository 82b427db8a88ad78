#pragma once
// Answers modal dialogs while it lives: each time a modal dialog is up, the
// next answer of the queue runs on it (set its fields, then accept or
// reject it); a dialog that stays open gets the next answer. With the queue
// empty a dialog is rejected, so none is ever left waiting.

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

namespace tavlex_test {

class ModalAnswerer {
public:
    using Answer = std::function<void(QDialog* dialog)>;

    explicit ModalAnswerer(std::deque<Answer> answers = {});
    ~ModalAnswerer();
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    void Queue(Answer answer) { m_answers.push_back(std::move(answer)); }
    int shown() const { return m_shown; }
    int left() const { return int(m_answers.size()); }

    // Answers that only end the dialog.
    static Answer Accept();
    static Answer Reject();

private:
    void poll();

    std::deque<Answer> m_answers;
    QTimer m_timer;
    QPointer<QDialog> m_last;   // the dialog answered last
    int m_shown = 0;            // dialogs seen
};

} // namespace tavlex_test
