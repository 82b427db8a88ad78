// Copies onto a target that is a symbolic link: the link stays, the file it
// names takes the copy; a circle of links is refused with nothing written.
#include "db/CBookmarkFileCopy.h"
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "support/BookmarkFileBuilder.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QString FolderNames(const QString& path) {
    CQDDBConnect conn;
    if (!conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) return QStringLiteral("<no file>");
    CQDDBRecordset rs(&conn);
    QString v;
    if (!rs.Open(QStringLiteral("select group_concat(type_name, ',') as v from tx_type")) || !rs.GetFieldText("v", v))
        return QStringLiteral("<none>");
    return v;
}

bool MakeLink(const QString& target, const QString& link) {
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

} // namespace

TEST(BookmarkFileCopy, ALinkedTargetKeepsItsLinkAndTheFileItNamesTakesTheCopy) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("copylink"));
    const QString source = dir + "/source.tx";
    {
        tavlex_test::BookmarkFileBuilder b(source);
        b.AddFolder(0, "copied");
    }
    {
        tavlex_test::BookmarkFileBuilder old(dir + "/old.tx");
        old.AddFolder(0, "old");
    }
    QDir().mkpath(dir + "/sub");
    const struct {
        const char* link;
        const char* names;    // what the link holds, as ln -s would take it
        const char* written;  // the file that must hold the copy afterwards
    } cases[] = {
        {"/to-old.tx", "old.tx", "/old.tx"},
        {"/to-missing.tx", "sub/new.tx", "/sub/new.tx"},
        {"/to-link.tx", "to-old.tx", "/old.tx"},   // a chain ends at the file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const QString link = dir + QLatin1String(c.link);
        ASSERT_TRUE(MakeLink(QLatin1String(c.names), link));
        QString error;
        EXPECT_TRUE(CopyBookmarkFile(source, link, &error)) << error.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(FolderNames(dir + QLatin1String(c.written)), "copied");
        // Nothing else is left beside either the link or the file.
        EXPECT_TRUE(QDir(dir).entryList({"*tavlex-copy*"}, QDir::Files | QDir::System).isEmpty());
        EXPECT_TRUE(QDir(dir + "/sub").entryList({"*tavlex-copy*"}, QDir::Files).isEmpty());
    }

    const QString a = dir + "/a.tx", b = dir + "/b.tx";
    ASSERT_TRUE(MakeLink("b.tx", a));
    ASSERT_TRUE(MakeLink("a.tx", b));
    QString error;
    EXPECT_FALSE(CopyBookmarkFile(source, a, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(a).isSymLink());
    EXPECT_TRUE(QFileInfo(b).isSymLink());
}
