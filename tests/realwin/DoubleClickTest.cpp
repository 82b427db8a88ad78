// Double clicks on bookmarks in the real window, under a window manager, made
// by xdotool through the X server as a user's mouse makes them: every one
// opens the bookmark's properties, also the first one after a dialog closed,
// and none leaves a rename behind.
#include "platform/MessageSeam.h"
#include "shell/CTavlexApp.h"
#include "support/BookmarkFileBuilder.h"
#include "support/FakeMessageSeam.h"
#include "support/RealDisplay.h"
#include "support/TestEnv.h"
#include "uikit/CommandIds.h"
#include "uikit/ControlIds.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "views/CUrlPropSheet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QWindow>
#include <QScreen>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <iterator>

using tavlex_test::RealDisplay;

namespace {

QStringList At(QWidget* window, const QPoint& inWindow) {
    return {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window->winId()),
            QString::number(inWindow.x()), QString::number(inWindow.y())};
}

void Shot(const QString& name) {
    const QString dir = tavlex_test::BuildDir() + QStringLiteral("/screens");
    QDir().mkpath(dir);
    if (QScreen* screen = QGuiApplication::primaryScreen()) screen->grabWindow(0).save(dir + QLatin1Char('/') + name);
}

CUrlPropSheet* OpenSheet() {
    auto* sheet = qobject_cast<CUrlPropSheet*>(QApplication::activeModalWidget());
    return sheet && sheet->isVisible() ? sheet : nullptr;
}

} // namespace

TEST(RealWindow, EveryDoubleClickOnABookmarkOpensItsPropertiesAlsoRightAfterADialogClosed) {
    if (!RealDisplay::Running()) GTEST_SKIP() << RealDisplay::Reason().toStdString();
    const QString file = tavlex_test::MakeTempSubdir("realwin") + QStringLiteral("/marks.tx");
    long folder = 0;
    {
        tavlex_test::BookmarkFileBuilder b(file);
        folder = b.AddFolder(0, QStringLiteral("News"));
        for (int i = 0; i < 8; ++i)
            b.AddBookmark(folder, QStringLiteral("Paper %1, a name wider than its column").arg(i),
                          QStringLiteral("http://paper%1.example/").arg(i));
    }
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    QWidget* frame = app.MainWnd();
    ASSERT_NE(frame, nullptr);
    frame->setGeometry(20, 20, 1000, 700);
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame, 10000));
    seam.QueueFiles({file});
    app.OnCommand(ID_FILE_OPEN);
    CTabClassView* tree = GetFolderTreeView();
    ASSERT_NE(tree, nullptr);
    tree->SelectItem(tree->FindFolderItem(folder, true));
    ASSERT_TRUE(QTest::qWaitFor([tree] { return !tree->IsListLoadPending(); }, 5000));
    CTavlexView* list = GetTavlexView();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 8);
    QTreeView* view = list->ReportView();

    // Rows again (a selected one) and other rows (not selected), at gaps
    // from a quick to a slow double click; all but the first come right
    // after the properties of the one before were closed.
    const struct { int row; int gapMs; } cases[] = {
        {0, 100}, {0, 60}, {2, 150}, {2, 100}, {5, 60}, {3, 120},
        {3, 150}, {6, 80}, {1, 100}, {7, 60}, {7, 150}, {4, 100},
    };
    // The properties run modally, inside their own event loop: every step
    // runs from a timer, which turns inside that loop as well, and xdotool
    // runs beside it rather than being waited for.
    enum class Step { Click, Open, Close, Done };
    Step step = Step::Click;
    size_t n = 0;
    QElapsedTimer since;
    QProcess* xdo = nullptr;
    auto idle = [&xdo] { return !xdo || xdo->state() == QProcess::NotRunning; };
    auto run = [&xdo, frame](const QStringList& args) {
        delete xdo;
        xdo = RealDisplay::StartXdotool(args, frame);
        EXPECT_NE(xdo, nullptr) << "xdotool did not start";
    };
    auto next = [&] {
        ++n;
        step = n < std::size(cases) ? Step::Click : Step::Done;
    };
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (step == Step::Done || !idle()) return;
        const auto& c = cases[n];
        SCOPED_TRACE(testing::Message() << "double click " << n + 1 << " on row " << c.row << ", " << c.gapMs
                                        << " ms apart");
        switch (step) {
        case Step::Click: {
            const QPoint cell =
                view->viewport()->mapTo(frame, view->visualRect(view->model()->index(c.row, 0)).center());
            QStringList clicks = At(frame, cell);
            clicks << QStringLiteral("click") << QStringLiteral("--repeat") << QStringLiteral("2")
                   << QStringLiteral("--delay") << QString::number(c.gapMs) << QStringLiteral("1");
            run(clicks);
            since.start();
            step = Step::Open;
            break;
        }
        case Step::Open: {
            CUrlPropSheet* sheet = OpenSheet();
            if (!sheet || !sheet->windowHandle() || !sheet->windowHandle()->isExposed()) {
                if (since.elapsed() > 5000) {
                    ADD_FAILURE() << "no Bookmark Properties";
                    view->setFocus();   // a rename editor that came up instead goes
                    next();
                }
                return;
            }
            EXPECT_EQ(list->GetSelectedIndex(), c.row);
            if (n == 0) Shot(QStringLiteral("realwin-properties.png"));
            // Closed as a user closes it: a click on its Cancel button.
            QWidget* cancel = uikit::FindCtrl(sheet, platform::IDCANCEL);
            if (!cancel) {
                ADD_FAILURE() << "the properties have no Cancel button";
                sheet->reject();
                next();
                return;
            }
            QStringList close = At(sheet, cancel->mapTo(sheet, cancel->rect().center()));
            close << QStringLiteral("click") << QStringLiteral("1");
            run(close);
            since.start();
            step = Step::Close;
            break;
        }
        case Step::Close:
            if (QApplication::activeModalWidget() != nullptr) {
                if (since.elapsed() > 5000) {
                    ADD_FAILURE() << "the click on Cancel did not close the properties";
                    if (CUrlPropSheet* sheet = OpenSheet()) sheet->reject();
                }
                return;
            }
            EXPECT_FALSE(list->IsEditingLabel()) << "a rename editor came up";
            next();
            break;
        case Step::Done:
            break;
        }
    });
    driver.start();
    EXPECT_TRUE(QTest::qWaitFor([&step] { return step == Step::Done; }, 180000));
    driver.stop();
    QTest::qWaitFor(idle, 5000);
    // Longer than a slow click's wait: no rename starts late either.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    EXPECT_FALSE(list->IsEditingLabel());
    Shot(QStringLiteral("realwin-after-double-clicks.png"));

    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(ID_APP_EXIT);
    app.ExitInstance();
}
