// Adding bookmarks and folders without a dialog, as the importers do.
#include "EditFixture.h"

#include "platform/CProtectedString.h"
#include "platform/SettingsStore.h"
#include "views/FolderPropRecord.h"
#include "views/UrlPropRecord.h"

using tavlex_test::EditFixture;

namespace {
platform::SettingsStore& RecordStore() { return platform::SettingsStore::instance(); }
} // namespace

using RecordAdd = EditFixture;

// Writes a full set of URL defaults, then adds three bookmarks with no dialog. Each must take its
// name, address and folder `b` from the arguments, not the stored name and address. Every other
// column comes from the defaults or fixed values. Only the notes column changes from case to case.
TEST_F(RecordAdd, AddUrlRecordTakesDefaultsButNameAddressAndFolderFromItsArguments) {
    const QString sec = QStringLiteral("DefUrlProperty");
    RecordStore().WriteProfileString(sec, QStringLiteral("Name"), QStringLiteral("default name"));
    RecordStore().WriteProfileString(sec, QStringLiteral("Address"), QStringLiteral("http://default.example/"));
    RecordStore().WriteProfileString(sec, QStringLiteral("Notes"), QStringLiteral("default notes"));
    RecordStore().WriteProfileInt(sec, QStringLiteral("Level"), 4);
    // WriteProfileInt stores the character code of 'Y', and the add is expected to turn it back
    // into the letter "Y" in url_do_update.
    RecordStore().WriteProfileInt(sec, QStringLiteral("Do_Update"), 'Y');
    RecordStore().WriteProfileInt(sec, QStringLiteral("Chk_Interval"), 7);
    RecordStore().WriteProfileString(sec, QStringLiteral("Mailto"), QStringLiteral("me@example.org"));
    // Each successful add raises ModifyTimes by one, so the three cases below must leave it at
    // before + 3.
    const long before = ModifyTimes();

    // notes is the optional argument passed to AddUrlRecord. isNull is the text that "url_notes is
    // null" yields ("1" or "0"). stored is the text expected when notes is given.
    struct Case {
        std::optional<QString> notes;
        const char* isNull;
        const char* stored;
    } cases[] = {
        {std::nullopt, "1", ""},                     // the column stays unset
        {QString(""), "0", ""},                      // an empty text is written
        {QStringLiteral("given"), "0", "given"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The pre-increment numbers the names from "imported 1", so each name is unique and the
        // lookup by name finds exactly one row.
        const QString name = QStringLiteral("imported %1").arg(++n);
        ASSERT_TRUE(list->AddUrlRecord(name, QStringLiteral("http://new.example/%1").arg(n), b, c.notes));
        const QString id = Value(QStringLiteral("select url_id as v from tx_url where url_name = '%1'").arg(name));
        const long urlId = id.toLong();
        ASSERT_GT(urlId, 0);
        EXPECT_EQ(Url(urlId, "url_address"), QStringLiteral("http://new.example/%1").arg(n));
        EXPECT_EQ(Url(urlId, "url_type_id").toLong(), b);
        // This separates an absent argument, which must leave the column null, from an empty
        // string, which must be written as empty text.
        EXPECT_EQ(Url(urlId, "url_notes is null"), QString::fromLatin1(c.isNull)) << n;
        // The stored text is only compared when notes was given, because a null column has no text
        // to compare.
        if (c.notes) { EXPECT_EQ(Url(urlId, "url_notes"), QString::fromLatin1(c.stored)); }
        EXPECT_EQ(Url(urlId, "url_level"), "4");
        EXPECT_EQ(Url(urlId, "url_do_update"), "Y");
        // The failed flag, interval unit and validity flag are not written to the section above,
        // yet each added row is expected to carry these fixed values.
        EXPECT_EQ(Url(urlId, "url_do_failed"), "N");
        EXPECT_EQ(Url(urlId, "url_chk_interval"), "7");
        EXPECT_EQ(Url(urlId, "url_interval_value"), "D");
        EXPECT_EQ(Url(urlId, "url_isvalid"), "Y");
        EXPECT_EQ(Url(urlId, "url_mailto"), "me@example.org");
        EXPECT_EQ(Url(urlId, "url_lastchktime"), "1971-01-01 00:00:00");
        EXPECT_EQ(Url(urlId, "edit_flag"), "A");
    }
    EXPECT_EQ(ModifyTimes(), before + 3);
    EXPECT_TRUE(seam.boxes.empty());
}

// Closing the tree's recordset and connection leaves the add nothing to write to. It must return
// false, show exactly one box captioned "error" and leave the row count unchanged.
TEST_F(RecordAdd, AddUrlRecordWithoutAFileSaysSoAndWritesNothing) {
    tree->GetRecordset()->Close();
    tree->GetConnection()->Close();
    const long rows = Count("tx_url");
    EXPECT_FALSE(list->AddUrlRecord("x", "http://x.example/", a));
    EXPECT_EQ(seam.texts(), QStringList{"Failed to add new URL!"});
    EXPECT_EQ(seam.boxes.at(0).caption, "error");
    EXPECT_EQ(Count("tx_url"), rows);
}

// SaveDefaults must store the password only in protected form, and LoadDefaults must give the
// clear text back. A clear value already in the store must still load as written.
TEST_F(RecordAdd, DefaultsRoundTripKeepsThePasswordProtected) {
    UrlPropRecord rec;
    rec.strName = "Saved";
    rec.strAddress = "http://saved.example/";
    rec.lLevel = 3;
    rec.cNeedAuth = 'Y';
    rec.strAuthName = "user";
    rec.strAuthPwd = "s3cret";
    rec.cIntervalValue = 'W';
    rec.cDownloadVisited = 'Y';
    rec.SaveDefaults();
    const QString stored = RecordStore().GetProfileString("DefUrlProperty", "Authpwd");
    EXPECT_TRUE(platform::CProtectedString::IsProtected(stored));
    EXPECT_FALSE(stored.contains("s3cret"));
    EXPECT_EQ(RecordStore().GetProfileInt("DefUrlProperty", "Needauth", 0), 'Y');
    EXPECT_EQ(RecordStore().GetProfileInt("DefUrlProperty", "Interval_Value", 0), 'W');
    // The exact count pins the whole section, so adding or dropping a saved key changes it.
    EXPECT_EQ(RecordStore().Entries("DefUrlProperty").size(), 28);

    UrlPropRecord back;
    back.LoadDefaults();
    EXPECT_EQ(back.strName, "Saved");
    EXPECT_EQ(back.strAddress, "http://saved.example/");
    EXPECT_EQ(back.lLevel, 3);
    EXPECT_EQ(back.cNeedAuth, 'Y');
    EXPECT_EQ(back.strAuthPwd, "s3cret");
    EXPECT_EQ(back.cIntervalValue, 'W');
    EXPECT_EQ(back.cDownloadVisited, 'Y');
    // strFolderPath was never set on rec and is expected to load as empty.
    EXPECT_EQ(back.strFolderPath, "");

    // A clear value left by an older installation is still read.
    RecordStore().WriteProfileString("DefUrlProperty", "Authpwd", "legacy");
    UrlPropRecord legacy;
    legacy.LoadDefaults();
    EXPECT_EQ(legacy.strAuthPwd, "legacy");
}

// Loading forces the stored level into 0..5: -3 loads as 0, 9 loads as 5, and 2 loads unchanged.
TEST_F(RecordAdd, LoadedLevelsAreClamped) {
    for (auto [stored, want] : {std::pair{-3, 0L}, std::pair{9, 5L}, std::pair{2, 2L}}) {
        RecordStore().WriteProfileInt("DefUrlProperty", "Level", stored);
        UrlPropRecord rec;
        rec.LoadDefaults();
        EXPECT_EQ(rec.lLevel, want) << stored;
    }
}

// The section is filled by hand under the names other set-ups stored, so
// every value must be read under exactly that name.
TEST_F(RecordAdd, FolderDefaultsAreReadUnderTheirStoredNames) {
    // Entries with a null text are written as integer codes, like the character flags;
    // Check_Interval stores the plain number 6 the same way.
    const QString sec = QStringLiteral("DefTypeProperty");
    const struct {
        const char* key;
        const char* text; // a string value, or null for a character code
        char code;
    } stored[] = {
        {"Type_Name", "Preset", 0},       {"Key_Words", "a,b", 0},     {"Need_Pwd", nullptr, 'Y'},
        {"Notes", "a note", 0},           {"Auto_Check", nullptr, 'Y'}, {"Check_Interval", nullptr, 6},
        {"Interval_Type", nullptr, 'W'},  {"Start_Datetime", "2001-02-03 04:05:06", 0},
        {"Do_Update", nullptr, 'Y'},      {"Do_Failed", nullptr, 'Y'},  {"Show_MsgBox", nullptr, 'Y'},
        {"Play_Wave", nullptr, 'Y'},      {"Wave_Path", "/w.wav", 0},   {"Send_Mail", nullptr, 'Y'},
        {"Mail_To", "me@example.org", 0}, {"Mail_Whys", nullptr, 'Y'},  {"Mail_Visited", nullptr, 'Y'},
        {"Download_File", nullptr, 'Y'},  {"Down_Path", "/down", 0},    {"Down_Visited", nullptr, 'Y'},
    };
    for (const auto& v : stored) {
        if (v.text) RecordStore().WriteProfileString(sec, QString::fromLatin1(v.key), QString::fromUtf8(v.text));
        else RecordStore().WriteProfileInt(sec, QString::fromLatin1(v.key), v.code);
    }
    // The folder password is written apart from the table as a plain string, and strTypePwd must
    // read it back unchanged.
    RecordStore().WriteProfileString(sec, QStringLiteral("Pwd"), QStringLiteral("legacy digest"));

    FolderPropRecord rec;
    rec.LoadDefaults();
    const QChar y = QLatin1Char('Y');
    EXPECT_EQ(rec.strName, "Preset");
    EXPECT_EQ(rec.strKeywords, "a,b");
    EXPECT_EQ(rec.cNeedPwd, y);
    EXPECT_EQ(rec.strTypePwd, "legacy digest");
    EXPECT_EQ(rec.strNotes, "a note");
    EXPECT_EQ(rec.cAutoCheck, y);
    EXPECT_EQ(rec.lCheckInterval, 6);
    EXPECT_EQ(rec.cIntervalValue, QLatin1Char('W'));
    EXPECT_EQ(rec.strStarDatetime, "2001-02-03 04:05:06");
    // Each of the nine Y flags stored above must come back as 'Y'.
    for (QChar flag : {rec.cDoUpdate, rec.cDoFailed, rec.cShowMsgBox, rec.cPlayWave, rec.cSendMail, rec.cMailWhys,
                       rec.cMailVisited, rec.cDownloadFile, rec.cDownloadVisited})
        EXPECT_EQ(flag, y);
    EXPECT_EQ(rec.strWavePath, "/w.wav");
    EXPECT_EQ(rec.strMailTo, "me@example.org");
    EXPECT_EQ(rec.strDownloadPath, "/down");
}

// One folder is added under folder a1, whose row must get parent_id a1, and one under the file
// node, whose row must get parent_id 0. The apostrophe in the name checks that it reaches
// type_name intact. Each add must raise ModifyTimes once, so the total is +2, and must show no
// box.
TEST_F(RecordAdd, AddChildFolderWritesTheRowAndTheItemUnderAFolderOrTheFile) {
    const long before = ModifyTimes();
    struct Case {
        HTREEITEM parent;
        long parentId;
    } cases[] = {{Item(a1), a1}, {FileNode(), 0}};
    for (const Case& c : cases) {
        HTREEITEM item = tree->AddChildFolder(QStringLiteral("It's new"), c.parent);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->parent(), c.parent);
        EXPECT_EQ(item->text(0), "It's new");
        const long id = tree->GetItemFolderId(item);
        EXPECT_EQ(Folder(id, "type_name"), "It's new");
        EXPECT_EQ(Folder(id, "parent_id").toLong(), c.parentId);
        EXPECT_EQ(Folder(id, "edit_flag"), "A");
        // The lookup by folder id, starting from the file node, must find the very item that was
        // returned.
        EXPECT_EQ(tree->FindFolderItem(id, true, FileNode()), item);
    }
    EXPECT_EQ(ModifyTimes(), before + 2);
    EXPECT_TRUE(seam.boxes.empty());
}

// The row count is taken before the file is closed here. A failed add must return nullptr, report
// once, write no row and add no child item: a keeps its two children.
TEST_F(RecordAdd, AddChildFolderThatCannotWriteSaysSo) {
    const long folders = Count("tx_type");
    tree->GetRecordset()->Close();
    tree->GetConnection()->Close();
    EXPECT_EQ(tree->AddChildFolder("x", Item(a)), nullptr);
    EXPECT_EQ(seam.texts(), QStringList{"Failed to add new fodler!"});
    EXPECT_EQ(Count("tx_type"), folders);
    EXPECT_EQ(Item(a)->childCount(), 2);
}
