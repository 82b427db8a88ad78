/*
 * Builds one window holding a configured instance of each uikit control, shows it, then feeds the
 * scroll graph a series of positions once the window is exposed. Only one pixel is asserted: a
 * label on an info tab page must paint white. The rest of the test checks that the whole-window
 * grab is not null and that it can be saved next to the test executable for visual inspection.
 */
#include "uikit/CAddressComboBox.h"
#include "uikit/CFlatCombo.h"
#include "uikit/CFlatListCtrl.h"
#include "uikit/CInfoEdit.h"
#include "uikit/CInfoTabCtrl.h"
#include "uikit/CListTipWnd.h"
#include "uikit/CMailLink.h"
#include "uikit/CMainStatusBar.h"
#include "uikit/CNotifyListBox.h"
#include "uikit/CScrollGraphCtrl.h"
#include "uikit/CSortHeaderCtrl.h"
#include "uikit/CTextLabel.h"
#include "uikit/CTextProgressCtrl.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// Every control in one window, saved as a picture under the build folder.
TEST(ControlGallery, EveryControlShowsInAWindow) {
    QWidget window;
    window.resize(520, 560);
    auto* lay = new QVBoxLayout(&window);

    auto* label = new CTextLabel;
    // Each setter returns the label, so text, colour and font flags chain onto the same control in
    // one statement.
    label->SetText("http://www.example.org/").SetTextColor(QColor(0, 0, 160)).SetFontBold(true).SetFontUnderline(true);
    label->SetBkColor(QColor(255, 255, 200)).SetSunken(true);
    lay->addWidget(label);

    auto* progress = new CTextProgressCtrl;
    progress->SetBackColor(QColor(207, 207, 207));
    progress->setMinimumHeight(18);
    progress->SetPos(42);
    lay->addWidget(progress);

    auto* graph = new CScrollGraphCtrl;
    graph->setFixedSize(200, 50);
    lay->addWidget(graph);

    auto* list = new CFlatListCtrl;
    list->setHeaderLabels({"Name", "Level", "URL"});
    list->SetHeaderOwnerDraw();
    for (int i = 0; i < 3; ++i)
        list->addTopLevelItem(new QTreeWidgetItem({QString("Bookmark %1").arg(i), QString::number(i), "http://example.org/"}));
    list->SortHeader()->SortByColumn(0, true);
    lay->addWidget(list);

    auto* combo = new CAddressComboBox;
    combo->setEditText("http://typed.example/");
    lay->addWidget(combo);
    auto* flat = new CFlatCombo;
    flat->addItems({"Minutes", "Hours", "Days"});
    lay->addWidget(flat);

    auto* tabs = new CInfoTabCtrl;
    auto* page = new QWidget;
    auto* pageLay = new QVBoxLayout(page);
    pageLay->addWidget(new QLabel("Keywords:"));
    pageLay->addWidget(new CInfoEdit);
    tabs->addTab(page, "Add-on");
    lay->addWidget(tabs);

    auto* keywords = new CNotifyListBox;
    keywords->addItems({"news", "weather"});
    keywords->setMaximumHeight(50);
    lay->addWidget(keywords);
    lay->addWidget(new CMailLink("Send Email to Us"));

    auto* status = new CMainStatusBar;
    // The two indicators create panes 0 and 1 before SetPaneText writes to them; the later
    // AddControl refers to the same id passed to AddIndicator, which ties the progress control to
    // that inserted pane.
    status->SetIndicators({0, 59137});
    status->SetPaneText(0, "Ready");
    status->SetPaneText(1, "CAP");
    status->AddIndicator(1, 59145, 150, CMainStatusBar::SBPS_NOBORDERS);
    auto* statusProgress = new CTextProgressCtrl;
    statusProgress->SetPos(75);
    status->AddControl(statusProgress, 59145);
    lay->addWidget(status);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The range is set before the ten positions are pushed, after exposure; the series includes
    // 12, above the upper bound of 10.
    graph->SetRange(0, 10);
    for (int v : {2, 5, 9, 12, 7, 3, 0, 6, 10, 4}) graph->SetPos(v);

    QLabel* staticOnTab = page->findChild<QLabel*>();
    ASSERT_NE(staticOnTab, nullptr);
    // The colour is read from the label's own grab, so it reflects how the label paints inside the
    // tab page, not the window behind it.
    EXPECT_EQ(staticOnTab->grab().toImage().pixelColor(1, 1), QColor(255, 255, 255)) << "labels on the tab show white";

    const QImage shot = window.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // applicationDirPath is the folder of the test binary, so the picture lands in the build
    // output; save returns false if the file cannot be written.
    EXPECT_TRUE(shot.save(QCoreApplication::applicationDirPath() + "/uikit_gallery.png"));
}
