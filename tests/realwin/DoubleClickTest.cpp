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
#include "uikit/ControlIds.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "views/CUrlPropSheet.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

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
    // The properties run modally inside the wait below, so the steps after it
    // must run from a timer inside that dialog; until they do, the test would
    // wait for itself.
    if (qEnvironmentVariableIsEmpty("TAVLEX_REALWIN_DRAFT"))
        GTEST_SKIP() << "the closing of the properties does not yet run from inside the modal dialog";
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
    app.OnCommand(CTavlexApp::ID_FILE_OPEN);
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
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "double click " << ++n << " on row " << c.row << ", " << c.gapMs << " ms apart");
        const QPoint cell = view->viewport()->mapTo(frame, view->visualRect(view->model()->index(c.row, 0)).center());
        QStringList clicks = At(frame, cell);
        clicks << QStringLiteral("click") << QStringLiteral("--repeat") << QStringLiteral("2") << QStringLiteral("--delay")
               << QString::number(c.gapMs) << QStringLiteral("1");
        ASSERT_TRUE(RealDisplay::Xdotool(clicks));
        CUrlPropSheet* sheet = nullptr;
        const bool opened = QTest::qWaitFor([&sheet] { return (sheet = OpenSheet()) != nullptr; }, 5000);
        EXPECT_TRUE(opened) << "no Bookmark Properties";
        if (!opened) {
            list->ReportView()->setFocus();   // a rename editor that came up instead goes
            continue;
        }
        EXPECT_EQ(list->GetSelectedIndex(), c.row);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet, 5000));
        if (n == 1) Shot(QStringLiteral("realwin-properties.png"));
        // Closed as a user closes it: a click on its Cancel button.
        QWidget* cancel = uikit::FindCtrl(sheet, platform::IDCANCEL);
        ASSERT_NE(cancel, nullptr);
        QStringList close = At(sheet, cancel->mapTo(sheet, cancel->rect().center()));
        close << QStringLiteral("click") << QStringLiteral("1");
        ASSERT_TRUE(RealDisplay::Xdotool(close));
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000)) {
            ADD_FAILURE() << "the click on Cancel did not close the properties";
            if (OpenSheet()) OpenSheet()->reject();
        }
        EXPECT_FALSE(list->IsEditingLabel()) << "a rename editor came up";
    }
    // Longer than a slow click's wait: no rename starts late either.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    EXPECT_FALSE(list->IsEditingLabel());
    Shot(QStringLiteral("realwin-after-double-clicks.png"));

    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(CTavlexApp::ID_APP_EXIT);
    app.ExitInstance();
}
