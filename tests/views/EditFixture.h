/*
 * Builds a small bookmark file in a temporary folder, keeps the id of each folder and bookmark it
 * creates in fields, and opens the file in a folder tree, a bookmark list and a database
 * connection of the fixture's own. Select drives the tree and waits for the list to follow. Url,
 * Folder, Count and ModifyTimes each run one query through Value. TearDown undoes SetUp in reverse
 * order, and tests may call the pair mid-test to start again on a fresh file.
 */
#pragma once
// A small bookmark file opened in a folder tree with a bookmark list beside
// it, for the editing commands:
//   A (u1, u2, u3)
//     A1 (v1)
//       Deep (w1)
//     A2
//   B (b1)
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "support/BookmarkFileBuilder.h"
#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "views/TreeTestUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <memory>

namespace tavlex_test {

struct EditFixture : ::testing::Test {
    void SetUp() override {
        path = MakeTempSubdir(QStringLiteral("edit")) + QStringLiteral("/edit.tx");
        {
            // The builder lives only in this block, so it is gone before the views open the file;
            // a parent id of 0 makes a top-level folder.
            BookmarkFileBuilder f(path);
            ASSERT_TRUE(f.ok());
            f.SetFileProperty(QStringLiteral("file_title"), QStringLiteral("Edit"));
            a = f.AddFolder(0, QStringLiteral("A"));
            a1 = f.AddFolder(a, QStringLiteral("A1"));
            deep = f.AddFolder(a1, QStringLiteral("Deep"));
            a2 = f.AddFolder(a, QStringLiteral("A2"));
            b = f.AddFolder(0, QStringLiteral("B"));
            u1 = f.AddBookmark(a, QStringLiteral("one"), QStringLiteral("http://one.example/"));
            u2 = f.AddBookmark(a, QStringLiteral("two"), QStringLiteral("http://two.example/"));
            u3 = f.AddBookmark(a, QStringLiteral("three"), QStringLiteral("http://three.example/"));
            v1 = f.AddBookmark(a1, QStringLiteral("v"), QStringLiteral("http://v.example/"));
            w1 = f.AddBookmark(deep, QStringLiteral("w"), QStringLiteral("http://w.example/"));
            b1 = f.AddBookmark(b, QStringLiteral("b"), QStringLiteral("http://b.example/"));
        }
        tree = std::make_unique<CTabClassView>();
        // The tree is registered before the list is created, and TearDown clears the registration
        // before destroying the tree.
        SetFolderTreeView(tree.get());
        list = std::make_unique<CTavlexView>();
        ASSERT_TRUE(list->Create());
        ASSERT_TRUE(OpenInTree(*tree, path));
        ASSERT_TRUE(db.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
    }
    void TearDown() override {
        db.Close();
        list.reset();
        SetFolderTreeView(nullptr);
        tree.reset();
    }

    // The tree's item of a folder of this file.
    HTREEITEM Item(long folderId) const { return tree->FindFolderItem(folderId, true, tree->GetFileNode(0)); }
    HTREEITEM FileNode() const { return tree->GetFileNode(0); }
    // Selects the folder; its bookmarks load from the event loop.
    void Select(long folderId) {
        tree->SelectItem(Item(folderId));
        // The wait's result is not checked: after five seconds the test goes on and fails on what
        // the list shows; the extra processEvents lets pending work run.
        QTest::qWaitFor([this, folderId] { return list->GetCurFolderId() == folderId; }, 5000);
        QCoreApplication::processEvents();
    }
    // Selects the list rows of these bookmarks (the list shows the selected folder).
    void SelectRows(std::initializer_list<long> ids) {
        // Each id scans every row; an id not in the list selects nothing, and no row is deselected
        // first.
        for (long id : ids)
            for (int r = 0; r < list->GetItemCount(); ++r)
                if (list->GetItemData(r) == id) list->SetItemSelected(r, true);
    }

    QString Value(const QString& sql, const QString& column = QStringLiteral("v")) {
        CQDDBRecordset rs(&db);
        QString v;
        if (!rs.Open(sql) || rs.IsEOF()) return QStringLiteral("<none>");
        if (!rs.GetFieldText(column, v)) return QStringLiteral("<null>");
        return v;
    }
    QString Url(long id, const QString& column) {
        return Value(QStringLiteral("select %1 as v from tx_url where url_id = %2").arg(column).arg(id));
    }
    QString Folder(long id, const QString& column) {
        return Value(QStringLiteral("select %1 as v from tx_type where type_id = %2").arg(column).arg(id));
    }
    long Count(const QString& where) {
        return Value(QStringLiteral("select count(*) as v from %1").arg(where)).toLong();
    }
    long ModifyTimes() { return Value(QStringLiteral("select modify_times as v from tx_file")).toLong(); }

    FakeMessageSeam seam;
    QString path;
    long a = 0, a1 = 0, deep = 0, a2 = 0, b = 0, u1 = 0, u2 = 0, u3 = 0, v1 = 0, w1 = 0, b1 = 0;
    std::unique_ptr<CTabClassView> tree;
    std::unique_ptr<CTavlexView> list;
    CQDDBConnect db;
};

} // namespace tavlex_test
