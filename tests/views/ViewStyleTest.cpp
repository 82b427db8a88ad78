/*
 * Tests the view style dialog and the loading of stored styles into a folder tree and a URL list.
 * Each ViewStyle test starts with the TXViewStyle settings section deleted, registers its tree as
 * the folder tree view (unregistered again in TearDown) and creates the list. OK on the dialog
 * writes the whole section and applies it to those views at once, Cancel does neither, and
 * LoadViewStyles reads the section back into the views it is given. Colours are stored as integers
 * with red in the low byte, as the round-trip table shows.
 */
#include "FakeFrameServices.h"

#include "platform/SettingsStore.h"
#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"
#include "uikit/CColorPickerButton.h"
#include "uikit/CSortHeaderCtrl.h"
#include "uikit/ControlIds.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "views/CViewStyleDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTreeView>
#include "support/ClippedTexts.h"

using uikit::FindCtrlAs;

namespace {

platform::SettingsStore& StyleStore() { return platform::SettingsStore::instance(); }
const QString kStyleSection = QStringLiteral("TXViewStyle");

struct ViewStyle : ::testing::Test {
    void SetUp() override {
        // Deleting the section makes every test start from the system look, and it lets tests
        // check that nothing was written.
        StyleStore().DeleteSection(kStyleSection);
        SetFolderTreeView(&tree);
        ASSERT_TRUE(list.Create());
    }
    void TearDown() override { SetFolderTreeView(nullptr); }
    QColor TreeBack() const { return tree.palette().color(QPalette::Base); }
    QColor TreeText() const { return tree.palette().color(QPalette::Text); }
    QColor ListBack() const { return list.ReportView()->palette().color(QPalette::Base); }
    QColor ListText() const { return list.ReportView()->palette().color(QPalette::Text); }

    FakeFrameServices frame;
    tavlex_test::FakeMessageSeam seam;
    CTabClassView tree;
    CTavlexView list;
};

} // namespace

// ToColorRef puts red in the low byte and blue in the high one, so (1, 2, 3) gives 0x030201 and
// pure red gives 0x0000FF; FromColorRef reverses this.
TEST(ViewStyleValues, ColorRefRoundTrip) {
    const struct {
        QColor color;
        int ref;
    } cases[] = {{QColor(1, 2, 3), 0x030201}, {QColor(255, 0, 0), 0x0000FF}, {QColor(0, 0, 255), 0xFF0000},
                 {QColor(207, 207, 207), 0xCFCFCF}, {QColor(0, 0, 0), 0}};
    for (const auto& k : cases) {
        EXPECT_EQ(CViewStyleDlg::ToColorRef(k.color), k.ref);
        EXPECT_EQ(CViewStyleDlg::FromColorRef(k.ref), k.color);
    }
}

TEST_F(ViewStyle, WithoutTheSectionEverythingHasTheSystemLook) {
    CViewStyleDlg::LoadViewStyles(&tree, &list);
    const QPalette sys = QApplication::palette();
    EXPECT_EQ(TreeBack(), sys.color(QPalette::Base));
    EXPECT_EQ(TreeText(), sys.color(QPalette::Text));
    EXPECT_EQ(ListBack(), sys.color(QPalette::Base));
    // With the section missing, the tree has no tracking style and the header font is not bold.
    EXPECT_FALSE(tree.GetTreeStyle() & CKVDBTreeView::TVS_TRACKSELECT);
    EXPECT_FALSE(list.GetHeader()->font().bold());
    EXPECT_TRUE(StyleStore().Entries(kStyleSection).isEmpty());   // reading writes nothing

    CViewStyleDlg dlg;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.Title(), QStringLiteral("View style"));
    for (int id : {CViewStyleDlg::IDC_TW_TRACK, CViewStyleDlg::IDC_TW_AUTOEXP, CViewStyleDlg::IDC_UW_BOLD})
        EXPECT_FALSE(FindCtrlAs<QCheckBox>(&dlg, id)->isChecked()) << id;
    for (int id : {CViewStyleDlg::IDC_TW_BACK, CViewStyleDlg::IDC_UW_BACK})
        EXPECT_EQ(dlg.Picker(id)->GetColor(), sys.color(QPalette::Base));
    EXPECT_EQ(dlg.Picker(CViewStyleDlg::IDC_UW_TEXT)->GetColor(), sys.color(QPalette::Text));
    // Controls for the other tree's tracking and background and for the background bitmap exist
    // but are never shown.
    for (int id : {CViewStyleDlg::IDC_OW_TRACK, CViewStyleDlg::IDC_UW_BACKBMP, CViewStyleDlg::IDC_BMP_PATH,
                   CViewStyleDlg::IDC_BROWSE, CViewStyleDlg::IDC_OW_BACK})
        EXPECT_FALSE(uikit::FindCtrl(&dlg, id)->isVisibleTo(&dlg)) << id;
    dlg.EndDialog(platform::IDCANCEL);
}

TEST_F(ViewStyle, OkStoresAllFourteenValuesAndAppliesThemAtOnce) {
    StyleStore().WriteProfileInt(kStyleSection, QStringLiteral("OWMouseTrack"), 1);   // hidden: carried through
    // The bitmap path has no visible control either, yet OK must write it back unchanged.
    StyleStore().WriteProfileString(kStyleSection, QStringLiteral("TXBBmpPath"), QStringLiteral("/pics/back.bmp"));
    CViewStyleDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.Picker(CViewStyleDlg::IDC_TW_BACK)->SetColor(QColor(10, 20, 30));
    dlg.Picker(CViewStyleDlg::IDC_UW_TEXT)->SetColor(QColor(200, 0, 0));
    FindCtrlAs<QCheckBox>(&dlg, CViewStyleDlg::IDC_TW_TRACK)->setChecked(true);
    FindCtrlAs<QCheckBox>(&dlg, CViewStyleDlg::IDC_UW_BOLD)->setChecked(true);
    FindCtrlAs<QPushButton>(&dlg, platform::IDOK)->click();
    EXPECT_EQ(dlg.result(), platform::IDOK);

    // OK writes all fourteen names, including the hidden ones seeded above and the values left
    // untouched; both lists are sorted so that order does not matter.
    QStringList names = StyleStore().Entries(kStyleSection);
    names.sort(Qt::CaseSensitive);
    QStringList expected = {"TXBBmpPath", "OWAtuoExpCol", "OWMouseTrack", "TWAutoExpCol", "TWMouseTrack",
                            "UWBackBmp",  "UWBoldText",   "UWMouseTrack", "clrTWText",    "clrTWBack",
                            "clrOWText",  "clrOWBack",    "clrUWText",    "clrUWBack"};
    expected.sort(Qt::CaseSensitive);
    EXPECT_EQ(names, expected);
    // (10, 20, 30) is stored as 0x1E140A, and (200, 0, 0) as 0x0000C8.
    EXPECT_EQ(StyleStore().GetProfileInt(kStyleSection, "clrTWBack", -1), 0x1E140A);
    EXPECT_EQ(StyleStore().GetProfileInt(kStyleSection, "clrUWText", -1), 0x0000C8);
    EXPECT_EQ(StyleStore().GetProfileInt(kStyleSection, "TWMouseTrack", -1), 1);
    EXPECT_EQ(StyleStore().GetProfileInt(kStyleSection, "OWMouseTrack", -1), 1);
    EXPECT_EQ(StyleStore().GetProfileString(kStyleSection, "TXBBmpPath"), QStringLiteral("/pics/back.bmp"));
    // The unchecked auto-expand box is stored as 0 rather than left out.
    EXPECT_EQ(StyleStore().GetProfileInt(kStyleSection, "TWAutoExpCol", -1), 0);

    EXPECT_EQ(TreeBack(), QColor(10, 20, 30));
    EXPECT_EQ(ListText(), QColor(200, 0, 0));
    EXPECT_TRUE(tree.GetTreeStyle() & CKVDBTreeView::TVS_TRACKSELECT);
    EXPECT_TRUE(tree.hasMouseTracking());
    EXPECT_TRUE(list.GetHeader()->font().bold());

    // At the next start the same values come back.
    CTabClassView fresh;
    // A null list is passed, so only the tree takes the stored values.
    CViewStyleDlg::LoadViewStyles(&fresh, nullptr);
    EXPECT_EQ(fresh.palette().color(QPalette::Base), QColor(10, 20, 30));
    EXPECT_TRUE(fresh.GetTreeStyle() & CKVDBTreeView::TVS_TRACKSELECT);
    CViewStyleDlg again;
    ASSERT_TRUE(again.Create());
    EXPECT_EQ(again.Picker(CViewStyleDlg::IDC_TW_BACK)->GetColor(), QColor(10, 20, 30));
    EXPECT_TRUE(FindCtrlAs<QCheckBox>(&again, CViewStyleDlg::IDC_UW_BOLD)->isChecked());
    again.EndDialog(platform::IDCANCEL);
}

TEST_F(ViewStyle, CancelWritesAndAppliesNothing) {
    const QColor before = TreeBack();
    CViewStyleDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.Picker(CViewStyleDlg::IDC_TW_BACK)->SetColor(QColor(1, 2, 3));
    FindCtrlAs<QCheckBox>(&dlg, CViewStyleDlg::IDC_UW_BOLD)->setChecked(true);
    FindCtrlAs<QPushButton>(&dlg, platform::IDCANCEL)->click();
    EXPECT_EQ(dlg.result(), platform::IDCANCEL);
    // Cancel leaves the deleted section empty and the views as they were, even though the controls
    // were changed.
    EXPECT_TRUE(StyleStore().Entries(kStyleSection).isEmpty());
    EXPECT_EQ(TreeBack(), before);
    EXPECT_FALSE(list.GetHeader()->font().bold());
}

TEST_F(ViewStyle, Screenshot) {
    CViewStyleDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.show();
    // Processing events lets the shown dialog lay out and paint before it is grabbed and its texts
    // are measured.
    QApplication::processEvents();
    const QString dir = tavlex_test::BuildDir() + "/screens";
    QDir().mkpath(dir);
    EXPECT_TRUE(dlg.grab().save(dir + QStringLiteral("/view_style.png")));
    EXPECT_EQ(tavlex_test::ClippedTexts(&dlg), QStringList());
    dlg.EndDialog(platform::IDCANCEL);
}
