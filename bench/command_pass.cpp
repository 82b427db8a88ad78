// The cost of one update pass of the command states in the program's own
// window with a folder of many bookmarks listed, set against the same pass
// in the window with no file open (the baseline: the table's own work):
// - no row selected; every row selected (Select All); Reserve Select of a
//   selection of every 100th row (many pieces of selection);
// - a burst of selection changes, which costs one pass.
//
//   command_pass [--bookmarks N] [--passes N]
#include "BookmarkGenerator.h"
#include "MainWindowStart.h"

#include "shell/CMainFrame.h"
#include "shell/CommandTable.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

namespace {

// Milliseconds of one pass, the best mean of three rounds of passes.
double PassMs(shell::CommandTable& t, int passes) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < passes; ++i) t.UpdatePass();
        best = std::min(best, clock.nsecsElapsed() / 1e6 / passes);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    int bookmarks = 1000000, passes = 200;
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--bookmarks") bookmarks = std::max(1, atoi(argv[++i]));
        else if (a == "--passes") passes = std::max(1, atoi(argv[++i]));
    }
    QTemporaryDir home;
    tavlex_bench::UsePrivateHome(home.path());
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/pass.tx");
    QString error;
    if (!tavlex_bench::GenerateBookmarkFile(path, 1, bookmarks, 5000, &error)) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(error));
        return 1;
    }

    CTavlexApp tavlex;
    if (!tavlex_bench::StartWindow(tavlex)) return 1;
    auto* frame = qobject_cast<shell::CMainFrame*>(tavlex.MainWnd());
    if (!frame) return 1;
    shell::CommandTable& t = frame->Commands();
    const double baseline = PassMs(t, passes);

    if (!tavlex.OpenBookmarkFile(path)) {
        std::fprintf(stderr, "the main window did not open the file\n");
        return 1;
    }
    CTabClassView* tree = GetFolderTreeView();
    CTavlexView* list = GetTavlexView();
    QTreeWidgetItem* file = tree ? tree->GetFileNode(0) : nullptr;
    QTreeWidgetItem* folder = file && file->childCount() > 0 ? file->child(0) : nullptr;
    if (!folder || !list) {
        std::fprintf(stderr, "no folder in the tree\n");
        return 1;
    }
    list->SetViewMode(3);
    tree->SelectItem(folder);
    if (!tavlex_bench::WaitForList(tree, 600000)) {
        std::fprintf(stderr, "the list did not finish loading\n");
        return 1;
    }
    const int rows = list->GetItemCount();
    QItemSelectionModel* selection = list->ReportView()->selectionModel();

    selection->clear();
    QApplication::processEvents();
    const double none = PassMs(t, passes);

    list->SelectAll();
    QApplication::processEvents();
    const double all = PassMs(t, passes);

    selection->clear();
    const int pieces = std::max(1, rows / 100);
    for (int i = 0; i < pieces; ++i) list->SetItemSelected(i * 100, true);
    QElapsedTimer invertClock;
    invertClock.start();
    list->InvertSelection();
    const double invertMs = invertClock.nsecsElapsed() / 1e6;
    QApplication::processEvents();
    const double inverted = PassMs(t, std::max(1, passes / 10));

    // A burst: every selection change asks, one pass answers.
    selection->clear();
    QApplication::processEvents();
    int ran = 0;
    QObject::connect(&t, &shell::CommandTable::updated, [&ran] { ++ran; });
    QElapsedTimer burst;
    burst.start();
    for (int i = 0; i < 1000 && i < rows; ++i) list->SetItemSelected(i, true);
    QApplication::processEvents();
    const double burstMs = burst.nsecsElapsed() / 1e6;

    std::printf("bookmarks listed: %d\n", rows);
    std::printf("pass, no file open (baseline): %8.3f ms\n", baseline);
    std::printf("pass, no row selected:         %8.3f ms  ratio %.1f\n", none, baseline > 0 ? none / baseline : 0.0);
    std::printf("pass, every row selected:      %8.3f ms  ratio %.1f\n", all, baseline > 0 ? all / baseline : 0.0);
    std::printf("pass, %d pieces inverted:     %8.3f ms  ratio %.1f\n", pieces, inverted,
                baseline > 0 ? inverted / baseline : 0.0);
    std::printf("Reserve Select of %d pieces itself: %.1f ms\n", pieces, invertMs);
    std::printf("1000 selection changes: %d pass(es), %.1f ms in all\n", ran, burstMs);
    tavlex.ExitInstance();
    return 0;
}
