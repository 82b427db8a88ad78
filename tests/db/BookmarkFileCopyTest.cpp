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

#include <sys/stat.h>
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

// A file only its owner may read is copied into a file only its owner may
// read, from the first page written to the copy put in place, whatever mode
// new files get.
TEST(BookmarkFileCopy, TheCopyHasTheFilesModeWhileItIsWritten) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("copy-mode"));
    const QString source = dir + QStringLiteral("/private.tx");
    {
        tavlex_test::BookmarkFileBuilder b(source);
        ASSERT_TRUE(b.ok());
        ASSERT_TRUE(b.Exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
                                          "insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) "
                                          "select i, hex(randomblob(300)), 'http://x.example/', 0, 'A' from n")));
    }
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    ASSERT_TRUE(QFile::setPermissions(source, owner));
    // New files would be readable and writable by anyone.
    struct OpenUmask {
        mode_t was = ::umask(0);
        ~OpenUmask() { ::umask(was); }
    } openUmask;
    const QString target = dir + QStringLiteral("/copy.tx");
    const QString scratch = target + QStringLiteral(".tavlex-copy");
    CBookmarkFileCopy copy;
    ASSERT_TRUE(copy.Begin(source, target));
    int steps = 0;
    do {
        ASSERT_TRUE(QFileInfo::exists(scratch));
        EXPECT_EQ(QFile::permissions(scratch), owner) << "after " << steps << " steps";
        ++steps;
    } while (copy.Step(8));
    ASSERT_TRUE(copy.Finish()) << copy.GetError().toStdString();
    EXPECT_GT(steps, 2);
    EXPECT_EQ(QFile::permissions(target), owner);
}
