#include "shell/CInterimMainWnd.h"

#include "platform/MessageSeam.h"
#include "shell/CTavlexApp.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

CInterimMainWnd::CInterimMainWnd(CTavlexApp& app) : m_app(app), m_files(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Tavlex"));
    m_files->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_files->setMargin(8);
    setCentralWidget(m_files);
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    struct Item { const char* text; int id; QKeySequence key; } items[] = {
        {"&New...", CTavlexApp::ID_FILE_NEW, QKeySequence::New},
        {"&Open...", CTavlexApp::ID_FILE_OPEN, QKeySequence::Open},
        {"&Close file", CTavlexApp::ID_FILE_CLOSE, QKeySequence()},
        {"E&xit", CTavlexApp::ID_APP_EXIT, QKeySequence()},
    };
    for (const Item& it : items) {
        QAction* a = file->addAction(QString::fromLatin1(it.text));
        a->setShortcut(it.key);
        const int id = it.id;
        // Each action forwards only its id; the application decides what the command does.
        connect(a, &QAction::triggered, this, [this, id] { m_app.OnCommand(id); });
    }
    connect(file, &QMenu::aboutToShow, this, [this, file] {
        for (QAction* a : file->actions()) {
            // The entry is found by its text, so this string must match the one in the items table
            // above.
            if (a->text() == QLatin1String("&Close file")) a->setEnabled(m_app.IsCommandEnabled(CTavlexApp::ID_FILE_CLOSE));
        }
    });
    statusBar()->showMessage(QStringLiteral("Ready"));
    resize(800, 560);
    ShowOpenFiles({}, QString());
}

void CInterimMainWnd::ShowOpenFiles(const QStringList& files, const QString& current) {
    if (files.isEmpty()) {
        m_files->setText(QStringLiteral("No bookmark file is open."));
        return;
    }
    QStringList lines;
    // The current file is marked with "> " and the others are indented by two spaces so names line
    // up: files a and b, with b current, give "  a" and "> b".
    for (const QString& f : files) lines << (f == current ? QStringLiteral("> ") : QStringLiteral("  ")) + f;
    m_files->setText(lines.join(QLatin1Char('\n')));
}

void CInterimMainWnd::closeEvent(QCloseEvent* event) {
    if (platform::TxMessageBox(QStringLiteral("Do you really want to exit?"), QStringLiteral("Tavlex"),
                               platform::MB_YESNO | platform::MB_ICONQUESTION, this) != platform::IDYES) {
        // On a refusal the application's exiting flag is cleared, so the next close starts without
        // it set.
        m_app.m_bExiting = false;
        event->ignore();
        return;
    }
    m_app.CloseAllFiles();
    event->accept();
}
