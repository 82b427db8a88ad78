/*
 * Tests dialog data exchange. FieldsDlg registers controls under numeric ids, and its
 * DoDataExchange binds each id to a member: UpdateData(false) copies members into controls, and
 * UpdateData(true) reads them back, validating on the way. A failure shows one message box,
 * captured by FakeMessageSeam, and stops the exchange at the failing control. Further tests cover
 * accept keeping the dialog open on failure, a parentless modal dialog attaching to the window
 * given to SetMainWnd, and the conversion of dialog units to pixels.
 */
#include "support/FakeMessageSeam.h"
#include "uikit/CDataExchange.h"
#include "uikit/CDlgUnits.h"
#include "uikit/CTxDialog.h"
#include "uikit/ControlIds.h"
#include "uikit/CommandDispatcher.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>

using namespace uikit;

namespace {

class FieldsDlg : public CTxDialog {
public:
    // The ids given here must match those in DoDataExchange; each radio group uses consecutive
    // ids, 110 to 112 and 130 to 131.
    FieldsDlg() {
        auto add = [this](QWidget* w, int id) {
            SetCtrlId(w, id);
            return w;
        };
        m_name = static_cast<QLineEdit*>(add(new QLineEdit(this), 100));
        m_count = static_cast<QLineEdit*>(add(new QLineEdit(this), 101));
        m_check = static_cast<QCheckBox*>(add(new QCheckBox(this), 102));
        for (int i = 0; i < 3; ++i) m_radio[i] = static_cast<QRadioButton*>(add(new QRadioButton(this), 110 + i));
        m_combo = static_cast<QComboBox*>(add(new QComboBox(this), 120));
        m_combo->addItems({"Minutes", "Hours", "Days"});
        // A second group, after a control that is not a radio button.
        for (int i = 0; i < 2; ++i) m_second[i] = static_cast<QRadioButton*>(add(new QRadioButton(this), 130 + i));
    }
    QString name = QStringLiteral("abc");
    // Member defaults are what the first load shows: radio 2 selects the third button of the first
    // group, and combo 1 selects the second item.
    int count = 7, check = 1, radio = 2, combo = 1, second = 1;
    QLineEdit* m_name;
    QLineEdit* m_count;
    QCheckBox* m_check;
    QRadioButton* m_radio[3];
    QComboBox* m_combo;
    QRadioButton* m_second[2];
    int exchanges = 0;

protected:
    // The order of calls matters, because the exchange stops at the first failure. Members bound
    // after a failing call keep their values: name comes before count, and count before check.
    // MaxChars follows Text for the same id.
    void DoDataExchange(CDataExchange* pDX) override {
        ++exchanges;
        pDX->Text(100, name);
        pDX->MaxChars(100, name, 8);
        pDX->Text(101, count);
        pDX->Check(102, check);
        // Radio takes the first id of a group and reads the consecutive radio buttons up to the
        // next control that is not one, here the combo at 120.
        pDX->Radio(110, radio);
        pDX->CBIndex(120, combo);
        pDX->Radio(130, second);
    }
};

} // namespace

TEST(DataExchange, LoadsAndSavesEveryKindOfControl) {
    FieldsDlg dlg;
    ASSERT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(dlg.m_name->text(), QStringLiteral("abc"));
    EXPECT_EQ(dlg.m_name->maxLength(), 8);
    EXPECT_EQ(dlg.m_count->text(), QStringLiteral("7"));
    EXPECT_TRUE(dlg.m_check->isChecked());
    EXPECT_TRUE(dlg.m_radio[2]->isChecked());
    EXPECT_FALSE(dlg.m_radio[0]->isChecked());
    EXPECT_EQ(dlg.m_combo->currentIndex(), 1);
    EXPECT_FALSE(dlg.m_second[0]->isChecked());
    EXPECT_TRUE(dlg.m_second[1]->isChecked());

    dlg.m_name->setText(QStringLiteral("xyz"));
    // Spaces around the number are accepted and the sign is kept, so this reads back as -12.
    dlg.m_count->setText(QStringLiteral(" -12 "));
    dlg.m_check->setChecked(false);
    dlg.m_radio[0]->setChecked(true);
    dlg.m_combo->setCurrentIndex(2);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.name, QStringLiteral("xyz"));
    EXPECT_EQ(dlg.count, -12);
    EXPECT_EQ(dlg.check, 0);
    EXPECT_EQ(dlg.radio, 0);   // the group ends before the combo box
    EXPECT_EQ(dlg.combo, 2);
    // The second group was not touched, so its member keeps 1 across the round trip.
    EXPECT_EQ(dlg.second, 1);
}

TEST(DataExchange, InvalidValuesShowTheFrameworkMessagesAndStopTheExchange) {
    struct Case {
        QString name, count, message;
    };
    // A word, an empty field and a decimal all give the integer message. The 12-character name
    // fails the length check first, because name is exchanged before count, whose 3 would be
    // valid.
    const Case cases[] = {
        {"ok", "many", "Please enter an integer."},
        {"ok", "", "Please enter an integer."},
        {"ok", "3.5", "Please enter an integer."},
        {"far too long", "3", "Please enter no more than 8 characters."},
    };
    for (const Case& c : cases) {
        tavlex_test::FakeMessageSeam seam;
        FieldsDlg dlg;
        dlg.m_name->setText(c.name);
        dlg.m_count->setText(c.count);
        // The check box is cleared, so the member still holding 1 afterwards proves the check box
        // was never read.
        dlg.m_check->setChecked(false);
        EXPECT_FALSE(dlg.UpdateData(true)) << c.message.toStdString();
        ASSERT_EQ(seam.boxes.size(), 1u);
        EXPECT_EQ(seam.boxes[0].text, c.message);
        EXPECT_EQ(seam.boxes[0].caption, QStringLiteral("Tavlex"));
        // Only the button bits of the box type are compared, through MB_TYPEMASK.
        EXPECT_EQ(seam.boxes[0].type & platform::MB_TYPEMASK, platform::MB_OK);
        EXPECT_EQ(dlg.check, 1) << "controls after the failing one are not exchanged";
        EXPECT_EQ(dlg.count, 7);
    }
}

TEST(DataExchange, LengthLimitCountsCharactersAndNeverCutsAStoredValue) {
    tavlex_test::FakeMessageSeam seam;
    FieldsDlg dlg;
    // Eight characters, sixteen UTF-16 units: within the limit, shown whole.
    const QString faces = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(8);
    dlg.name = faces;
    ASSERT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(dlg.m_name->text(), faces);
    EXPECT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.name, faces);
    EXPECT_TRUE(seam.boxes.empty());

    // A stored value over the limit is not cut silently: it stays in the
    // field and confirming reports it.
    dlg.name = QStringLiteral("ten chars!");
    ASSERT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(dlg.m_name->text(), QStringLiteral("ten chars!"));
    EXPECT_FALSE(dlg.UpdateData(true));
    EXPECT_EQ(seam.texts(), QStringList{"Please enter no more than 8 characters."});

    // Typing stops at the limit.
    dlg.name = QStringLiteral("abc");
    ASSERT_TRUE(dlg.UpdateData(false));
    // setText is bound by the maximum length the exchange set, so eleven letters stop at eight.
    dlg.m_name->setText(QStringLiteral("abcdefghijk"));
    EXPECT_EQ(dlg.m_name->text(), QStringLiteral("abcdefgh"));
}

TEST(DataExchange, OkWithAFailingExchangeKeepsTheDialogOpen) {
    tavlex_test::FakeMessageSeam seam;
    FieldsDlg dlg;
    // A zero delay runs the lambda inside DoModal's event loop. The first accept fails on "x" and
    // leaves the dialog visible; the second succeeds, so DoModal returns IDOK with count 12, and
    // only one message was shown.
    QTimer::singleShot(0, &dlg, [&] {
        dlg.m_count->setText(QStringLiteral("x"));
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible());
        dlg.m_count->setText(QStringLiteral("12"));
        dlg.accept();
    });
    EXPECT_EQ(dlg.DoModal(), platform::IDOK);
    EXPECT_EQ(dlg.count, 12);
    EXPECT_EQ(seam.texts(), QStringList{"Please enter an integer."});
}

TEST(TxDialog, AModalDialogWithoutParentStaysWithTheMainWindow) {
    QWidget main;
    main.resize(300, 200);
    main.show();
    SetMainWnd(&main);
    FieldsDlg dlg;
    QWindow* owner = nullptr;
    QTimer::singleShot(0, &dlg, [&] {
        // The native window exists only while the dialog shows, so its transient parent is read
        // inside the modal loop before reject ends it with IDCANCEL.
        owner = dlg.windowHandle() ? dlg.windowHandle()->transientParent() : nullptr;
        dlg.reject();
    });
    EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
    // The main window is cleared right after the dialog, so later tests do not inherit it.
    SetMainWnd(nullptr);
    EXPECT_EQ(owner, main.windowHandle());
}

TEST(DataExchange, DialogUnitsToPixels) {
    struct Case {
        int dluX, dluY;
        QSize px;
    };
    // Both axes are fixed at four sizes: for example, 4 by 8 dialog units must give 6 by 13
    // pixels, 186 by 95 must give 279 by 154, and zero maps to zero.
    for (const Case& c : {Case{4, 8, {6, 13}}, Case{50, 14, {75, 23}}, Case{0, 0, {0, 0}}, Case{186, 95, {279, 154}}})
        EXPECT_EQ(CDlgUnits::Size(c.dluX, c.dluY), c.px) << c.dluX << "x" << c.dluY;
}
