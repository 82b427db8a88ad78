#pragma once
// Test double of the message seam: records every question and answers it
// from a queue (or with a default answer), never waiting for anyone.

#include "platform/MessageSeam.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace tavlex_test {

class FakeMessageSeam : public platform::IMessageSeam {
public:
    struct Box {
        QString text;
        QString caption;
        unsigned type;
        QWidget* owner;   // as the caller passed it
    };

    FakeMessageSeam();   // installs itself
    ~FakeMessageSeam();  // restores the real seam

    // Answers given in order; when the queue is empty, defaultAnswer
    // (IDOK for MB_OK boxes, else the value set here; IDYES by default).
    void QueueAnswer(int id) { m_answers.push_back(id); }
    void SetDefaultAnswer(int id) { m_default = id; }
    void QueueFiles(const QStringList& paths) { m_files.push_back(paths); }

    int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type) override;
    QStringList ChooseFiles(QWidget* parent, const platform::FileDialogRequest& request) override;

    std::vector<Box> boxes;
    // Called as each box is asked, before its answer: what happens while the user reads it.
    std::function<void(const Box&)> onAsked;
    std::vector<platform::FileDialogRequest> fileRequests;
    QStringList texts() const;

private:
    std::deque<int> m_answers;
    std::deque<QStringList> m_files;
    int m_default = platform::IDYES;
};

} // namespace tavlex_test
