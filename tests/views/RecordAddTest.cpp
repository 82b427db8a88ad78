// Adding bookmarks and folders without a dialog, as the importers do.
#include "EditFixture.h"

#include "platform/CProtectedString.h"
#include "platform/SettingsStore.h"
#include "views/UrlPropRecord.h"

using tavlex_test::EditFixture;

namespace {
platform::SettingsStore& Store() { return platform::SettingsStore::instance(); }
} // namespace

using RecordAdd = EditFixture;

TEST_F(RecordAdd, AddUrlRecordTakesDefaultsButNameAddressAndFolderFromItsArguments) {
    const QString sec = QStringLiteral("DefUrlProperty");
    Store().WriteProfileString(sec, QStringLiteral("Name"), QStringLiteral("default name"));
    Store().WriteProfileString(sec, QStringLiteral("Address"), QStringLiteral("http://default.example/"));
    Store().WriteProfileString(sec, QStringLiteral("Notes"), QStringLiteral("default notes"));
    Store().WriteProfileInt(sec, QStringLiteral("Level"), 4);
    Store().WriteProfileInt(sec, QStringLiteral("Do_Update"), 'Y');
    Store().WriteProfileInt(sec, QStringLiteral("Chk_Interval"), 7);
    Store().WriteProfileString(sec, QStringLiteral("Mailto"), QStringLiteral("me@example.org"));
    const long before = ModifyTimes();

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
        const QString name = QStringLiteral("imported %1").arg(++n);
        ASSERT_TRUE(list->AddUrlRecord(name, QStringLiteral("http://new.example/%1").arg(n), b, c.notes));
        const QString id = Value(QStringLiteral("select url_id as v from tx_url where url_name = '%1'").arg(name));
        const long urlId = id.toLong();
        ASSERT_GT(urlId, 0);
        EXPECT_EQ(Url(urlId, "url_address"), QStringLiteral("http://new.example/%1").arg(n));
        EXPECT_EQ(Url(urlId, "url_type_id").toLong(), b);
        EXPECT_EQ(Url(urlId, "url_notes is null"), QString::fromLatin1(c.isNull)) << n;
        if (c.notes) EXPECT_EQ(Url(urlId, "url_notes"), QString::fromLatin1(c.stored));
        EXPECT_EQ(Url(urlId, "url_level"), "4");
        EXPECT_EQ(Url(urlId, "url_do_update"), "Y");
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

TEST_F(RecordAdd, AddUrlRecordWithoutAFileSaysSoAndWritesNothing) {
    tree->GetRecordset()->Close();
    tree->GetConnection()->Close();
    const long rows = Count("tx_url");
    EXPECT_FALSE(list->AddUrlRecord("x", "http://x.example/", a));
    EXPECT_EQ(seam.texts(), QStringList{"Failed to add new URL!"});
    EXPECT_EQ(seam.boxes.at(0).caption, "error");
    EXPECT_EQ(Count("tx_url"), rows);
}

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
    const QString stored = Store().GetProfileString("DefUrlProperty", "Authpwd");
    EXPECT_TRUE(platform::CProtectedString::IsProtected(stored));
    EXPECT_FALSE(stored.contains("s3cret"));
    EXPECT_EQ(Store().GetProfileInt("DefUrlProperty", "Needauth", 0), 'Y');
    EXPECT_EQ(Store().GetProfileInt("DefUrlProperty", "Interval_Value", 0), 'W');
    EXPECT_EQ(Store().Entries("DefUrlProperty").size(), 28);

    UrlPropRecord back;
    back.LoadDefaults();
    EXPECT_EQ(back.strName, "Saved");
    EXPECT_EQ(back.strAddress, "http://saved.example/");
    EXPECT_EQ(back.lLevel, 3);
    EXPECT_EQ(back.cNeedAuth, 'Y');
    EXPECT_EQ(back.strAuthPwd, "s3cret");
    EXPECT_EQ(back.cIntervalValue, 'W');
    EXPECT_EQ(back.cDownloadVisited, 'Y');
    EXPECT_EQ(back.strFolderPath, "");

    // A clear value left by an older installation is still read.
    Store().WriteProfileString("DefUrlProperty", "Authpwd", "legacy");
    UrlPropRecord legacy;
    legacy.LoadDefaults();
    EXPECT_EQ(legacy.strAuthPwd, "legacy");
}

TEST_F(RecordAdd, LoadedLevelsAreClamped) {
    for (auto [stored, want] : {std::pair{-3, 0L}, std::pair{9, 5L}, std::pair{2, 2L}}) {
        Store().WriteProfileInt("DefUrlProperty", "Level", stored);
        UrlPropRecord rec;
        rec.LoadDefaults();
        EXPECT_EQ(rec.lLevel, want) << stored;
    }
}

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
        EXPECT_EQ(tree->FindFolderItem(id, true, FileNode()), item);
    }
    EXPECT_EQ(ModifyTimes(), before + 2);
    EXPECT_TRUE(seam.boxes.empty());
}

TEST_F(RecordAdd, AddChildFolderThatCannotWriteSaysSo) {
    const long folders = Count("tx_type");
    tree->GetRecordset()->Close();
    tree->GetConnection()->Close();
    EXPECT_EQ(tree->AddChildFolder("x", Item(a)), nullptr);
    EXPECT_EQ(seam.texts(), QStringList{"Failed to add new fodler!"});
    EXPECT_EQ(Count("tx_type"), folders);
    EXPECT_EQ(Item(a)->childCount(), 2);
}
