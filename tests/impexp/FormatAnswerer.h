#pragma once
// Answers the modal dialogs of an import or export command in turn (the
// chooser, the CSV columns, the link list, a password), leaving the progress
// dialog to run its task. With no answer left a dialog is rejected. The
// link list is answered once all its links are listed.

#include "impexp/CImpExpDirDlg.h"
#include "impexp/CImpExpProgressDlg.h"
#include "impexp/CImportHtmlDlg.h"
#include "uikit/ControlIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

namespace tavlex_test {

class FormatAnswerer {
public:
    using Answer = std::function<void(QDialog*)>;

    FormatAnswerer() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(10);
    }
    FormatAnswerer& Then(Answer a) {
        m_answers.push_back(std::move(a));
        return *this;
    }
    // The chooser: its set-up is recorded, the path typed in, OK pressed.
    FormatAnswerer& Choose(const QString& path, bool includeSubdir = false) {
        return Then([this, path, includeSubdir](QDialog* d) {
            auto* dlg = qobject_cast<CImpExpDirDlg*>(d);
            if (!dlg) return d->reject();
            title = dlg->Title();
            exportMode = dlg->m_bExportMode;
            dirMode = dlg->m_bDirMode;
            pattern = dlg->m_strFilePattern;
            uikit::FindCtrlAs<QLineEdit>(dlg, CImpExpDirDlg::IDC_PATH)->setText(path);
            uikit::FindCtrlAs<QCheckBox>(dlg, CImpExpDirDlg::IDC_INCLUDE_SUBDIR)->setChecked(includeSubdir);
            dlg->accept();
        });
    }

    QString title, pattern;
    bool exportMode = false, dirMode = false;
    int progressShown = 0;
    int left() const { return int(m_answers.size()); }

private:
    void poll() {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible()) return;
        if (qobject_cast<CImpExpProgressDlg*>(dlg)) {
            if (dlg != m_progress) ++progressShown;
            m_progress = dlg;
            return;
        }
        if (auto* links = qobject_cast<CImportHtmlDlg*>(dlg); links && links->IsLoading()) return;
        if (m_answers.empty()) return dlg->reject();
        Answer a = std::move(m_answers.front());
        m_answers.pop_front();
        a(dlg);
    }

    std::deque<Answer> m_answers;
    QTimer m_timer;
    QPointer<QDialog> m_progress;
};

} // namespace tavlex_test
