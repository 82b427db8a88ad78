/*
 * Tests the password digest and CPasswordDlg in each mode, with FakeMessageSeam catching message
 * boxes instead of showing them. Mode 0 shows only the new and retype entries, mode 2 shows only
 * the old entry under its own caption, and mode 1 shows all three. Accepting checks the old entry
 * against the stored digest and compares the two new entries. On a mismatch the dialog stays open
 * with the failing entries cleared; on success m_strNewPwd holds the digest of the new password.
 */
#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"
#include "uikit/CPasswordDlg.h"
#include "uikit/ControlIds.h"
#include "util/MakeMD5Text.h"

#include <QTest>
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>

using tavlex_test::FakeMessageSeam;
using uikit::CPasswordDlg;
using uikit::FindCtrlAs;

namespace {
// Finds a line edit of the dialog by its control id.
QLineEdit* Edit(CPasswordDlg& dlg, int id) { return FindCtrlAs<QLineEdit>(&dlg, id); }
} // namespace

TEST(PasswordDigest, IsTheLowerCaseMd5TextCutToThirtyCharacters) {
    EXPECT_EQ(MakeMD5Text(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(MakeMD5Text(QStringLiteral("abc")), QStringLiteral("902cb72088c1c8b04cc042d03858fd72"));
    // The same text as the MD5 above, minus its last two characters, since the digest keeps 30 of
    // 32.
    EXPECT_EQ(MakePasswordDigest(QStringLiteral("abc")), QStringLiteral("902cb72088c1c8b04cc042d03858fd"));
    // A 32-character password is digested whole.
    const QString longest(32, QLatin1Char('x'));
    // If the password were cut to 31 characters before hashing, these two digests would be equal.
    EXPECT_NE(MakePasswordDigest(longest), MakePasswordDigest(longest.left(31)));
}

TEST(PasswordDlg, ModesShowTheirRowsAndCaptions) {
    struct Case {
        int mode;
        bool old, fresh;
        const char* caption;
        const char* oldLabel;
    } cases[] = {
        {0, false, true, "Password", "&Old password:"},
        {2, true, false, "Enter password", "&Enter password:"},
        {1, true, true, "Password", "&Old password:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CPasswordDlg dlg;
        dlg.m_nMode = c.mode;
        ASSERT_TRUE(dlg.Create());
        EXPECT_EQ(dlg.Title(), QString::fromLatin1(c.caption));
        // isHidden checks each entry's own flag. The dialog is never shown here, so isVisible
        // would be false for every entry.
        EXPECT_EQ(!Edit(dlg, CPasswordDlg::IDC_OLD_PWD)->isHidden(), c.old);
        EXPECT_EQ(!Edit(dlg, CPasswordDlg::IDC_NEW_PWD)->isHidden(), c.fresh);
        EXPECT_EQ(!Edit(dlg, CPasswordDlg::IDC_RETYPE_PWD)->isHidden(), c.fresh);
        EXPECT_EQ(FindCtrlAs<QLabel>(&dlg, CPasswordDlg::IDC_OLD_LABEL)->text(), QString::fromLatin1(c.oldLabel));
        // The old entry accepts at most 32 characters, which the digest test shows are all hashed.
        EXPECT_EQ(Edit(dlg, CPasswordDlg::IDC_OLD_PWD)->maxLength(), 32);
        EXPECT_EQ(Edit(dlg, CPasswordDlg::IDC_NEW_PWD)->echoMode(), QLineEdit::Password);
        // Only mode 2 is saved as a screenshot under the build directory.
        if (c.mode == 2) {
            const QString dir = tavlex_test::BuildDir() + "/screens";
            QDir().mkpath(dir);
            dlg.show();
            dlg.activateWindow();
            QTest::qWait(700); // the caption draws its title on a timer
            dlg.grab().save(dir + "/password-enter.png");
            dlg.hide();
        }
    }
    CPasswordDlg fresh;
    // A dialog whose mode is never set starts in mode 0.
    EXPECT_EQ(fresh.m_nMode, 0);
}

TEST(PasswordDlg, CheckingAnEntryKeepsTheDialogOpenUntilItMatches) {
    FakeMessageSeam seam;
    CPasswordDlg dlg;
    dlg.m_nMode = 2;
    // The stored password is a digest, so the dialog must digest the typed text before comparing.
    dlg.m_strStoredPwd = MakePasswordDigest(QStringLiteral("right"));
    ASSERT_TRUE(dlg.Create());
    dlg.show();
    Edit(dlg, CPasswordDlg::IDC_OLD_PWD)->setText(QStringLiteral("wrong"));
    // accept is virtual, so the cast still reaches the dialog's own accept, which runs the check
    // and keeps the dialog open on a wrong entry.
    static_cast<QDialog&>(dlg).accept();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].text, QStringLiteral("Password is incorrect, please enter again!"));
    EXPECT_EQ(seam.boxes[0].caption, QStringLiteral("error"));
    // The wrong entry is cleared so it can be retyped.
    EXPECT_TRUE(Edit(dlg, CPasswordDlg::IDC_OLD_PWD)->text().isEmpty());

    Edit(dlg, CPasswordDlg::IDC_OLD_PWD)->setText(QStringLiteral("right"));
    static_cast<QDialog&>(dlg).accept();
    // Result 1 means accepted, and the count of boxes is still one.
    EXPECT_EQ(dlg.result(), 1);
    EXPECT_EQ(seam.boxes.size(), 1u);
}

TEST(PasswordDlg, NewPasswordsMustMatchInEveryModeThatShowsThem) {
    struct Case {
        int mode;
        const char* fresh;
        const char* retype;
        bool accepted;
    } cases[] = {
        {0, "abc", "abc", true}, {0, "", "", true}, {0, "abc", "abd", false},
        {1, "abc", "abd", false}, {1, "abc", "abc", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2/%3").arg(c.mode).arg(c.fresh, c.retype).toStdString());
        FakeMessageSeam seam;
        CPasswordDlg dlg;
        dlg.m_nMode = c.mode;
        // The old entry always matches here, so only the new pair decides each case.
        dlg.m_strStoredPwd = MakePasswordDigest(QStringLiteral("old"));
        ASSERT_TRUE(dlg.Create());
        dlg.show();
        Edit(dlg, CPasswordDlg::IDC_OLD_PWD)->setText(QStringLiteral("old"));
        Edit(dlg, CPasswordDlg::IDC_NEW_PWD)->setText(QString::fromLatin1(c.fresh));
        Edit(dlg, CPasswordDlg::IDC_RETYPE_PWD)->setText(QString::fromLatin1(c.retype));
        static_cast<QDialog&>(dlg).accept();
        EXPECT_EQ(!dlg.isVisible(), c.accepted);
        if (c.accepted) {
            // The new password is kept as its digest, not as typed text.
            EXPECT_EQ(dlg.m_strNewPwd, MakePasswordDigest(QString::fromLatin1(c.fresh)));
            EXPECT_TRUE(seam.boxes.empty());
        } else {
            ASSERT_EQ(seam.boxes.size(), 1u);
            EXPECT_EQ(seam.boxes[0].text, QStringLiteral("Your passwords did not match. Please retype them!"));
            // Both new entries are cleared after a mismatch.
            EXPECT_TRUE(Edit(dlg, CPasswordDlg::IDC_NEW_PWD)->text().isEmpty());
            EXPECT_TRUE(Edit(dlg, CPasswordDlg::IDC_RETYPE_PWD)->text().isEmpty());
        }
    }
}
