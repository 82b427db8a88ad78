/*
 * Polls every 10 ms through the Qt event loop, so it answers only while the test's thread runs
 * that loop, as inside a dialog's exec(). Each poll applies at most one queued answer to the
 * active modal dialog.
 */
#include "support/ModalAnswerer.h"

#include <QApplication>

namespace tavlex_test {

ModalAnswerer::ModalAnswerer(std::deque<Answer> answers) : m_answers(std::move(answers)) {
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

ModalAnswerer::~ModalAnswerer() { m_timer.stop(); }

ModalAnswerer::Answer ModalAnswerer::Accept() {
    return [](QDialog* d) { d->accept(); };
}

ModalAnswerer::Answer ModalAnswerer::Reject() {
    return [](QDialog* d) { d->reject(); };
}

void ModalAnswerer::poll() {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Modal widgets that are not dialogs, or are hidden, are left alone.
    if (!dlg || !dlg->isVisible()) return;
    // A dialog still open after its answer (it refused it) gets the next one.
    if (dlg != m_last) ++m_shown;
    m_last = dlg;
    if (m_answers.empty()) {
        dlg->reject();
        return;
    }
    Answer answer = std::move(m_answers.front());
    m_answers.pop_front();
    answer(dlg);
}

} // namespace tavlex_test
