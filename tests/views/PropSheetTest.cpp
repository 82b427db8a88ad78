// The bookmark and folder property dialogs: validation, keywords, level,
// enable rules, defaults and their look.
#include "platform/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "support/ClippedTexts.h"
#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"
#include "uikit/CKVPropShtCtrl.h"
#include "uikit/CNotifyListBox.h"
#include "uikit/ControlIds.h"
#include "views/CPgTypePropEdit.h"
#include "views/CPgUrlPropAction.h"
#include "views/CPgUrlPropAddon.h"
#include "views/CPgUrlPropAdvance.h"
#include "views/CPgUrlPropEdit.h"
#include "views/CTypePropSheet.h"
#include "views/CUrlPropSheet.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <functional>

using tavlex_test::FakeMessageSeam;
using uikit::FindCtrlAs;

namespace {

QLineEdit* LineEdit(QWidget* page, int id) { return FindCtrlAs<QLineEdit>(page, id); }
QCheckBox* Box(QWidget* page, int id) { return FindCtrlAs<QCheckBox>(page, id); }
// Item texts in list order, used to check sorting and removals.
QStringList Items(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}
// Shows and activates the dialog, waits, and saves a screenshot under BuildDir()/screens; the
// dialog is left shown.
void Grab(QWidget* dlg, const QString& name) {
    const QString dir = tavlex_test::BuildDir() + "/screens";
    QDir().mkpath(dir);
    dlg->show();
    dlg->activateWindow();
    QTest::qWait(700);   // the caption draws its title on a timer
    dlg->grab().save(dir + "/" + name);
}

} // namespace

TEST(UrlPropSheet, ValidationShowsTheFirstFailingCheckOnly) {
    // Each case switches off the check that failed in the case before. That lets the next check in
    // order be reached: name, address, wave file, mail address, download path.
    struct Case {
        const char* name;
        const char* address;
        bool wave, mail, download;
        const char* message;   // nullptr: accepted
    } cases[] = {
        {"", "", true, true, true, "Please enter URL name!"},
        {"n", "", true, true, true, "Please enter URL!"},
        {"n", "http://a/", true, true, true, "Please select a wave file!"},
        {"n", "http://a/", false, true, true, "Please enter email address!"},
        {"n", "http://a/", false, false, true, "Please select download path!"},
        {"n", "http://a/", false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh seam and sheet, so no messages carry over.
        FakeMessageSeam seam;
        CUrlPropSheet sheet;
        ASSERT_TRUE(sheet.Create());
        LineEdit(sheet.EditPage(), CPgUrlPropEdit::IDC_NAME)->setText(c.name);
        LineEdit(sheet.EditPage(), CPgUrlPropEdit::IDC_ADDRESS)->setText(c.address);
        Box(sheet.ActionPage(), CPgUrlPropAction::IDC_PLAY_WAVE)->setChecked(c.wave);
        Box(sheet.ActionPage(), CPgUrlPropAction::IDC_SEND_MAIL)->setChecked(c.mail);
        Box(sheet.ActionPage(), CPgUrlPropAction::IDC_DOWNLOAD)->setChecked(c.download);
        // Only the last case validates, and every other case produces exactly one message.
        EXPECT_EQ(sheet.Validate(), c.message == nullptr) << c.name << c.address;
        EXPECT_EQ(seam.texts(), c.message ? QStringList{c.message} : QStringList{});
    }
}

TEST(UrlPropSheet, OkReturnsTheShownValuesAndPassesTheRestThrough) {
    FakeMessageSeam seam;
    CUrlPropSheet sheet;
    // Marked as existing so the sheet shows m_record. The save-as-default test shows a new sheet
    // taking saved defaults instead.
    sheet.m_nExisting = 1;
    UrlPropRecord& r = sheet.m_record;
    r.strName = "Name";
    r.strAddress = "http://a/";
    r.lTypeId = 42;
    r.strFolderPath = "File\\F\\";
    r.lLevel = 7;
    r.strKeywords = "b,a";
    r.strAuthPwd = "secret";
    r.cNeedAuth = 'Y';
    r.cMailVisited = 'Y';
    r.cDownloadVisited = 'x';   // anything but 'Y' comes back as 'N'
    r.strDocType = "text/html";
    r.lDocLen = 99;
    r.strDoLogs = "log";
    r.strImpOthers = "others";
    r.cIsValid = 'N';
    ASSERT_TRUE(sheet.Create());
    // lLevel 7 is shown as five copies of one character, the top of the 0 to 5 range.
    EXPECT_EQ(FindCtrlAs<QLabel>(sheet.EditPage(), CPgUrlPropEdit::IDC_LEVEL)->text(), QString(5, QChar(0x2605)));
    EXPECT_EQ(Items(sheet.EditPage()->KeywordList()), (QStringList{"a", "b"}));
    EXPECT_EQ(LineEdit(sheet.EditPage(), CPgUrlPropEdit::IDC_FOLDER)->text(), "File\\F\\");
    QLineEdit* pwd = LineEdit(sheet.AdvancePage(), CPgUrlPropAdvance::IDC_PASSWORD);
    EXPECT_EQ(pwd->echoMode(), QLineEdit::Password);
    // With cNeedAuth 'Y', the password entry is enabled and masked.
    EXPECT_TRUE(pwd->isEnabled());
    // Clicking OK validates and closes with IDOK. Fields not shown on the pages, such as lTypeId
    // and the document fields, come back unchanged.
    sheet.OkButton()->click();
    EXPECT_EQ(sheet.result(), platform::IDOK);
    // 7 is clamped to 5.
    EXPECT_EQ(r.lLevel, 5);
    EXPECT_EQ(r.strKeywords, "a,b");
    EXPECT_EQ(r.lTypeId, 42);
    EXPECT_EQ(r.strAuthPwd, "secret");
    EXPECT_EQ(r.cMailVisited, 'Y');
    EXPECT_EQ(r.cDownloadVisited, 'N');
    EXPECT_EQ(r.strDocType, "text/html");
    EXPECT_EQ(r.lDocLen, 99);
    EXPECT_EQ(r.strDoLogs, "log");
    EXPECT_EQ(r.strImpOthers, "others");
    EXPECT_EQ(r.cIsValid, 'N');
}

TEST(UrlPropSheet, LevelStepsStayInsideZeroToFiveAndKeepWhatWasTyped) {
    CUrlPropSheet sheet;
    sheet.m_nExisting = 1;
    // A negative level is clamped to 0, which shows as an empty label.
    sheet.m_record.lLevel = -4;
    ASSERT_TRUE(sheet.Create());
    CPgUrlPropEdit* page = sheet.EditPage();
    EXPECT_EQ(page->GetLevel(), 0);
    EXPECT_EQ(FindCtrlAs<QLabel>(page, CPgUrlPropEdit::IDC_LEVEL)->text(), "");
    LineEdit(page, CPgUrlPropEdit::IDC_NAME)->setText("typed");
    // The spin only updates the label; the typed name survives, so the page is not reloaded from
    // the record.
    page->LevelSpin()->setValue(3);
    EXPECT_EQ(page->GetLevel(), 3);
    EXPECT_EQ(FindCtrlAs<QLabel>(page, CPgUrlPropEdit::IDC_LEVEL)->text(), QString(3, QChar(0x2605)));
    EXPECT_EQ(LineEdit(page, CPgUrlPropEdit::IDC_NAME)->text(), "typed");
    // SetLevel clamps values above 5 as well.
    page->SetLevel(12);
    EXPECT_EQ(page->GetLevel(), 5);
}

TEST(PropSheets, KeywordRulesOfBothPages) {
    // One entry per page: its controls' ids, its duplicate message, and how to call its add
    // handler.
    struct Page {
        QWidget* page;
        QListWidget* list;
        int entry, add, remove;
        const char* duplicate;
        std::function<void()> addKeyword;
    };
    CUrlPropSheet urlSheet;
    CTypePropSheet typeSheet;
    ASSERT_TRUE(urlSheet.Create());
    ASSERT_TRUE(typeSheet.Create());
    CPgUrlPropEdit* u = urlSheet.EditPage();
    CPgTypePropEdit* t = typeSheet.EditPage();
    Page pages[] = {
        {u, u->KeywordList(), CPgUrlPropEdit::IDC_KEYWORD, CPgUrlPropEdit::IDC_ADD, CPgUrlPropEdit::IDC_REMOVE,
         "Keyword can not be duplicate, input again!", [u] { u->OnAddKeyword(); }},
        {t, t->KeywordList(), CPgTypePropEdit::IDC_KEYWORD, CPgTypePropEdit::IDC_ADD, CPgTypePropEdit::IDC_REMOVE,
         "keyword can not be duplicate\uFF0CInput again!", [t] { t->OnAddKeyword(); }},
    };
    for (Page& p : pages) {
        FakeMessageSeam seam;
        QLineEdit* entry = LineEdit(p.page, p.entry);
        auto* add = FindCtrlAs<QPushButton>(p.page, p.add);
        auto* remove = FindCtrlAs<QPushButton>(p.page, p.remove);
        // Both buttons start disabled: the entry is empty and nothing is selected.
        EXPECT_FALSE(add->isEnabled());
        EXPECT_FALSE(remove->isEnabled());
        for (const char* k : {"news", "Bravo", "alpha"}) {
            entry->setText(k);
            EXPECT_TRUE(add->isEnabled());
            p.addKeyword();
        }
        // Sorted without regard to case, so Bravo falls between alpha and news.
        EXPECT_EQ(Items(p.list), (QStringList{"alpha", "Bravo", "news"}));
        entry->setText("NEWS");   // only the case differs: refused
        p.addKeyword();
        EXPECT_EQ(seam.texts(), QStringList{QString::fromUtf8(p.duplicate)});
        entry->setText("new");    // the beginning of a listed one: added
        p.addKeyword();
        EXPECT_EQ(Items(p.list), (QStringList{"alpha", "Bravo", "new", "news"}));
        entry->clear();
        EXPECT_FALSE(add->isEnabled());
        // Selects alpha and new, two rows that are not next to each other.
        p.list->item(0)->setSelected(true);
        p.list->item(2)->setSelected(true);
        EXPECT_TRUE(remove->isEnabled());
        remove->click();
        EXPECT_EQ(Items(p.list), (QStringList{"Bravo", "news"}));
        // Removal leaves nothing selected, so Remove is disabled again.
        EXPECT_FALSE(remove->isEnabled());
    }
}

TEST(UrlPropSheet, MailTestFollowsTheSwitchAndTheAddress) {
    CUrlPropSheet sheet;
    sheet.m_nExisting = 1;
    sheet.m_record.cSendMail = 'Y';
    sheet.m_record.strMailTo = "me@example.org";
    ASSERT_TRUE(sheet.Create());
    QWidget* page = sheet.ActionPage();
    auto* test = FindCtrlAs<QPushButton>(page, CPgUrlPropAction::IDC_TEST_MAIL);
    // The Test button needs both the switch on and a non-empty address, as the following steps
    // show by breaking each in turn.
    EXPECT_TRUE(test->isEnabled());
    Box(page, CPgUrlPropAction::IDC_SEND_MAIL)->click();   // off
    EXPECT_FALSE(test->isEnabled());
    EXPECT_FALSE(LineEdit(page, CPgUrlPropAction::IDC_MAILTO)->isEnabled());
    Box(page, CPgUrlPropAction::IDC_SEND_MAIL)->click();   // on again
    EXPECT_TRUE(test->isEnabled());
    LineEdit(page, CPgUrlPropAction::IDC_MAILTO)->clear();
    EXPECT_FALSE(test->isEnabled());

    QStringList mailed;
    // The tester is reset right after the click, so the lambda holding a reference to mailed is
    // not called later.
    CPgUrlPropAction::SetMailTester([&mailed](const QString& a) { mailed << a; });
    LineEdit(page, CPgUrlPropAction::IDC_MAILTO)->setText("you@example.org");
    test->click();
    CPgUrlPropAction::SetMailTester({});
    EXPECT_EQ(mailed, QStringList{"you@example.org"});

    // The wave and download switches rule their own fields.
    EXPECT_FALSE(LineEdit(page, CPgUrlPropAction::IDC_WAVE_PATH)->isEnabled());
    // The wave path entry follows the wave switch, and the download path entry follows the
    // download switch.
    Box(page, CPgUrlPropAction::IDC_PLAY_WAVE)->click();
    EXPECT_TRUE(LineEdit(page, CPgUrlPropAction::IDC_WAVE_PATH)->isEnabled());
    EXPECT_FALSE(LineEdit(page, CPgUrlPropAction::IDC_DOWNLOAD_PATH)->isEnabled());
    Box(page, CPgUrlPropAction::IDC_DOWNLOAD)->click();
    EXPECT_TRUE(LineEdit(page, CPgUrlPropAction::IDC_DOWNLOAD_PATH)->isEnabled());
}

TEST(UrlPropSheet, PickersRememberTheirFolders) {
    FakeMessageSeam seam;
    CUrlPropSheet sheet;
    ASSERT_TRUE(sheet.Create());
    CPgUrlPropAction* page = sheet.ActionPage();
    // QueueFiles answers the next file dialog; with the queue empty, the next picker is cancelled.
    seam.QueueFiles({"/home/u/sounds/ding.wav"});
    page->OnBrowseWave();
    EXPECT_EQ(LineEdit(page, CPgUrlPropAction::IDC_WAVE_PATH)->text(), "/home/u/sounds/ding.wav");
    // The remembered folder is the chosen file's directory, kept with its trailing slash.
    EXPECT_EQ(platform::SettingsStore::instance().GetProfileString("General", "URLSelWaveDir"), "/home/u/sounds/");
    page->OnBrowseWave();   // cancelled: nothing changes
    // The cancelled picker was opened at the remembered folder.
    EXPECT_EQ(seam.fileRequests.back().directory, "/home/u/sounds/");
    EXPECT_EQ(LineEdit(page, CPgUrlPropAction::IDC_WAVE_PATH)->text(), "/home/u/sounds/ding.wav");

    seam.QueueFiles({"/home/u/pages"});
    page->OnBrowseDownload();
    EXPECT_EQ(LineEdit(page, CPgUrlPropAction::IDC_DOWNLOAD_PATH)->text(), "/home/u/pages");
    // The download choice is a folder and is remembered as chosen, without a trailing slash, under
    // the key spelled URLDowloadFileDir.
    EXPECT_EQ(platform::SettingsStore::instance().GetProfileString("General", "URLDowloadFileDir"), "/home/u/pages");
    EXPECT_EQ(seam.fileRequests.back().caption, "Download path");
}

TEST(UrlPropSheet, SaveAsDefaultFeedsTheNextNewBookmark) {
    {
        CUrlPropSheet sheet;
        ASSERT_TRUE(sheet.Create());
        EXPECT_TRUE(sheet.SaveDefaultButton()->isVisibleTo(&sheet));
        LineEdit(sheet.EditPage(), CPgUrlPropEdit::IDC_NAME)->setText("X");
        LineEdit(sheet.EditPage(), CPgUrlPropEdit::IDC_ADDRESS)->setText("http://y/");
        Box(sheet.ActionPage(), CPgUrlPropAction::IDC_SHOW_MSGBOX)->setChecked(true);
        LineEdit(sheet.AdvancePage(), CPgUrlPropAdvance::IDC_PASSWORD)->setText("pw");
        sheet.SaveDefaultButton()->click();
    }
    // The typed password is not kept as typed among the saved defaults.
    EXPECT_NE(platform::SettingsStore::instance().GetProfileString("DefUrlProperty", "Authpwd"), "pw");
    CUrlPropSheet next;
    // The record's type id wins over the defaults, so GetFolderId gives 9.
    next.m_record.lTypeId = 9;
    ASSERT_TRUE(next.Create());
    EXPECT_EQ(LineEdit(next.EditPage(), CPgUrlPropEdit::IDC_NAME)->text(), "X");
    EXPECT_EQ(LineEdit(next.EditPage(), CPgUrlPropEdit::IDC_ADDRESS)->text(), "http://y/");
    EXPECT_TRUE(Box(next.ActionPage(), CPgUrlPropAction::IDC_SHOW_MSGBOX)->isChecked());
    EXPECT_EQ(next.EditPage()->GetFolderId(), 9);
}

TEST(TypePropSheet, NewFolderTakesDefTypePropertyAndOkNeedsAName) {
    // Written before Create so the new folder sheet starts from these values.
    platform::SettingsStore::instance().WriteProfileString("DefTypeProperty", "Type_Name", "Preset");
    platform::SettingsStore::instance().WriteProfileInt("DefTypeProperty", "Do_Update", 89);
    FakeMessageSeam seam;
    CTypePropSheet sheet;
    sheet.m_record.lParentId = 5;
    sheet.m_record.strParentPath = "File\\P\\";
    ASSERT_TRUE(sheet.Create());
    EXPECT_FALSE(sheet.SaveDefaultButton()->isVisibleTo(&sheet));
    QLineEdit* name = LineEdit(sheet.EditPage(), CPgTypePropEdit::IDC_NAME);
    EXPECT_EQ(name->text(), "Preset");
    EXPECT_EQ(LineEdit(sheet.EditPage(), CPgTypePropEdit::IDC_PARENT)->text(), "File\\P\\");
    name->clear();
    sheet.OkButton()->click();
    EXPECT_EQ(seam.texts(), QStringList{"Please enter folder name!"});
    // The sheet is never shown, so isVisible is false. The check then demands that the click did
    // not accept.
    EXPECT_TRUE(sheet.isVisible() || sheet.result() != platform::IDOK);
    name->setText("Mine");
    sheet.OkButton()->click();
    EXPECT_EQ(sheet.result(), platform::IDOK);
    EXPECT_EQ(sheet.m_record.strName, "Mine");
    EXPECT_EQ(sheet.m_record.lParentId, 5);
    // The stored Do_Update value, the interval of 1 and the unit 'D' come back as these record
    // values.
    EXPECT_EQ(sheet.m_record.cDoUpdate, 'Y');
    EXPECT_EQ(sheet.m_record.lCheckInterval, 1);
    EXPECT_EQ(sheet.m_record.cIntervalValue, 'D');
}

TEST(TypePropSheet, PasswordFieldsPassThroughAndLimitsHold) {
    FakeMessageSeam seam;
    CTypePropSheet sheet;
    sheet.m_nExisting = 1;
    sheet.m_record.strName = "F";
    sheet.m_record.cNeedPwd = 'Y';
    // A 30-character stored password passes through unchanged.
    sheet.m_record.strTypePwd = "0123456789abcdef0123456789abcd";
    sheet.m_record.strNotes = QString(300, 'n');   // came longer from the row
    ASSERT_TRUE(sheet.Create());
    CPgTypePropEdit* page = sheet.EditPage();
    QLineEdit* keyword = LineEdit(page, CPgTypePropEdit::IDC_KEYWORD);
    keyword->setFocus();
    // The keyword entry stops at 64 characters, so 70 key presses leave 64.
    QTest::keyClicks(keyword, QString(70, 'k'));
    EXPECT_EQ(keyword->text().size(), 64);
    keyword->clear();
    sheet.OkButton()->click();
    // The notes still hold the row's 300 characters, so OK refuses with the 255 limit message.
    EXPECT_EQ(seam.texts(), QStringList{"Please enter no more than 255 characters."});
    auto* notes = FindCtrlAs<QPlainTextEdit>(page, CPgTypePropEdit::IDC_NOTES);
    notes->setPlainText(QString(250, 'n'));
    notes->setFocus();
    // 250 set plus 10 typed stops at 255. The cap acts on typing, not on text set by code, which
    // is how the 300-character notes reached the check.
    QTest::keyClicks(notes, QString(10, 'z'));
    EXPECT_EQ(notes->toPlainText().size(), 255);
    sheet.OkButton()->click();
    EXPECT_EQ(sheet.result(), platform::IDOK);
    EXPECT_EQ(sheet.m_record.cNeedPwd, 'Y');
    EXPECT_EQ(sheet.m_record.strTypePwd, "0123456789abcdef0123456789abcd");
}

TEST(PropSheets, EveryControlOfTheFolderPageIsInsideThePageAndTheSheetsAreGrabbed) {
    CTypePropSheet folder;
    folder.m_nExisting = 1;
    folder.m_record.strName = "Reading list";
    folder.m_record.strParentPath = "Bookmarks\\";
    folder.m_record.strKeywords = "news,daily";
    folder.m_record.strNotes = "Things to read on the train.";
    ASSERT_TRUE(folder.Create());
    CPgTypePropEdit* page = folder.EditPage();
    for (int id : {CPgTypePropEdit::IDC_NAME, CPgTypePropEdit::IDC_PARENT, CPgTypePropEdit::IDC_CHOOSE_PARENT,
                   CPgTypePropEdit::IDC_KEYWORD, CPgTypePropEdit::IDC_ADD, CPgTypePropEdit::IDC_REMOVE,
                   CPgTypePropEdit::IDC_KEYWORDS, CPgTypePropEdit::IDC_NOTES}) {
        QWidget* w = uikit::FindCtrl(page, id);
        ASSERT_NE(w, nullptr) << id;
        EXPECT_TRUE(page->rect().contains(w->geometry())) << id;
        // ... and inside the part of the page the sheet shows.
        const QRect onSheet(w->mapTo(folder.Sheet(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(folder.Sheet()->rect().contains(onSheet)) << id;
    }
    Grab(&folder, "folder-property.png");
    // ClippedTexts lists controls whose text does not fit; an empty joined string means none are
    // clipped, and any that are get printed.
    EXPECT_EQ(tavlex_test::ClippedTexts(&folder).join("; ").toStdString(), "");

    CUrlPropSheet url;
    url.m_nExisting = 1;
    url.m_record.strName = "Example news";
    url.m_record.strAddress = "https://news.example.org/today";
    url.m_record.strFolderPath = "Bookmarks\\Reading list\\";
    url.m_record.lLevel = 3;
    url.m_record.strKeywords = "news,daily";
    url.m_record.strNotes = "Front page";
    url.m_record.strImpTitle = "Example News - Today";
    url.m_record.strImpAddr = "https://news.example.org/today";
    url.m_record.cSendMail = 'Y';
    url.m_record.strMailTo = "me@example.org";
    ASSERT_TRUE(url.Create());
    Grab(&url, "url-property-edit.png");
    EXPECT_EQ(tavlex_test::ClippedTexts(&url).join("; ").toStdString(), "") << "edit";
    // The dialogs have their window titles, and every button shows its icon and text whole.
    EXPECT_EQ(folder.windowTitle(), "Folder property");
    EXPECT_EQ(url.windowTitle(), "URL property");
    for (QPushButton* b : {url.SaveDefaultButton(), url.OkButton(), url.CancelButton()}) {
        EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
        // Each button is at least its size hint, so its icon and text fit whole.
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        EXPECT_GE(b->height(), b->sizeHint().height()) << b->text().toStdString();
        EXPECT_TRUE(url.rect().contains(b->geometry())) << b->text().toStdString();
    }
    // Save as default sits entirely left of OK, without overlap.
    EXPECT_LT(url.SaveDefaultButton()->geometry().right(), url.OkButton()->x());
    const char* names[] = {"edit", "addon", "advance", "actions"};
    // Starts at 1 because page 0 was already saved as url-property-edit; names is indexed by page.
    for (int i = 1; i < 4; ++i) {
        url.Sheet()->SetActivePage(i);
        // The short wait lets the newly active page paint before it is grabbed.
        QTest::qWait(50);
        url.grab().save(tavlex_test::BuildDir() + "/screens/url-property-" + names[i] + ".png");
        EXPECT_EQ(tavlex_test::ClippedTexts(&url).join("; ").toStdString(), "") << names[i];
        if (i != 1) continue;
        // The Add-on page's labels sit on its grey form, not on white boxes.
        const QImage shot = url.grab().toImage();
        int labels = 0;
        for (QLabel* label : url.AddonPage()->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty()) continue;
            ++labels;
            // The top-right pixel of each visible label with text is mapped onto the dialog and
            // must be the grey 207,207,207 instead of white.
            EXPECT_EQ(shot.pixelColor(label->mapTo(&url, QPoint(label->width() - 1, 0))), QColor(207, 207, 207))
                << label->text().toStdString();
        }
        // At least the Title: and URL: labels must be found and checked.
        EXPECT_GE(labels, 2) << "Title: and URL:";
    }
}
