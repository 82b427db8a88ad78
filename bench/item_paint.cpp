// Repaints of the folder tree and the bookmark list: items drawn from kept
// text lines and bars from kept drawings, against the plain Qt delegate and
// scroll bar on the same views. Prints ms per repaint and the ratio.
#include "views/CKVListView.h"
#include "views/CTabClassView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The median of five runs of n repaints, in ms per repaint.
double RepaintMs(QWidget* w, int n) {
    std::vector<double> runs;
    for (int r = 0; r < 5; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < n; ++i) w->repaint();
        runs.push_back(t.nsecsElapsed() / 1e6 / n);
    }
    std::sort(runs.begin(), runs.end());
    return runs[2];
}

void Row(const char* what, double kept, double plain) {
    std::printf("%-34s kept %7.3f ms  plain %7.3f ms  ratio %5.2f\n", what, kept, plain, kept / plain);
}

void PlainBars(QAbstractScrollArea* area) {
    area->setVerticalScrollBar(new QScrollBar(Qt::Vertical));
    area->setHorizontalScrollBar(new QScrollBar(Qt::Horizontal));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    constexpr int kRepaints = 300;

    CTabClassView tree;
    for (int i = 0; i < 300; ++i)
        tree.InsertFolderItem(QStringLiteral("Bookmark folder number %1 of the file").arg(i), i + 1, tree.GetRootItem());
    tree.GetRootItem()->setExpanded(true);
    tree.resize(220, 520);
    tree.show();
    tree.setCurrentItem(tree.GetRootItem()->child(4));
    QApplication::processEvents();

    CKVListView list;
    list.Create();
    const QString huge = QString(1 << 20, QLatin1Char('v'));
    for (int c = 0; c < 5; ++c) list.InsertColumn(c, QStringLiteral("Column %1").arg(c), c == 2 ? 1 : 0, 140, c + 1);
    for (int i = 0; i < 200; ++i) {
        list.InsertItem(i, QStringLiteral("A bookmark of the list %1").arg(i), 0, i);
        for (int c = 1; c < 5; ++c)
            list.SetItemText(i, c, c == 4 && i % 10 == 0 ? huge : QStringLiteral("http://host%1.example/path/%2").arg(i).arg(c));
    }
    list.resize(640, 480);
    list.show();
    QTreeView* report = list.ReportView();
    QApplication::processEvents();

    // Milliseconds for the tree's viewport, the list's, and the three bars together.
    struct Times {
        double tree, list, bars = 0;
    };
    const auto measure = [&] {
        Times t{RepaintMs(tree.viewport(), kRepaints), RepaintMs(report->viewport(), kRepaints)};
        for (QWidget* b : {tree.verticalScrollBar(), report->verticalScrollBar(), report->horizontalScrollBar()})
            t.bars += RepaintMs(b, kRepaints);
        return t;
    };
    const Times kept = measure();

    tree.setItemDelegate(new QStyledItemDelegate(&tree));
    report->setItemDelegate(new QStyledItemDelegate(report));
    PlainBars(&tree);
    PlainBars(report);
    QApplication::processEvents();
    const Times plain = measure();

    Row("folder tree, viewport", kept.tree, plain.tree);
    Row("bookmark list, viewport", kept.list, plain.list);
    Row("their three scroll bars, together", kept.bars, plain.bars);
    return 0;
}
