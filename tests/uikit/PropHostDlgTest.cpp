/*
 * Tests the property host dialog through a sample dialog that copies a SampleRecord into its pages
 * in OnInitDialog and writes it back only when OnSheetOK accepts. Each page logs its OnInitDialog
 * and DoDataExchange calls into g_log, so the tests can check the order in which the host creates
 * and updates pages. The tests cover the sheet and button-row layout before and after the first
 * show, the last-to-first update walk that stops at the first failing page, the modal OK and
 * Cancel paths, the owner-drawn tab strip, screenshots, and font choice in COwnerTabCtrl. Message
 * boxes go to a FakeMessageSeam, so refusals can be read back as text.
 */
#include "ScreenDir.h"
#include "support/FakeMessageSeam.h"
#include "uikit/CCaptionStatic.h"
#include "uikit/CKVPropShtCtrl.h"
#include "uikit/CKVPropteryPage.h"
#include "uikit/COwnerTabCtrl.h"
#include "uikit/CPropHostDlg.h"
#include "uikit/ControlIds.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace uikit;

namespace {

// Data owned by the caller. The dialog holds a reference and writes these three fields back only
// after an accepted OK, so the tests compare them against these starting values.
struct SampleRecord {
    QString name = QStringLiteral("Daily news");
    int interval = 30;
    int notify = 1;
};

// Shared by every page and every test. Each page appends one entry per init and per data exchange,
// so tests that check the log clear it first.
QStringList g_log;

// Page with one line edit under control id 1200, bound to m_name. The tag tells two NamePage
// instances apart in g_log.
class NamePage : public CKVPropteryPage {
public:
    // At 300 pixels this is the widest page, which sets the sheet's minimum width checked in the
    // first test.
    explicit NamePage(QString tag = QStringLiteral("name")) : CKVPropteryPage(8200), m_tag(tag) {
        SetCaption(QStringLiteral("General"));
        resize(300, 140);
        auto* l = new QLabel(QStringLiteral("&Name:"), this);
        l->setGeometry(10, 14, 60, 22);
        auto* e = new QLineEdit(this);
        // The buddy lets the &Name: mnemonic move focus to the edit.
        l->setBuddy(e);
        SetCtrlId(e, 1200);
        e->setGeometry(74, 14, 210, 22);
    }
    QString m_name;

protected:
    bool OnInitDialog() override {
        g_log << QStringLiteral("init ") + m_tag;
        return CKVPropteryPage::OnInitDialog();
    }
    // Logs before calling the base, so the entry appears even when the exchange below fails. Text
    // binds control 1200 to m_name and MaxChars limits it to 20 characters.
    void DoDataExchange(CDataExchange* pDX) override {
        g_log << QStringLiteral("dx ") + m_tag;
        CKVPropteryPage::DoDataExchange(pDX);
        pDX->Text(1200, m_name);
        pDX->MaxChars(1200, m_name, 20);
    }

private:
    QString m_tag;
};

// Second page with an integer edit (1300) and a check box (1301). Its 170-pixel height is the
// tallest and sets the sheet's minimum height.
class CheckPage : public CKVPropteryPage {
public:
    CheckPage() : CKVPropteryPage(8201) {
        SetCaption(QStringLiteral("Checking"));
        resize(260, 170);
        (new QLabel(QStringLiteral("Interval (min):"), this))->setGeometry(10, 14, 100, 22);
        auto* e = new QLineEdit(this);
        SetCtrlId(e, 1300);
        e->setGeometry(114, 14, 80, 22);
        auto* c = new QCheckBox(QStringLiteral("&Notify when changed"), this);
        SetCtrlId(c, 1301);
        c->setGeometry(10, 46, 200, 22);
    }
    int m_interval = 0;
    int m_notify = 0;

protected:
    bool OnInitDialog() override {
        g_log << QStringLiteral("init check");
        return CKVPropteryPage::OnInitDialog();
    }
    // Text into an int is the exchange that fails on non-numeric input; the tests type "soon" here
    // to get "Please enter an integer."
    void DoDataExchange(CDataExchange* pDX) override {
        g_log << QStringLiteral("dx check");
        CKVPropteryPage::DoDataExchange(pDX);
        pDX->Text(1300, m_interval);
        pDX->Check(1301, m_notify);
    }
};

// A property dialog as the program writes them: pages made in OnInitDialog,
// the record copied in, and back out only on a successful OK.
class SamplePropDlg : public CPropHostDlg {
public:
    // rec is held by reference and must outlive the dialog. extraPage adds a third NamePage tagged
    // extra after the other two.
    explicit SamplePropDlg(SampleRecord& rec, bool extraPage = false) : m_rec(rec), m_extra(extraPage) {}
    NamePage* m_pName = nullptr;
    CheckPage* m_pCheck = nullptr;
    // Counts every OnSheetOK call, refused ones included.
    int okCalls = 0;

protected:
    // Order matters here. Pages are added and the title is set before the host's OnInitDialog
    // builds the sheet. ActivateAllPages then creates every page so its controls exist, and only
    // after that are the record's values copied in and pushed to the controls.
    bool OnInitDialog() override {
        m_pName = new NamePage;
        m_pCheck = new CheckPage;
        AddPage(m_pName);
        AddPage(m_pCheck);
        if (m_extra) AddPage(new NamePage(QStringLiteral("extra")));
        SetTitle(QStringLiteral("Bookmark Properties"));
        CPropHostDlg::OnInitDialog();
        ActivateAllPages();
        m_pName->m_name = m_rec.name;
        m_pCheck->m_interval = m_rec.interval;
        m_pCheck->m_notify = m_rec.notify;
        // false moves member values into the controls, the opposite direction of the true call in
        // OnSheetOK.
        UpdateAllPages(false);
        return true;
    }
    // Returning false keeps the dialog open. A failed exchange or an empty name refuses before the
    // record is touched, so the caller's record changes only on the path that reaches the base
    // OnSheetOK.
    bool OnSheetOK() override {
        ++okCalls;
        if (!UpdateAllPages(true)) return false;
        if (m_pName->m_name.isEmpty()) {
            platform::TxMessageBox(QStringLiteral("Please enter a name."), QStringLiteral("Tavlex"));
            return false;
        }
        m_rec.name = m_pName->m_name;
        m_rec.interval = m_pCheck->m_interval;
        m_rec.notify = m_pCheck->m_notify;
        return CPropHostDlg::OnSheetOK();
    }

private:
    SampleRecord& m_rec;
    bool m_extra;
};

// Looks up a line edit by control id inside a page or dialog.
QLineEdit* Edit(QWidget* w, int id) { return FindCtrlAs<QLineEdit>(w, id); }

} // namespace

TEST(PropHostDlg, SizesItselfAroundTheSheetAndShiftsOkCancelOnceAtTheFirstShow) {
    SampleRecord rec;
    SamplePropDlg dlg(rec);
    ASSERT_TRUE(dlg.Create());
    CKVPropShtCtrl* sheet = dlg.Sheet();
    ASSERT_NE(sheet, nullptr);
    const QSize size = dlg.size();
    // The dialog is the sheet plus 20 pixels across and 85 down, with the sheet placed at (7, 45).
    EXPECT_EQ(size, sheet->size() + QSize(20, 85));
    EXPECT_EQ(sheet->pos(), QPoint(7, 45));
    // The sheet is as large as the largest page plus the tab strip.
    EXPECT_GE(sheet->width(), 300);
    EXPECT_GE(sheet->height(), 170);

    // The button row sits 38 pixels above the bottom. Before the first show, Help, Cancel and OK
    // stand right to left from 17 pixels off the right edge, with 5-pixel gaps. For example, with
    // cx = 340 and W = 80, Help is at 243, Cancel at 158 and OK at 73.
    const int cx = size.width(), y = size.height() - 38, W = dlg.OkButton()->width();
    EXPECT_EQ(dlg.SaveDefaultButton()->pos(), QPoint(17, y));
    EXPECT_EQ(dlg.OkButton()->pos(), QPoint(cx - 17 - 3 * W - 10, y));
    EXPECT_EQ(dlg.CancelButton()->pos(), QPoint(cx - 17 - 2 * W - 5, y));
    EXPECT_EQ(dlg.HelpButton()->pos(), QPoint(cx - 17 - W, y));
    EXPECT_FALSE(dlg.SaveDefaultButton()->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.OkButton()->text(), QStringLiteral("&Ok"));
    EXPECT_EQ(dlg.CancelButton()->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(dlg.HelpButton()->text(), QStringLiteral("&Help"));
    EXPECT_EQ(dlg.SaveDefaultButton()->text(), QStringLiteral("&Save as Default"));
    EXPECT_FALSE(dlg.OkButton()->icon().isNull());

    // The title set before the host's initialisation reaches the caption.
    EXPECT_EQ(dlg.ActiveCaption()->m_strText, QStringLiteral("Bookmark Properties"));
    // The active caption ends 70 pixels short of the right edge; right() + 1 turns QRect's
    // inclusive right into an exclusive edge.
    EXPECT_EQ(dlg.ActiveCaption()->m_rcCaption.right() + 1, cx - 70);
    // The inactive caption took its text when the skin was made, before the
    // title: it shows the main window's title.
    EXPECT_TRUE(dlg.InactiveCaption()->m_strText.isEmpty());
    EXPECT_EQ(dlg.InactiveCaption()->m_nTargetMode, 2);

    // On the first show Help is hidden, and OK and Cancel move one button width right into its
    // place. With cx = 340 and W = 80, OK goes to 153 and Cancel to 238. The second round checks
    // that the shift does not happen again.
    for (int round = 0; round < 2; ++round) {  // hide and show again: no second shift
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_FALSE(dlg.HelpButton()->isVisible());
        EXPECT_EQ(dlg.OkButton()->pos(), QPoint(cx - 17 - 2 * W - 10, y)) << round;
        EXPECT_EQ(dlg.CancelButton()->pos(), QPoint(cx - 22 - W, y)) << round;
        dlg.hide();
    }
    // Showing Help puts OK back where it stood before the shift and clears the shifted flag.
    dlg.ShowHelpButton(true);
    EXPECT_EQ(dlg.OkButton()->pos(), QPoint(cx - 17 - 3 * W - 10, y));
    EXPECT_FALSE(dlg.IsOkCancelShifted());
    dlg.ShowSaveDefaultButton(true);
    EXPECT_TRUE(dlg.SaveDefaultButton()->isVisibleTo(&dlg));
}

// Checks two orders: creation (the first page with the sheet, the others from the last down) and
// update (last to first, stopping at the first page whose exchange fails).
TEST(PropHostDlg, PagesAreWalkedFromTheLastAndUpdateStopsAtTheFirstFailure) {
    g_log.clear();
    tavlex_test::FakeMessageSeam seam;
    SampleRecord rec;
    SamplePropDlg dlg(rec, true);
    ASSERT_TRUE(dlg.Create());
    // The sheet creates its first page with itself; ActivateAllPages then
    // creates the others from the last one down and leaves the first active.
    EXPECT_EQ(g_log.filter(QStringLiteral("init")),
              (QStringList{"init name", "init extra", "init check"}));
    EXPECT_EQ(dlg.Sheet()->GetActiveIndex(), 0);
    EXPECT_EQ(Edit(dlg.GetPage(0), 1200)->text(), QStringLiteral("Daily news"));
    EXPECT_EQ(Edit(dlg.GetPage(1), 1300)->text(), QStringLiteral("30"));

    g_log.clear();
    EXPECT_TRUE(dlg.UpdateAllPages(true));
    // All three pages exchange, the last-added extra page first.
    EXPECT_EQ(g_log, (QStringList{"dx extra", "dx check", "dx name"}));

    g_log.clear();
    // "soon" is not an integer, so the check page fails and the name page is never reached.
    // Exactly one message is shown.
    Edit(dlg.GetPage(1), 1300)->setText(QStringLiteral("soon"));
    EXPECT_FALSE(dlg.UpdateAllPages(true));
    EXPECT_EQ(g_log, (QStringList{"dx extra", "dx check"}));
    EXPECT_EQ(seam.texts(), QStringList{"Please enter an integer."});

    // A host with no pages reports success from UpdateAllPages.
    CPropHostDlg empty;
    EXPECT_TRUE(empty.UpdateAllPages(true));
}

// The singleShot lambda runs once the modal loop is running. The first OK is refused because of
// the empty name; the second is accepted and ends the loop.
TEST(PropHostDlg, OkRefusedBySheetOkKeepsTheDialogAndTheCallerReadsTheRecordOnlyAfterOk) {
    tavlex_test::FakeMessageSeam seam;
    SampleRecord rec;
    // The QPointer turns null when the page is deleted, which is how the test sees that the pages
    // are gone after DoModal.
    QPointer<CKVPropteryPage> page;
    int result = 0;
    {
        SamplePropDlg dlg(rec);
        QTimer::singleShot(0, &dlg, [&] {
            page = dlg.GetPage(0);
            Edit(dlg.GetPage(0), 1200)->clear();
            Edit(dlg.GetPage(1), 1300)->setText(QStringLiteral("45"));
            dlg.OkButton()->click();
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(seam.texts(), QStringList{"Please enter a name."});
            EXPECT_EQ(rec.name, QStringLiteral("Daily news"));  // untouched while open
            EXPECT_EQ(Edit(dlg.GetPage(1), 1300)->text(), QStringLiteral("45"));  // edits intact
            Edit(dlg.GetPage(0), 1200)->setText(QStringLiteral("Weekly news"));
            dlg.OkButton()->click();
        });
        result = dlg.DoModal();
        // Both clicks reached OnSheetOK, and the sheet is cleared once the dialog ends.
        EXPECT_EQ(dlg.okCalls, 2);
        EXPECT_EQ(dlg.Sheet(), nullptr);
    }
    EXPECT_EQ(result, platform::IDOK);
    EXPECT_TRUE(page.isNull());  // the pages are gone once the dialog ends
    EXPECT_EQ(rec.name, QStringLiteral("Weekly news"));
    EXPECT_EQ(rec.interval, 45);

    // Cancel (Esc) leaves the record as it was.
    SamplePropDlg again(rec);
    // Escape cancels, so the edited name never reaches rec.
    QTimer::singleShot(0, &again, [&] {
        Edit(again.GetPage(0), 1200)->setText(QStringLiteral("Changed"));
        QTest::keyClick(&again, Qt::Key_Escape);
    });
    EXPECT_EQ(again.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(rec.name, QStringLiteral("Weekly news"));
}

// Right after Create the sheet has no tab control. After a short wait it has attached an
// owner-drawn strip with black text for both selected and other tabs, one tab per page.
TEST(PropHostDlg, TabStripIsAttachedAndDrawnBlackAfterTheSheetStarts) {
    SampleRecord rec;
    SamplePropDlg dlg(rec);
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.Sheet()->TabCtrl(), nullptr);
    // 120 ms gives the later attachment time to run.
    QTest::qWait(120);
    COwnerTabCtrl* tabs = dlg.Sheet()->TabCtrl();
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(tabs->IsOwnerDraw());
    EXPECT_EQ(tabs->SelectedTextColor(), QColor(0, 0, 0));
    EXPECT_EQ(tabs->OtherTextColor(), QColor(0, 0, 0));
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Checking"));
    // Switching tabs through the strip activates the page.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(dlg.Sheet()->GetActiveIndex(), 1);
    EXPECT_TRUE(dlg.GetPage(1)->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.GetPage(0)->isVisibleTo(&dlg));

    // The keyboard on the strip switches pages too.
    QTest::keyClick(tabs, Qt::Key_Left);
    EXPECT_EQ(dlg.Sheet()->GetActiveIndex(), 0);
    EXPECT_TRUE(dlg.GetPage(0)->isVisibleTo(&dlg));

    // A page whose data does not pass stays, and so does its tab.
    tavlex_test::FakeMessageSeam seam;
    // Leaving a page runs its exchange first. When that fails, both the sheet and the strip's
    // current tab stay on page 1 and the page stays visible.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(dlg.Sheet()->GetActiveIndex(), 1);
    Edit(dlg.GetPage(1), 1300)->setText(QStringLiteral("soon"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(seam.texts(), QStringList{"Please enter an integer."});
    EXPECT_EQ(dlg.Sheet()->GetActiveIndex(), 1);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(dlg.GetPage(1)->isVisibleTo(&dlg));
}

// Writes two PNGs into ScreenDir: the first page, then the check page after SetActivePage(1).
TEST(PropHostDlg, Screenshot) {
    SampleRecord rec;
    SamplePropDlg dlg(rec);
    ASSERT_TRUE(dlg.Create());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.ShowActiveLook(true);
    QTest::qWait(150);
    const QString dir = uikit_test::ScreenDir();
    ASSERT_TRUE(dlg.grab().save(dir + QStringLiteral("/prop_dialog.png")));
    dlg.Sheet()->SetActivePage(1);
    QTest::qWait(10);
    ASSERT_TRUE(dlg.grab().save(dir + QStringLiteral("/prop_dialog_page2.png")));
    dlg.hide();
}

// SetFonts uses whichever font is larger, judged by rendered height. The third case sets a
// 20-point size over a pixel-size font and expects it to beat the 11-pixel one.
TEST(OwnerTabCtrl, TheControlTakesTheLargerOfTwoFontsWhateverTheirUnit) {
    QFont small, large;
    small.setPixelSize(11);
    large.setPixelSize(22);
    QFont points = large;
    points.setPointSize(20);
    struct Case {
        QFont selected, other, expect;
    };
    for (const Case& c : {Case{large, small, large}, Case{small, large, large}, Case{small, points, points}}) {
        COwnerTabCtrl tabs;
        tabs.SetFonts(c.selected, c.other);
        // Comparing metrics rather than QFont objects lets fonts sized in different units be
        // compared.
        EXPECT_EQ(QFontMetrics(tabs.font()).height(), QFontMetrics(c.expect).height());
    }
}
