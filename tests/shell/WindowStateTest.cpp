// What the running window shows after the user changed or closed a file:
// the status bar's counts and path, the "Go to" history, the list's caption
// and the file nodes' names, the saved tree style after a restart, and the
// command states right after a selection change.
#include "PaperFile.h"

#include "platform/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "shell/CMainFrame.h"
#include "shell/CTavlexApp.h"
#include "shell/CommandTable.h"
#include "support/EventCounter.h"
#include "support/BookmarkFileBuilder.h"
#include "support/FakeMessageSeam.h"
#include "support/ModalAnswerer.h"
#include "support/SearchHits.h"
#include "support/TestEnv.h"
#include "uikit/CMainStatusBar.h"
#include "uikit/CTextProgressCtrl.h"
#include "uikit/CommandIds.h"
#include "uikit/ControlIds.h"
#include "views/CFilePropSheet.h"
#include "views/CPgFilePropSummary.h"
#include "views/CPgUrlPropEdit.h"
#include "views/CSearchOptionsView.h"
#include "views/CUrlPropSheet.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "views/CViewStyleDlg.h"

#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using tavlex_test::ModalAnswerer;

namespace {

platform::SettingsStore& WindowStore() { return platform::SettingsStore::instance(); }

shell::CMainFrame* Frame(CTavlexApp& app) { return qobject_cast<shell::CMainFrame*>(app.MainWnd()); }

QString Pane(CTavlexApp& app, int index) { return Frame(app)->StatusBar()->GetPaneText(index); }

HTREEITEM TreeItemNamed(CTabClassView* tree, const QString& name) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == name) return *it;
    return nullptr;
}

void FocusWidget(QWidget* w) {
    w->window()->activateWindow();
    QApplication::setActiveWindow(w->window());
    w->setFocus();
    QTest::qWaitFor([w] { return w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()); });
}

bool Settled(CTabClassView* tree) {
    return QTest::qWaitFor([tree] { return !tree->IsListLoadPending(); }, 5000);
}

// The program started with file open and folder listed.
struct Running {
    bool Start(const QString& file, long folder) {
        return app.InitInstance({}) && (list = tavlex_test::OpenAndListFolder(app, seam, file, folder)) != nullptr;
    }
    shell::CMainFrame* frame() { return Frame(app); }
    CTabClassView* tree() const { return GetFolderTreeView(); }
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    CTavlexView* list = nullptr;
};

} // namespace

TEST(WindowState, CountsFollowEachChangeAndACloseLeavesNothingOfTheFile) {
    const QString file = tavlex_test::MakeTempSubdir("counts") + "/counts.tx";
    long news = 0;
    {
        tavlex_test::BookmarkFileBuilder b(file);
        news = b.AddFolder(0, "News");
        b.AddBookmark(news, "Daily paper", "http://paper.example/");
        b.AddBookmark(news, "Weekly paper", "http://weekly.example/");
        b.AddFolder(0, "Sport");
    }
    Running r;
    ASSERT_TRUE(r.Start(file, news));
    CTabClassView* tree = r.tree();
    EXPECT_EQ(Pane(r.app, 1), "Folders: 2 ; Bookmarks: 2");
    EXPECT_EQ(Pane(r.app, 2), file);

    // A delete from the list shows the new count at once.
    FocusWidget(r.list->ReportView());
    r.list->SetItemSelected(0, true);
    r.seam.QueueAnswer(platform::IDYES);
    ASSERT_TRUE(r.frame()->Commands().Execute(ID_EDIT_DELETE));
    EXPECT_EQ(r.list->GetItemCount(), 1);
    EXPECT_EQ(Pane(r.app, 1), "Folders: 2 ; Bookmarks: 1");

    // Closing the last file: no counts, no path, no history entry of its folders.
    tree->SelectItem(TreeItemNamed(tree, "Sport"));
    ASSERT_TRUE(Settled(tree));
    ASSERT_EQ(tree->History().GetCount(), 2);
    r.app.OnCommand(ID_FILE_CLOSE);
    ASSERT_EQ(tree->GetFileCount(), 0);
    ASSERT_TRUE(Settled(tree));
    EXPECT_EQ(Pane(r.app, 1), "");
    EXPECT_EQ(Pane(r.app, 2), "");
    EXPECT_EQ(tree->History().GetCount(), 0);
    EXPECT_TRUE(tree->IsCurFileReadOnly());
    EXPECT_EQ(r.seam.boxes.size(), 1u) << "the delete's question only";
}

TEST(WindowState, TheStatusBarDrawsTheCountsAfterASelectionOnceEventsRan) {
    const QString file = tavlex_test::MakeTempSubdir("drawn") + "/drawn.tx";
    long news = 0;
    {
        tavlex_test::BookmarkFileBuilder b(file);
        news = b.AddFolder(0, "News");
        b.AddBookmark(news, "Daily paper", "http://paper.example/");
        b.AddFolder(0, "Sport");
    }
    Running r;
    ASSERT_TRUE(r.Start(file, news));
    shell::CMainFrame* frame = r.frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    // What the window shows of the bar: its part of the window as last drawn.
    auto shown = [frame] {
        QTest::qWait(50);   // a few turns of the event loop: the bar's panes are laid out, then drawn
        QWidget* bar = frame->StatusBar();
        const QPoint at = bar->mapTo(frame, QPoint(0, 0));
        return frame->screen()->grabWindow(frame->winId(), at.x(), at.y(), bar->width(), bar->height()).toImage();
    };
    const QImage counts = shown();
    EXPECT_EQ(Pane(r.app, 1), "Folders: 2 ; Bookmarks: 1");
    frame->SetStatusText(QStringLiteral("Loading URL..."));
    ASSERT_NE(shown(), counts) << "a new text is drawn once events ran";

    r.tree()->SelectItem(TreeItemNamed(r.tree(), "Sport"));
    ASSERT_TRUE(Settled(r.tree()));
    EXPECT_EQ(r.list->GetItemCount(), 0);
    EXPECT_EQ(Pane(r.app, 1), "Folders: 2 ; Bookmarks: 1");
    EXPECT_EQ(shown(), counts) << "the counts, not a text of the load";
}

// A small folder goes to the progress mode and back inside one turn of
// events: the bar keeps every pane widget it had and shows the new counts.
TEST(WindowState, AFolderListedInOneGoLeavesTheStatusBarsPanesAsTheyStand) {
    const QString file = tavlex_test::MakeTempSubdir("onego") + "/onego.tx";
    long sport = 0, news = 0;
    {
        tavlex_test::BookmarkFileBuilder b(file);
        news = b.AddFolder(0, "News");
        b.AddBookmark(news, "Daily paper", "http://paper.example/");
        b.AddBookmark(news, "Weekly paper", "http://weekly.example/");
        sport = b.AddFolder(0, "Sport");
    }
    Running r;
    ASSERT_TRUE(r.Start(file, sport));
    shell::CMainFrame* frame = r.frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    QTest::qWait(20);
    CMainStatusBar* bar = frame->StatusBar();
    using F = shell::CMainFrame;
    ASSERT_EQ(frame->StatusPaneIds(), (QList<int>{F::PaneLogo, F::PaneMessage, F::PaneText, F::PaneIcon}));

    // Every widget of the bar, where it stands, and each pane made or dropped.
    struct Parts {
        QPointer<QWidget> widget;
        QRect geometry;
    };
    QList<Parts> before;
    for (QWidget* w : bar->findChildren<QWidget*>()) before.append({w, w->geometry()});
    tavlex_test::EventCounter events{QEvent::ChildAdded, QEvent::ChildRemoved};
    QWidget* panes = bar->GetPaneControl(bar->CommandToIndex(F::PaneIcon))->parentWidget()->parentWidget();
    events.Watch(panes);

    r.tree()->SelectItem(TreeItemNamed(r.tree(), "News"));
    ASSERT_TRUE(Settled(r.tree()));
    QTest::qWait(50);   // the turns in which the bar would follow its modes
    events.Unwatch();
    ASSERT_EQ(r.list->GetItemCount(), 2);

    EXPECT_EQ(events.Count(QEvent::ChildAdded), 0);
    EXPECT_EQ(events.Count(QEvent::ChildRemoved), 0);
    QList<QWidget*> after = bar->findChildren<QWidget*>();
    EXPECT_EQ(after.size(), before.size()) << "no pane widget made";
    for (const Parts& p : before) {
        ASSERT_TRUE(p.widget) << "a pane widget was deleted";
        EXPECT_TRUE(after.contains(p.widget.data()));
        EXPECT_EQ(p.widget->geometry(), p.geometry) << p.widget->metaObject()->className();
    }
    EXPECT_EQ(frame->StatusMode(), F::ModeText);
    EXPECT_EQ(Pane(r.app, 1), "Folders: 2 ; Bookmarks: 2");
    EXPECT_EQ(Pane(r.app, 2), file);
}

namespace {

// A file of a folder "News" with nine bookmarks (a load of several pieces)
// and an empty folder "Sport" to start on.
void MakeNineNewsAndEmptySport(const QString& file, long& news, long& sport) {
    tavlex_test::BookmarkFileBuilder b(file);
    news = b.AddFolder(0, "News");
    for (int i = 1; i <= 9; ++i)
        b.AddBookmark(news, QString("Paper %1").arg(i), QString("http://paper%1.example/").arg(i));
    sport = b.AddFolder(0, "Sport");
}

} // namespace

// A folder read in several pieces shows the progress pane and its
// percentage while it loads, and the counts at its end.
TEST(WindowState, ALongLoadShowsTheProgressPaneWithItsPercentage) {
    const QString file = tavlex_test::MakeTempSubdir("longload") + "/longload.tx";
    long sport = 0, news = 0;
    MakeNineNewsAndEmptySport(file, news, sport);
    Running r;
    ASSERT_TRUE(r.Start(file, sport));
    shell::CMainFrame* frame = r.frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    using F = shell::CMainFrame;

    // What the bar shows each time the progress pane is drawn.
    struct Drawn {
        QList<int> panes;
        QString progress, message;
    };
    struct ProgressPaints : QObject {
        CMainStatusBar* bar = nullptr;
        QList<Drawn> drawn;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                if (auto* p = qobject_cast<CTextProgressCtrl*>(o)) {
                    Drawn d{{}, p->GetWindowText(), bar->GetPaneText(1)};
                    for (int i = 0; i < bar->GetCount(); ++i) d.panes << bar->GetItemID(i);
                    drawn.append(d);
                }
            return false;
        }
    } paints;
    paints.bar = frame->StatusBar();
    CTavlexView::SetLoadPieceRows(2, 3);
    qApp->installEventFilter(&paints);
    r.tree()->SelectItem(TreeItemNamed(r.tree(), "News"));
    const bool settled = Settled(r.tree());
    qApp->removeEventFilter(&paints);
    CTavlexView::SetLoadPieceRows(0, 0);
    ASSERT_TRUE(settled);
    ASSERT_EQ(r.list->GetItemCount(), 9);

    ASSERT_FALSE(paints.drawn.isEmpty()) << "the progress pane was never drawn";
    const Drawn& first = paints.drawn.first();
    EXPECT_EQ(first.panes, (QList<int>{F::PaneLogo, F::PaneMessage, F::PaneProgress, F::PaneIcon}));
    EXPECT_EQ(first.progress, "Loading22%") << "two rows of nine";
    EXPECT_EQ(first.message, "Loading URL...");
    EXPECT_EQ(paints.drawn.last().progress, "Loading100%");
    EXPECT_EQ(frame->StatusMode(), F::ModeText);
    EXPECT_EQ(frame->StatusPaneIds(), (QList<int>{F::PaneLogo, F::PaneMessage, F::PaneText, F::PaneIcon}));
    EXPECT_EQ(Pane(r.app, 1), "Folders: 2 ; Bookmarks: 9");
}

TEST(WindowState, AFileThatIsGoneCountsAsReadOnly) {
    long news = 0;
    const QString file = tavlex_test::MakePaperFile("gone", news);
    Running r;
    ASSERT_TRUE(r.Start(file, news));
    EXPECT_FALSE(r.tree()->IsCurFileReadOnly());
    ASSERT_TRUE(QFile::rename(file, file + ".moved"));
    EXPECT_TRUE(r.tree()->IsCurFileReadOnly());
    r.frame()->Commands().UpdatePass();
    EXPECT_FALSE(r.frame()->Commands().IsEnabled(ID_NEW_FOLDER)) << "New Folder in a file that is gone";
    ASSERT_TRUE(QFile::rename(file + ".moved", file));
}

TEST(WindowState, NamesShowAsTheyAreNow) {
    long news = 0;
    const QString file = tavlex_test::MakePaperFile("names", news);
    const QString second = tavlex_test::MakeTempSubdir("names2") + "/second.tx";
    { tavlex_test::BookmarkFileBuilder b(second); }
    Running r;
    ASSERT_TRUE(r.app.InitInstance({}));
    r.seam.QueueFiles({second});
    r.app.OnCommand(ID_FILE_OPEN);
    ASSERT_NE(tavlex_test::OpenAndListFolder(r.app, r.seam, file, news), nullptr);
    CTabClassView* tree = r.tree();
    ASSERT_EQ(tree->GetFileCount(), 2);

    // Two files without a title: each node names its file.
    EXPECT_EQ(tree->GetFileNode(0)->text(0), "Untitled file (second.tx)");
    EXPECT_EQ(tree->GetFileNode(1)->text(0), "Untitled file (marks.tx)");

    // A folder renamed in place: the list's caption follows.
    HTREEITEM folder = tree->FindFolderItem(news, true);
    FocusWidget(tree);
    EXPECT_TRUE(r.frame()->CaptionText().contains("\\News\\")) << r.frame()->CaptionText().toStdString();
    ASSERT_TRUE(r.frame()->Commands().Execute(ID_EDIT_RENAME));
    auto editors = tree->viewport()->findChildren<QLineEdit*>();
    ASSERT_FALSE(editors.isEmpty());
    editors.first()->setText("Papers");
    QTest::keyClick(editors.first(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([folder] { return folder->text(0) == "Papers"; }, 5000));
    EXPECT_EQ(r.frame()->CaptionText(), "Untitled file (marks.tx)\\Papers\\             Total 1 URLs");

    // A title given in the file properties names the node, and the caption with it.
    ModalAnswerer answers({[](QDialog* d) {
        auto* sheet = qobject_cast<CFilePropSheet*>(d);
        ASSERT_NE(sheet, nullptr);
        uikit::FindCtrlAs<QLineEdit>(sheet->SummaryPage(), CPgFilePropSummary::IDC_TITLE)->setText("Morning reads");
        sheet->OkButton()->click();
    }});
    r.app.OnCommand(ID_FILE_PROPERTY);
    EXPECT_EQ(answers.shown(), 1);
    EXPECT_EQ(tree->GetFileNode(1)->text(0), "Morning reads");
    EXPECT_EQ(r.frame()->CaptionText(), "Morning reads\\Papers\\             Total 1 URLs");
    EXPECT_TRUE(r.seam.boxes.empty());
}

TEST(WindowState, TheSavedHotTrackingComesBackAfterARestartAndSurvivesClicks) {
    long news = 0;
    const QString file = tavlex_test::MakePaperFile("track", news);
    {
        Running first;
        ASSERT_TRUE(first.app.InitInstance({}));
        ModalAnswerer answers({[](QDialog* d) {
            ASSERT_NE(qobject_cast<CViewStyleDlg*>(d), nullptr);
            uikit::FindCtrlAs<QCheckBox>(d, CViewStyleDlg::IDC_TW_TRACK)->setChecked(true);
            uikit::FindCtrlAs<QPushButton>(d, platform::IDOK)->click();
        }});
        ASSERT_TRUE(first.frame()->Commands().Execute(ID_VIEW_STYLE));
        EXPECT_EQ(WindowStore().GetProfileInt("TXViewStyle", "TWMouseTrack", 0), 1);
        first.app.ExitInstance();
    }
    Running r;
    ASSERT_TRUE(r.Start(file, news));
    CTabClassView* tree = r.tree();
    // Clicks change the selection, which sets the tree's style again.
    for (HTREEITEM item : {tree->GetFileNode(0), tree->FindFolderItem(news, true)}) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        ASSERT_TRUE(Settled(tree));
        EXPECT_TRUE(tree->GetTreeStyle() & CKVDBTreeView::TVS_TRACKSELECT);
        EXPECT_TRUE(tree->hasMouseTracking());
    }
    WindowStore().WriteProfileInt("TXViewStyle", "TWMouseTrack", 0);
}

TEST(WindowState, CommandStatesFollowTheSelectionAtOnce) {
    long news = 0;
    const QString file = tavlex_test::MakePaperFile("states", news);
    Running r;
    ASSERT_TRUE(r.Start(file, news));
    shell::CommandTable& cmd = r.frame()->Commands();
    FocusWidget(r.list->ReportView());
    r.list->ReportView()->selectionModel()->clear();
    cmd.UpdatePass();
    ASSERT_FALSE(cmd.Action(ID_EDIT_DELETE)->isEnabled());
    // No pass asked for by the test: the selection itself brings Delete to
    // life, on the next turn of the event loop.
    r.list->SetItemSelected(0, true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(cmd.Action(ID_EDIT_DELETE)->isEnabled());
    r.list->ReportView()->selectionModel()->clear();
    QCoreApplication::processEvents();
    EXPECT_FALSE(cmd.Action(ID_EDIT_DELETE)->isEnabled());
}

TEST(WindowState, TheSearchFormReadsWholeAtTheWorkspaceBarsDefaultWidth) {
    Running r;
    ASSERT_TRUE(r.app.InitInstance({}));
    shell::CMainFrame* frame = r.frame();
    frame->resize(1000, 700);
    frame->WorkspaceTabs()->setCurrentIndex(1);
    auto* form = qobject_cast<CSearchOptionsView*>(frame->Pane(shell::CMainFrame::SlotSearch));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->isVisible(); }));
    QApplication::processEvents();
    EXPECT_LE(frame->WorkspaceBar()->width(), 210);
    for (int id : {CSearchOptionsView::IDC_SCOPE_FOLDER, CSearchOptionsView::IDC_SCOPE_FILE,
                   CSearchOptionsView::IDC_SEARCH_NOW}) {
        QWidget* w = uikit::FindCtrl(form, id);
        ASSERT_NE(w, nullptr) << id;
        const QRect shown(w->mapTo(form->viewport(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(form->viewport()->rect().contains(shown)) << id;
        EXPECT_GE(w->width(), w->sizeHint().width()) << id;
    }
    QDir().mkpath(tavlex_test::BuildDir() + "/screens");
    frame->WorkspaceBar()->grab().save(tavlex_test::BuildDir() + "/screens/search-form.png");
}

TEST(WindowState, ADoubleClickOnARowThatIsNotSelectedOpensItsPropertiesAndNeverARename) {
    long news = 0;
    const QString file = tavlex_test::MakePaperFile("dblclick", news);
    Running r;
    ASSERT_TRUE(r.Start(file, news));
    ASSERT_GE(r.list->GetItemCount(), 1);
    QTreeView* view = r.list->ReportView();
    QWidget* vp = view->viewport();
    const QPoint row = view->visualRect(view->model()->index(0, 0)).center();
    for (int gap : {60, 120}) {
        view->selectionModel()->clear();
        ModalAnswerer answers({[](QDialog* d) {
            EXPECT_NE(qobject_cast<CUrlPropSheet*>(d), nullptr);
            d->reject();
        }});
        // As the window system delivers a double click: a click, then press, double click, release.
        QTest::mouseClick(vp, Qt::LeftButton, {}, row);
        QTest::qWait(gap);
        QTest::mouseDClick(vp, Qt::LeftButton, {}, row);
        ASSERT_TRUE(QTest::qWaitFor([&answers] { return answers.shown() == 1; }, 5000)) << gap;
        // Longer than a slow click's wait: no editor comes up.
        QTest::qWait(QApplication::doubleClickInterval() + 150);
        EXPECT_FALSE(r.list->IsEditingLabel()) << gap;
        EXPECT_EQ(answers.shown(), 1) << gap;
    }
}

// Back from the Search tab the list still shows the hits: a click on the
// folder still selected lists it instead of starting its rename. Once the
// folder is listed, a click on it renames it as before.
TEST(WindowState, AClickOnTheSelectedFolderListsItWhileTheListShowsSearchHits) {
    long news = 0;
    const QString file = tavlex_test::MakePaperFile("backfromsearch", news);
    Running r;
    ASSERT_TRUE(r.Start(file, news));
    shell::CMainFrame* frame = r.frame();
    frame->resize(1000, 700);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CTabClassView* tree = r.tree();
    HTREEITEM folder = tree->FindFolderItem(news, true);
    ASSERT_EQ(tree->GetSelectedItem(), folder);
    ASSERT_EQ(r.list->GetItemCount(), 1);
    const long hit = long(r.list->GetItemData(0));
    // What a search leaves: the hits, and no folder listed.
    frame->WorkspaceTabs()->setCurrentIndex(1);
    r.list->ClearFolder();
    ASSERT_TRUE(tavlex_test::ListAsSearchHits(*r.list, *tree->GetConnection(), {hit}));
    frame->WorkspaceTabs()->setCurrentIndex(0);
    FocusWidget(tree);
    auto renaming = [tree] {
        for (QLineEdit* e : tree->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return true;
        return false;
    };
    const QPoint at = tree->visualItemRect(folder).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(Settled(tree));
    EXPECT_EQ(r.list->GetCurFolderId(), news) << "the click listed the folder";
    EXPECT_EQ(r.list->GetItemCount(), 1);
    QTest::qWait(QApplication::doubleClickInterval() + 150);
    EXPECT_FALSE(renaming()) << "and started no rename";

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(QTest::qWaitFor(renaming, QApplication::doubleClickInterval() + 2000))
        << "a click on the listed folder renames it";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

// A read-only file: the double click shows the bookmark's properties with
// OK off, and even a sheet ended with OK writes nothing into the file.
TEST(WindowState, ADoubleClickOnARowOfAReadOnlyFileWritesNothing) {
    long news = 0;
    const QString file = tavlex_test::MakePaperFile("dblclickro", news);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    Running r;
    ASSERT_TRUE(r.Start(file, news));
    ASSERT_GE(r.list->GetItemCount(), 1);
    ASSERT_TRUE(r.tree()->IsCurFileReadOnly());
    const QString before = tavlex_test::Scalar(file, "select url_name || '|' || coalesce(edit_flag, '-') as v from tx_url");
    const QString counter = tavlex_test::FileColumn(file, "modify_times");
    QTreeView* view = r.list->ReportView();
    const QPoint row = view->visualRect(view->model()->index(0, 0)).center();
    bool okOff = false, pagesOff = false;
    ModalAnswerer answers({[&](QDialog* d) {
        auto* sheet = qobject_cast<CUrlPropSheet*>(d);
        ASSERT_NE(sheet, nullptr);
        okOff = !sheet->OkButton()->isEnabled();
        pagesOff = !sheet->EditPage()->isEnabled();
        if (auto* name = sheet->EditPage()->findChild<QLineEdit*>()) name->setText("Changed");
        d->accept();   // as if OK had been pressed all the same
    }});
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row);
    ASSERT_TRUE(QTest::qWaitFor([&answers] { return answers.shown() == 1; }, 5000));
    QTest::qWait(50);
    EXPECT_TRUE(okOff);
    EXPECT_TRUE(pagesOff);
    EXPECT_EQ(tavlex_test::Scalar(file, "select url_name || '|' || coalesce(edit_flag, '-') as v from tx_url"), before);
    EXPECT_EQ(tavlex_test::FileColumn(file, "modify_times"), counter);
    EXPECT_TRUE(r.seam.boxes.empty()) << (r.seam.boxes.empty() ? "" : r.seam.boxes.front().text.toStdString());
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                    QFileDevice::WriteUser);
}

// The file closed while a folder of it is read: the bar leaves the progress
// mode, as any closed file leaves it, with no counts and no path.
TEST(WindowState, AFileClosedDuringALoadLeavesNoProgressPane) {
    const QString file = tavlex_test::MakeTempSubdir("closedmid") + "/closedmid.tx";
    long sport = 0, news = 0;
    MakeNineNewsAndEmptySport(file, news, sport);
    Running r;
    ASSERT_TRUE(r.Start(file, sport));
    shell::CMainFrame* frame = r.frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    using F = shell::CMainFrame;
    // The close comes in as the user's command does, in the turn of events
    // the load lets in after drawing its first progress.
    struct CloseAtFirstProgress : QObject {
        CTavlexApp* app = nullptr;
        bool asked = false;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (!asked && e->type() == QEvent::Paint && qobject_cast<CTextProgressCtrl*>(o)) {
                asked = true;
                QTimer::singleShot(0, this, [a = app] { a->OnCommand(ID_FILE_CLOSE); });
            }
            return false;
        }
    } closer;
    closer.app = &r.app;
    CTavlexView::SetLoadPieceRows(2, 3);
    qApp->installEventFilter(&closer);
    r.tree()->SelectItem(TreeItemNamed(r.tree(), "News"));
    const bool settled = Settled(r.tree());
    QTest::qWait(50);
    qApp->removeEventFilter(&closer);
    CTavlexView::SetLoadPieceRows(0, 0);
    ASSERT_TRUE(settled);
    ASSERT_TRUE(closer.asked);
    ASSERT_EQ(r.tree()->GetFileCount(), 0);
    EXPECT_NE(frame->StatusMode(), F::ModeLoading);
    EXPECT_FALSE(frame->StatusPaneIds().contains(F::PaneProgress)) << "a progress pane of a file no longer open";
    EXPECT_EQ(Pane(r.app, 1), "");
    EXPECT_EQ(Pane(r.app, 2), "");
}
