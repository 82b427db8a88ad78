// The Options command in the real main window: the time from the command to
// the Options dialog painted, beside a bare Qt dialog of three tabs of plain
// controls shown the same way, in the same run.
//
//   options_dialog [--runs N] [--display]
//
// Offscreen by default; --display uses the X display of the environment (for
// example Xvfb with a window manager), where the opening effect draws too.
#include "MainWindowStart.h"
#include "WindowSteps.h"

#include "shell/CMainFrame.h"
#include "shell/CommandTable.h"
#include "uikit/CommandIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Times from start() to the end of the first paint of a dialog other than
// the main window, then closes the dialog.
class DialogPaintWatch : public QObject {
public:
    explicit DialogPaintWatch(QWidget* mainWindow) : m_main(mainWindow) { qApp->installEventFilter(this); }
    ~DialogPaintWatch() override { qApp->removeEventFilter(this); }
    void start() {
        m_painted = -1;
        m_clock.start();
    }
    double painted() const { return m_painted; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint || m_painted >= 0 || !m_clock.isValid()) return false;
        auto* w = qobject_cast<QWidget*>(o);
        auto* dlg = w ? qobject_cast<QDialog*>(w->window()) : nullptr;
        if (!dlg || dlg == m_main || !dlg->isModal()) return false;
        m_painted = 0;
        // The whole window is painted and sent when this paint pass ends.
        QTimer::singleShot(0, dlg, [this, dlg] {
            m_painted = m_clock.nsecsElapsed() / 1e9;
            dlg->reject();
        });
        return false;
    }

private:
    QWidget* m_main;
    QElapsedTimer m_clock;
    double m_painted = -1;
};

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Three tabs of check boxes and fields, about what the Options pages hold.
void BareDialog() {
    QDialog dlg;
    dlg.setWindowTitle(QStringLiteral("Options"));
    auto* tabs = new QTabWidget(&dlg);
    for (const char* name : {"General", "Browse", "Proxy"}) {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        for (int i = 0; i < 10; ++i) {
            grid->addWidget(new QCheckBox(QStringLiteral("Option %1").arg(i)), i, 0);
            grid->addWidget(new QLineEdit, i, 1);
        }
        tabs->addTab(page, QString::fromLatin1(name));
    }
    (new QGridLayout(&dlg))->addWidget(tabs, 0, 0);
    dlg.exec();
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    bool display = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--display")) display = true;
        else {
            std::fprintf(stderr, "usage: options_dialog [--runs N] [--display]\n");
            return 2;
        }
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    QTemporaryDir home;
    tavlex_bench::UsePrivateHome(home.path());
    if (display) qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("xcb") : platform);
    QApplication app(argc, argv);
    tavlex_bench::YesSeam seam;
    platform::SetMessageSeam(&seam);
    CTavlexApp tavlex;
    if (!tavlex_bench::StartWindow(tavlex)) return 1;
    auto* frame = qobject_cast<shell::CMainFrame*>(tavlex.MainWnd());
    if (!frame) return 1;
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500) QApplication::processEvents();

    DialogPaintWatch watch(frame);
    std::vector<double> options, bare;
    for (int i = 0; i < runs; ++i) {
        watch.start();
        frame->Commands().Execute(ID_OPTIONS);
        options.push_back(watch.painted());
        QApplication::processEvents();
        watch.start();
        BareDialog();
        bare.push_back(watch.painted());
        QApplication::processEvents();
    }
    const double o = Median(options), b = Median(bare);
    std::printf("Options dialog, command to painted %6.3f s (first %6.3f s)  bare Qt dialog %6.3f s (first %6.3f s)"
                "  ratio %5.1f  (median of %d, %s)\n",
                o, options.front(), b, bare.front(), b > 0 ? o / b : -1.0, runs,
                display ? "on the display" : "offscreen");
    tavlex.ExitInstance();
    platform::SetMessageSeam(nullptr);
    return o >= 0 && b >= 0 ? 0 : 1;
}
