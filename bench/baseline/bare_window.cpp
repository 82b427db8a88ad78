// The start-up benchmark's baseline: a bare Qt main window with a menu bar,
// a tree beside a list and a status bar, titled as the program's own.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tavlex"));
    for (const char* menu : {"&File", "&Edit", "&View", "&Help"}) window.menuBar()->addMenu(QString::fromLatin1(menu));
    auto* split = new QSplitter;
    split->addWidget(new QTreeWidget);
    split->addWidget(new QTreeWidget);
    window.setCentralWidget(split);
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
