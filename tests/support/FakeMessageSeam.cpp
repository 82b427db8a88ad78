/*
 * Records every message box and file request the program sends through the seam and answers each
 * at once, from its queues first and then from a default. It installs itself as the seam on
 * construction and sets the seam to null on destruction.
 */
#include "support/FakeMessageSeam.h"

namespace tavlex_test {

FakeMessageSeam::FakeMessageSeam() { platform::SetMessageSeam(this); }
FakeMessageSeam::~FakeMessageSeam() { platform::SetMessageSeam(nullptr); }

int FakeMessageSeam::MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type) {
    boxes.push_back({text, caption, type, owner});
    if (onAsked) {
        // A copy, since a box asked inside the callback appends to boxes and may move its
        // elements.
        const Box asked = boxes.back();   // the callback may ask boxes of its own
        onAsked(asked);
    }
    if (!m_answers.empty()) {
        const int a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    if ((type & platform::MB_TYPEMASK) == platform::MB_OK) return platform::IDOK;
    return m_default;
}

QStringList FakeMessageSeam::ChooseFiles(QWidget*, const platform::FileDialogRequest& request) {
    fileRequests.push_back(request);
    if (m_files.empty()) return {};
    QStringList f = m_files.front();
    m_files.pop_front();
    return f;
}

QStringList FakeMessageSeam::texts() const {
    QStringList l;
    for (const auto& b : boxes) l << b.text;
    return l;
}

} // namespace tavlex_test
