/*
 * Gives each import and export test a fresh temporary directory holding a bookmark database that
 * the caller's callback fills and a CTabClassView opens, plus helpers that query that tree's
 * connection and render the folder tree as text.
 */
#pragma once
// A bookmark file open in a folder tree, for the import and export tests.

#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "support/BookmarkFileBuilder.h"
#include "support/TestEnv.h"
#include "views/CTabClassView.h"

#include <QFile>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include <functional>

namespace tavlex_test {

struct ImpExpFixture : ::testing::Test {
    // Builds the file with fill, then opens it in the tree.
    void Build(const std::function<void(BookmarkFileBuilder&)>& fill) {
        dir = MakeTempSubdir("impexp");
        path = dir + "/file.tx";
        {
            // The builder goes out of scope before AddDBFile opens the same path in the tree.
            BookmarkFileBuilder b(path);
            // An ASSERT here returns only from Build, so a caller's SetUp goes on unless it checks
            // for the failure itself.
            ASSERT_TRUE(b.ok());
            fill(b);
        }
        ASSERT_TRUE(tree.AddDBFile(path, "tx_type", "type_id", "parent_id", "type_name", "edit_flag", 0));
    }
    QTreeWidgetItem* Item(long id) { return tree.FindFolderItem(id, true); }
    CQDDBConnect* Conn() { return tree.GetConnection(); }

    // Rows are joined by newlines and cells by '|'; an empty result gives an empty string.
    QString Query(const QString& sql) {
        CQDDBRecordset rs(Conn());
        EXPECT_TRUE(rs.Open(sql)) << sql.toStdString();
        QStringList rows;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.GetFieldCount(); ++i) {
                QString v;
                rs.GetFieldTextAt(i, v);
                cells << v;
            }
            rows << cells.join('|');
        }
        return rows.join('\n');
    }
    // QString::toLong yields 0 when the text is not one number, so a query giving several rows or
    // none counts as 0.
    long Count(const QString& sql) { return Query(sql).toLong(); }

    static QByteArray ReadAll(const QString& file) {
        QFile f(file);
        // A file that cannot be opened reads as an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The folder tree below item as text: name{children} and [n] bookmarks per folder.
    QString TreeText(QTreeWidgetItem* item) {
        QStringList parts;
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* c = item->child(i);
            const long n = Count(QString("select count(*) from tx_url where url_type_id = %1").arg(tree.GetItemFolderId(c)));
            parts << QString("%1[%2]{%3}").arg(c->text(0)).arg(n).arg(TreeText(c));
        }
        return parts.join(' ');
    }

    QString dir, path;
    CTabClassView tree;
};

} // namespace tavlex_test
