#pragma once
// Answers the password dialogs that open while it lives: each answer is the
// text typed into the entry and OK, or a null QString for Cancel.

#include "uikit/CPasswordDlg.h"
#include "uikit/ControlIds.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <deque>

namespace tavlex_test {

class PasswordAnswerer {
public:
    explicit PasswordAnswerer(std::deque<QString> answers) : m_answers(std::move(answers)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    int shown() const { return m_shown; }
    int left() const { return int(m_answers.size()); }

private:
    void poll() {
        auto* dlg = qobject_cast<uikit::CPasswordDlg*>(QApplication::activeModalWidget());
        if (!dlg) return;   // events also turn while no dialog is up (a command reading beside the window)
        if (m_answers.empty()) {
            static_cast<QDialog*>(dlg)->reject();   // never leave a dialog waiting
            return;
        }
        ++m_shown;
        const QString answer = m_answers.front();
        m_answers.pop_front();
        if (answer.isNull()) {
            static_cast<QDialog*>(dlg)->reject();
            return;
        }
        auto* entry = uikit::FindCtrlAs<QLineEdit>(dlg, dlg->m_nMode == 0 ? uikit::CPasswordDlg::IDC_NEW_PWD
                                                                         : uikit::CPasswordDlg::IDC_OLD_PWD);
        entry->setText(answer);
        static_cast<QDialog*>(dlg)->accept();
    }
    std::deque<QString> m_answers;
    QTimer m_timer;
    int m_shown = 0;
};

} // namespace tavlex_test
