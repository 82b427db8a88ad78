/*
 * Tests the file-properties dialog that the folder tree shows, against a file built with a folder,
 * an inner folder, three bookmarks and a few file properties. Each test passes Show an action;
 * SheetDriver runs it on the dialog from a timer while the dialog's modal loop runs, and cancels
 * the dialog if the action left it open. Results are checked by reading the file's row back
 * through Column and the messages the seam collected. A second tree on the same file, and plain
 * connections writing to it, play other windows and programs.
 */
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "support/ClippedTexts.h"
#include "support/BookmarkFileBuilder.h"
#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"
#include "uikit/CFlatListCtrl.h"
#include "uikit/CKVPropShtCtrl.h"
#include "uikit/ControlIds.h"
#include "util/MakeMD5Text.h"
#include "views/CFilePropSheet.h"
#include "views/CPgFilePropGeneral.h"
#include "views/CPgFilePropSecurity.h"
#include "views/CPgFilePropStatics.h"
#include "views/CPgFilePropSummary.h"
#include "views/CTabClassView.h"
#include "views/PasswordAnswerer.h"
#include "views/TreeTestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <functional>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::FakeMessageSeam;
using uikit::FindCtrlAs;

namespace {

// Only the owner's write bit decides.
bool IsReadOnly(const QString& path) { return !(QFile::permissions(path) & QFileDevice::WriteOwner); }

// The owner and user write bits are cleared or set together; whether setPermissions succeeded is
// not checked.
void SetReadOnly(const QString& path, bool readOnly) {
    QFile::Permissions p = QFile::permissions(path);
    p = readOnly ? (p & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser))
                 : (p | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    QFile::setPermissions(path, p);
}

// Runs act on the file-properties dialog once it is shown; the dialog is
// cancelled if act leaves it open, so no test waits on it.
class SheetDriver {
public:
    // Polling every 5 ms from a timer started here lets the action run while ShowFileProperties
    // blocks in the dialog's modal loop, so the driver must exist before that call.
    explicit SheetDriver(std::function<void(CFilePropSheet&)> act) : m_act(std::move(act)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    bool shown() const { return m_shown; }

private:
    void poll() {
        // Any other modal widget, or a sheet not yet visible, is skipped until a later tick.
        auto* sheet = qobject_cast<CFilePropSheet*>(QApplication::activeModalWidget());
        if (!sheet || !sheet->isVisible()) return;
        // m_shown makes the action run only once, on the first tick that sees the sheet, although
        // the timer keeps firing.
        if (!m_shown) {
            m_shown = true;
            m_act(*sheet);
        }
        // A sheet still visible after the action, such as one that refused OK, is cancelled so the
        // modal loop returns.
        if (sheet->isVisible()) sheet->CancelButton()->click();
    }
    std::function<void(CFilePropSheet&)> m_act;
    QTimer m_timer;
    bool m_shown = false;
};

struct FileProps : ::testing::Test {
    void SetUp() override {
        path = tavlex_test::MakeTempSubdir(QStringLiteral("props")) + QStringLiteral("/props.tx");
        {
            BookmarkFileBuilder b(path);
            ASSERT_TRUE(b.ok());
            // Folder and Inner are the two folders counted on the statistics page.
            const long f = b.AddFolder(0, QStringLiteral("Folder"));
            b.AddFolder(f, QStringLiteral("Inner"));
            // The extra pairs set columns of each bookmark's row: "one" updated and valid, "two"
            // not updated, "gone" updated and given a last argument "D"; the statistics test still
            // counts all three, one valid and two updated.
            b.AddBookmark(f, QStringLiteral("one"), QStringLiteral("http://1.example/"),
                          {{QStringLiteral("url_isupdated"), QStringLiteral("Y")},
                           {QStringLiteral("url_isvalid"), QStringLiteral("Y")}});
            b.AddBookmark(f, QStringLiteral("two"), QStringLiteral("http://2.example/"),
                          {{QStringLiteral("url_isupdated"), QStringLiteral("N")}});
            b.AddBookmark(f, QStringLiteral("gone"), QStringLiteral("http://3.example/"),
                          {{QStringLiteral("url_isupdated"), QStringLiteral("Y")}}, QStringLiteral("D"));
            b.SetFileProperty(QStringLiteral("file_title"), QStringLiteral("My links"));
            b.SetFileProperty(QStringLiteral("file_keywords"), QStringLiteral("news,daily"));
            // Starting the counter at 7 lets each OK show as one step, to 8.
            b.SetFileProperty(QStringLiteral("modify_times"), QStringLiteral("7"));
            b.SetFileProperty(QStringLiteral("last_modifier"), QStringLiteral("ann"));
        }
        ASSERT_TRUE(tavlex_test::OpenInTree(tree, path));
        tree.SelectItem(tree.GetFileNode(0));
    }
    QString Column(const QString& column) { return tavlex_test::FileColumn(path, column); }
    // A snapshot of seventeen columns of the file's row for comparing before and after a dialog;
    // modify_times is left out because every OK changes it.
    QMap<QString, QString> Row() {
        QMap<QString, QString> row;
        for (const char* c : {"file_title", "file_subject", "file_class", "file_keywords", "file_notes", "user_name",
                              "user_address", "user_company", "user_info", "open_pwd", "modify_pwd",
                              "last_modifier", "is_compress", "is_ecrypt", "is_valid", "is_need_openpwd",
                              "is_need_modpwd"})
            row[QString::fromLatin1(c)] = Column(QString::fromLatin1(c));
        return row;
    }
    // The driver is built before ShowFileProperties so its timer fires inside the dialog's loop; a
    // dialog that never appeared fails the test here, and the call's own result is returned.
    bool Show(std::function<void(CFilePropSheet&)> act) {
        SheetDriver driver(std::move(act));
        const bool ok = tree.ShowFileProperties();
        EXPECT_TRUE(driver.shown());
        return ok;
    }

    FakeMessageSeam seam;
    QString path;
    CTabClassView tree;
};

} // namespace

// Sizes are whole kilobytes rounded down beside the exact byte count: 217088 / 1024 is 212, 1023
// bytes gives 0 KB, and 5,000,000,000 bytes, beyond 32 bits, gives 4,882,812 KB from 4,882,812.5.
TEST(FileStatus, SizeTextCountsAllSixtyFourBits) {
    const struct {
        quint64 bytes;
        const char* text;
    } cases[] = {{217088, "212 KB  (217,088 Bytes)"},
                 {0, "0 KB  (0 Bytes)"},
                 {1023, "0 KB  (1,023 Bytes)"},
                 {5000000000ull, "4,882,812 KB  (5,000,000,000 Bytes)"}};
    for (const auto& k : cases) EXPECT_EQ(FileStatusRecord::FormatSize(k.bytes), QString::fromLatin1(k.text));
}

// OK with nothing changed leaves every compared column as it was, yet still raises modify_times
// from 7 to 8, keeps the file writable and shows no message.
TEST_F(FileProps, OkWithoutChangesKeepsTheRowAndCountsOneChange) {
    const QMap<QString, QString> before = Row();
    const bool ok = Show([&](CFilePropSheet& s) {
        EXPECT_EQ(s.Title(), QStringLiteral("File property"));
        ASSERT_EQ(s.Sheet()->GetPageCount(), 5);
        EXPECT_EQ(FindCtrlAs<QLineEdit>(s.GeneralPage(), CPgFilePropGeneral::IDC_PATH)->text(),
                  QFileInfo(path).absoluteFilePath());
        EXPECT_EQ(uikit::FindCtrl(s.GeneralPage(), CPgFilePropGeneral::IDC_NAME)->property("text").toString(),
                  QStringLiteral("props.tx"));
        EXPECT_EQ(uikit::FindCtrl(s.GeneralPage(), CPgFilePropGeneral::IDC_SIZE)->property("text").toString(),
                  FileStatusRecord::FormatSize(quint64(QFileInfo(path).size())));
        EXPECT_FALSE(FindCtrlAs<QCheckBox>(s.GeneralPage(), CPgFilePropGeneral::IDC_READONLY)->isChecked());
        EXPECT_EQ(s.SummaryPage()->GetKeywords(), QStringLiteral("news,daily"));
        EXPECT_EQ(uikit::FindCtrl(s.StaticsPage(), CPgFilePropStatics::IDC_MODIFY_TIMES)->property("text").toString(),
                  QStringLiteral("7"));
        // The counts list sits on page index 2, the statistics page.
        s.Sheet()->SetActivePage(2);
        CFlatListCtrl* counts = s.StaticsPage()->CountList();
        ASSERT_EQ(counts->topLevelItemCount(), 5);
        // From the built file: two folders (Folder, Inner), three bookmarks, one valid ("one") and
        // two updated ("one" and "gone").
        const QStringList expected = {"Folder count:2", "URL count:3", "Valid URL:1", "Updated URL:2",
                                      "Duplicated URL:0"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(counts->topLevelItem(i)->text(0) + ":" + counts->topLevelItem(i)->text(1), expected[i]);
        s.OkButton()->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(Row(), before);
    EXPECT_EQ(Column(QStringLiteral("modify_times")), QStringLiteral("8"));
    EXPECT_FALSE(IsReadOnly(path));
    EXPECT_TRUE(seam.boxes.empty());
}

// The switch shows the file's read-only state, while the file itself is made writable for as long
// as the dialog is open.
TEST_F(FileProps, ReadOnlyIsKeptOnCancelAndSetByTheSwitchOnOk) {
    SetReadOnly(path, true);
    EXPECT_FALSE(Show([&](CFilePropSheet& s) {
        EXPECT_TRUE(FindCtrlAs<QCheckBox>(s.GeneralPage(), CPgFilePropGeneral::IDC_READONLY)->isChecked());
        EXPECT_FALSE(IsReadOnly(path));   // cleared while the dialog is open
        FindCtrlAs<QLineEdit>(s.SummaryPage(), CPgFilePropSummary::IDC_TITLE)->setText(QStringLiteral("x"));
        s.CancelButton()->click();
    }));
    // Cancel restores read-only and writes nothing: the title and the counter stay as built.
    EXPECT_TRUE(IsReadOnly(path));
    EXPECT_EQ(Column(QStringLiteral("file_title")), QStringLiteral("My links"));
    EXPECT_EQ(Column(QStringLiteral("modify_times")), QStringLiteral("7"));

    // A read-only file confirmed as it is: written, counted, read-only again.
    EXPECT_TRUE(Show([&](CFilePropSheet& s) {
        FindCtrlAs<QLineEdit>(s.SummaryPage(), CPgFilePropSummary::IDC_TITLE)->setText(QStringLiteral("Renamed"));
        s.OkButton()->click();
    }));
    EXPECT_TRUE(IsReadOnly(path));
    EXPECT_EQ(Column(QStringLiteral("file_title")), QStringLiteral("Renamed"));
    // The counter goes from 7 to 8 for this OK; the Cancel above added nothing.
    EXPECT_EQ(Column(QStringLiteral("modify_times")), QStringLiteral("8"));

    // Unchecked and confirmed: writable from then on.
    EXPECT_TRUE(Show([&](CFilePropSheet& s) {
        FindCtrlAs<QCheckBox>(s.GeneralPage(), CPgFilePropGeneral::IDC_READONLY)->setChecked(false);
        s.OkButton()->click();
    }));
    EXPECT_FALSE(IsReadOnly(path));
    EXPECT_FALSE(tree.IsCurFileReadOnly());

    EXPECT_TRUE(Show([&](CFilePropSheet& s) {
        FindCtrlAs<QCheckBox>(s.GeneralPage(), CPgFilePropGeneral::IDC_READONLY)->setChecked(true);
        s.OkButton()->click();
    }));
    EXPECT_TRUE(IsReadOnly(path));
    EXPECT_TRUE(tree.IsCurFileReadOnly());
    // Three OKs so far, each adding one: 7 + 3 = 10.
    EXPECT_EQ(Column(QStringLiteral("modify_times")), QStringLiteral("10"));
}

TEST_F(FileProps, PasswordsAreStoredAsDigestsAndAnEmptyEditKeepsTheOldOne) {
    EXPECT_TRUE(Show([&](CFilePropSheet& s) {
        // Checking the modification switch enables only its own password edit; the open-password
        // edit stays disabled.
        FindCtrlAs<QCheckBox>(s.SecurityPage(), CPgFilePropSecurity::IDC_NEED_MODIFY)->click();
        auto* edit = FindCtrlAs<QLineEdit>(s.SecurityPage(), CPgFilePropSecurity::IDC_MODIFY_PWD);
        EXPECT_TRUE(edit->isEnabled());
        EXPECT_FALSE(FindCtrlAs<QLineEdit>(s.SecurityPage(), CPgFilePropSecurity::IDC_OPEN_PWD)->isEnabled());
        edit->setText(QStringLiteral("s3cret"));
        s.OkButton()->click();
    }));
    EXPECT_EQ(Column(QStringLiteral("is_need_modpwd")), QStringLiteral("Y"));
    // The password is stored as MakePasswordDigest of the text, 30 characters long, not as typed;
    // open_pwd stays empty.
    EXPECT_EQ(Column(QStringLiteral("modify_pwd")), MakePasswordDigest(QStringLiteral("s3cret")));
    EXPECT_EQ(Column(QStringLiteral("modify_pwd")).size(), 30);
    EXPECT_EQ(Column(QStringLiteral("open_pwd")), QString());

    // The gate of this opening was passed before the password existed; the
    // next change leaves the password alone.
    EXPECT_TRUE(Show([&](CFilePropSheet& s) {
        EXPECT_TRUE(FindCtrlAs<QCheckBox>(s.SecurityPage(), CPgFilePropSecurity::IDC_NEED_MODIFY)->isChecked());
        // The edit opens empty although a password is stored, and OK with it empty keeps the
        // stored digest.
        EXPECT_TRUE(FindCtrlAs<QLineEdit>(s.SecurityPage(), CPgFilePropSecurity::IDC_MODIFY_PWD)->text().isEmpty());
        s.OkButton()->click();
    }));
    EXPECT_EQ(Column(QStringLiteral("modify_pwd")), MakePasswordDigest(QStringLiteral("s3cret")));
}

TEST_F(FileProps, ASwitchTurnedOnWithoutAnyPasswordIsRefused) {
    EXPECT_TRUE(Show([&](CFilePropSheet& s) {
        FindCtrlAs<QCheckBox>(s.SecurityPage(), CPgFilePropSecurity::IDC_NEED_OPEN)->click();
        // OK is refused while the switch is on and no open password exists: the sheet stays open,
        // one message is shown, and index 4, the security page, is made active.
        s.OkButton()->click();
        EXPECT_TRUE(s.isVisible());
        EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("Please enter the open password.")});
        EXPECT_EQ(s.Sheet()->GetActiveIndex(), 4);
        // With a password typed, the second OK closes the sheet and stores its digest.
        FindCtrlAs<QLineEdit>(s.SecurityPage(), CPgFilePropSecurity::IDC_OPEN_PWD)->setText(QStringLiteral("pw"));
        s.OkButton()->click();
    }));
    EXPECT_EQ(Column(QStringLiteral("is_need_openpwd")), QStringLiteral("Y"));
    EXPECT_EQ(Column(QStringLiteral("open_pwd")), MakePasswordDigest(QStringLiteral("pw")));
}

TEST_F(FileProps, KeywordsRefuseADuplicateInAnyCase) {
    EXPECT_TRUE(Show([&](CFilePropSheet& s) {
        CPgFilePropSummary* page = s.SummaryPage();
        s.Sheet()->SetActivePage(1);
        auto* entry = FindCtrlAs<QLineEdit>(page, CPgFilePropSummary::IDC_KEYWORD);
        auto* add = FindCtrlAs<QPushButton>(page, CPgFilePropSummary::IDC_ADD);
        auto* remove = FindCtrlAs<QPushButton>(page, CPgFilePropSummary::IDC_REMOVE);
        // Add waits for text in the entry and Remove for a selected keyword.
        EXPECT_FALSE(add->isEnabled());
        EXPECT_FALSE(remove->isEnabled());
        const struct {
            const char* keyword;
            bool refused;
        } cases[] = {{"NEWS", true}, {"new", false}, {"Daily", true}, {"newspaper", false}};
        for (const auto& k : cases) {
            seam.boxes.clear();
            entry->setText(QString::fromLatin1(k.keyword));
            EXPECT_TRUE(add->isEnabled());
            add->click();
            EXPECT_EQ(seam.boxes.size(), k.refused ? 1u : 0u) << k.keyword;
            if (k.refused) {
                EXPECT_EQ(seam.texts().value(0), QStringLiteral("Keyword can not be duplicate\uFF0CInput again!"));
            }
            EXPECT_EQ(entry->text(), QString::fromLatin1(k.keyword));   // the entry keeps its text
        }
        auto* list = FindCtrlAs<QListWidget>(page, CPgFilePropSummary::IDC_KEYWORDS);
        // Item 0 is "news", so removing it leaves daily, new and newspaper, written joined by
        // commas in list order.
        list->item(0)->setSelected(true);
        EXPECT_TRUE(remove->isEnabled());
        remove->click();
        EXPECT_FALSE(remove->isEnabled());
        s.OkButton()->click();
    }));
    EXPECT_EQ(Column(QStringLiteral("file_keywords")), QStringLiteral("daily,new,newspaper"));
}

TEST_F(FileProps, ThePagesReadWholeAndTheWindowHasItsTitle) {
    Show([&](CFilePropSheet& s) {
        EXPECT_EQ(s.windowTitle(), QStringLiteral("File property"));
        // Screenshots go to a screens folder under the build directory; each grab follows
        // processEvents so the page is painted first.
        const QString dir = tavlex_test::BuildDir() + "/screens";
        QDir().mkpath(dir);
        QApplication::processEvents();
        EXPECT_TRUE(s.grab().save(dir + QStringLiteral("/file_properties.png")));
        s.Sheet()->SetActivePage(1);
        QApplication::processEvents();
        EXPECT_TRUE(s.grab().save(dir + QStringLiteral("/file_properties_summary.png")));
        // Every label and heading of the counts fits its column: nothing reads "Fo...".
        s.Sheet()->SetActivePage(2);
        QApplication::processEvents();
        CFlatListCtrl* counts = s.StaticsPage()->CountList();
        ASSERT_TRUE(counts->isVisible());
        const QAbstractItemView* view = counts;
        for (int column = 0; column < 2; ++column) {
            // Each of the two columns, and its header section, is at least as wide as its size
            // hint, while both together fit the viewport with 2 pixels to spare.
            EXPECT_GE(counts->columnWidth(column), view->sizeHintForColumn(column)) << column;
            EXPECT_GE(counts->header()->sectionSize(column), counts->header()->sectionSizeHint(column)) << column;
        }
        EXPECT_LE(counts->columnWidth(0) + counts->columnWidth(1), counts->viewport()->width() + 2);
        // Grid lines, also below the five rows: along the first column's edge
        // and under each row height.
        EXPECT_EQ(counts->GetExtendedStyle(), 0x121u);
        const QImage shown = counts->viewport()->grab().toImage();
        const int rowH = counts->visualItemRect(counts->topLevelItem(0)).height();
        // With rows of 20 pixels, the first check is at y 130, in the empty area past the five
        // rows on the first column's right edge, and the second at y 119, the last line of the
        // sixth row slot, which holds no row.
        const int belowRows = 6 * rowH + rowH / 2;
        ASSERT_LT(belowRows, shown.height());
        EXPECT_EQ(shown.pixelColor(counts->columnWidth(0) - 1, belowRows), QColor(208, 208, 208));
        EXPECT_EQ(shown.pixelColor(counts->columnWidth(0) / 2, 6 * rowH - 1), QColor(208, 208, 208));
        EXPECT_TRUE(s.grab().save(dir + QStringLiteral("/file_properties_statics.png")));
        for (int page = 0; page < 5; ++page) {
            s.Sheet()->SetActivePage(page);
            QApplication::processEvents();
            // ClippedTexts lists texts that do not fit their control; every one of the five pages
            // must list none.
            EXPECT_EQ(tavlex_test::ClippedTexts(&s).join("; ").toStdString(), "") << page;
        }
        s.CancelButton()->click();
    });
}

// File Properties OK beside another program that changed the file's row after
// the sheet opened: only the title the user typed is written; the other
// program's monitor setting and subject stay, and NULL columns stay NULL.
TEST_F(FileProps, OkWritesOnlyWhatTheUserChangedBesideAnotherWriter) {
    {
        // Before the sheet opens, four columns are set to NULL so the test can check that OK
        // leaves them NULL rather than writing empty text.
        CQDDBConnect setup;
        ASSERT_TRUE(setup.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
        ASSERT_TRUE(setup.Execute(QStringLiteral("update tx_file set user_info = NULL, file_notes = NULL, "
                                                 "open_pwd = NULL, is_need_openpwd = NULL")));
    }
    const bool ok = Show([&](CFilePropSheet& s) {
        // This connection writes while the sheet is open and is closed before OK, so the sheet's
        // write meets a row changed after the sheet read it.
        CQDDBConnect other;
        ASSERT_TRUE(other.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
        ASSERT_TRUE(other.Execute(QStringLiteral("update tx_file set monitor_type_id = 5, enable_monitor_cb = 'Y', "
                                                 "file_subject = 'theirs'")));
        other.Close();
        FindCtrlAs<QLineEdit>(s.SummaryPage(), CPgFilePropSummary::IDC_TITLE)->setText(QStringLiteral("Renamed"));
        s.OkButton()->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(seam.boxes.empty());
    EXPECT_EQ(Column(QStringLiteral("file_title")), QStringLiteral("Renamed"));
    EXPECT_EQ(Column(QStringLiteral("file_subject")), QStringLiteral("theirs"));
    EXPECT_EQ(Column(QStringLiteral("monitor_type_id")), QStringLiteral("5"));
    EXPECT_EQ(Column(QStringLiteral("enable_monitor_cb")), QStringLiteral("Y"));
    EXPECT_EQ(Column(QStringLiteral("file_keywords")), QStringLiteral("news,daily"));
    for (const char* c : {"user_info", "file_notes", "open_pwd", "is_need_openpwd"})
        EXPECT_EQ(Column(QStringLiteral("typeof(%1)").arg(QLatin1String(c))), QStringLiteral("null")) << c;
    // The counter still moves as usual, 7 to 8.
    EXPECT_EQ(Column(QStringLiteral("modify_times")), QStringLiteral("8"));
}

// Two windows on one file: the modification password one of them sets,
// changes or removes is the one the other asks for at its next change, and
// the window that wrote it does not ask its own user for it.
TEST_F(FileProps, APasswordSetChangedOrRemovedInAnotherWindowIsTheOneAsked) {
    // A second tree on the same file plays the other window.
    CTabClassView other;
    ASSERT_TRUE(tavlex_test::OpenInTree(other, path));
    // The first child of each file node is the built folder named Folder, which the renames below
    // retitle.
    HTREEITEM mine = tree.GetFileNode(0)->child(0);
    HTREEITEM theirs = other.GetFileNode(0)->child(0);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    // The switch is clicked only when its state differs, and a password is typed only when one is
    // needed.
    const auto setPassword = [&](const QString& password, bool needed) {
        return Show([&](CFilePropSheet& s) {
            auto* need = FindCtrlAs<QCheckBox>(s.SecurityPage(), CPgFilePropSecurity::IDC_NEED_MODIFY);
            if (need->isChecked() != needed) need->click();
            if (needed) FindCtrlAs<QLineEdit>(s.SecurityPage(), CPgFilePropSecurity::IDC_MODIFY_PWD)->setText(password);
            s.OkButton()->click();
        });
    };
    // Each rename answers the password dialogs it shows, in turn; returns how many it showed.
    const auto rename = [](CTabClassView& t, HTREEITEM item, const QString& name, std::deque<QString> answers,
                           bool* landed) {
        // Answers are used in turn, one per password dialog; shown() counts the dialogs.
        tavlex_test::PasswordAnswerer answerer(std::move(answers));
        *landed = t.OnEndLabelEdit(item, name);
        return answerer.shown();
    };
    bool landed = false;

    // Set here: this window is not asked; the other asks for it.
    ASSERT_TRUE(setPassword(QStringLiteral("old"), true));
    // Set in this window, so its own rename asks nothing; the other window asks once and then not
    // again.
    EXPECT_EQ(rename(tree, mine, QStringLiteral("Mine 1"), {}, &landed), 0);
    EXPECT_TRUE(landed);
    EXPECT_EQ(rename(other, theirs, QStringLiteral("Theirs 1"), {QStringLiteral("old")}, &landed), 1);
    EXPECT_TRUE(landed);
    EXPECT_EQ(rename(other, theirs, QStringLiteral("Theirs 2"), {}, &landed), 0) << "given once is enough";
    EXPECT_TRUE(landed);

    // Changed here: the other refuses the revoked password and takes the new one.
    ASSERT_TRUE(setPassword(QStringLiteral("new"), true));
    EXPECT_EQ(Column(QStringLiteral("modify_pwd")), MakePasswordDigest(QStringLiteral("new")));
    EXPECT_EQ(rename(tree, mine, QStringLiteral("Mine 2"), {}, &landed), 0);
    EXPECT_TRUE(landed);
    seam.boxes.clear();
    // The other window offers the revoked "old", is told once that it is incorrect, is asked again
    // and answers empty, so after two dialogs the rename does not land.
    EXPECT_EQ(rename(other, theirs, QStringLiteral("Theirs 3"), {QStringLiteral("old"), QString()}, &landed), 2);
    EXPECT_FALSE(landed);
    EXPECT_EQ(seam.texts().filter(QStringLiteral("Password is incorrect")).size(), 1) << seam.texts().join("|").toStdString();
    EXPECT_EQ(rename(other, theirs, QStringLiteral("Theirs 4"), {QStringLiteral("new")}, &landed), 1);
    EXPECT_TRUE(landed);

    // Removed here: neither asks.
    ASSERT_TRUE(setPassword(QString(), false));
    EXPECT_EQ(Column(QStringLiteral("is_need_modpwd")), QStringLiteral("N"));
    EXPECT_EQ(rename(other, theirs, QStringLiteral("Theirs 5"), {}, &landed), 0);
    EXPECT_TRUE(landed);

    // Set again by another program while this window's sheet is open: the
    // write reads it inside itself and asks for it before writing.
    seam.boxes.clear();
    int asked = 0;
    {
        // The one answer is for the dialog that OK shows after another connection stored the
        // digest of "theirs" while the sheet was open.
        tavlex_test::PasswordAnswerer answerer({QStringLiteral("theirs")});
        EXPECT_TRUE(Show([&](CFilePropSheet& s) {
            CQDDBConnect elsewhere;
            ASSERT_TRUE(elsewhere.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
            ASSERT_TRUE(elsewhere.Execute(QStringLiteral("update tx_file set is_need_modpwd = 'Y', modify_pwd = '%1'")
                                              .arg(MakePasswordDigest(QStringLiteral("theirs")))));
            FindCtrlAs<QLineEdit>(s.SummaryPage(), CPgFilePropSummary::IDC_TITLE)->setText(QStringLiteral("Retitled"));
            s.OkButton()->click();
        }));
        asked = answerer.shown();
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Column(QStringLiteral("file_title")), QStringLiteral("Retitled"));
    EXPECT_TRUE(seam.boxes.empty()) << seam.texts().join("|").toStdString();
}
